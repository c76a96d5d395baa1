/*
 * Carries five player counts as text properties, so that they can be read by name through Qt's
 * meta-object system.
 */
#pragma once

#include <QMetaType>
#include <QString>

namespace ludo::server {

// Answer of "getonlineplayers": players online per mode, each count as decimal text.
struct OnlinePlayers
{
    Q_GADGET
    Q_PROPERTY(QString Classic MEMBER Classic)
    Q_PROPERTY(QString OneGoti MEMBER OneGoti)
    Q_PROPERTY(QString Timer MEMBER Timer)
    Q_PROPERTY(QString Turbo MEMBER Turbo)
    Q_PROPERTY(QString Tournament MEMBER Tournament)

public:
    // Starting at "0" makes a mode without players read as a number and not as empty text.
    QString Classic = QStringLiteral("0");
    QString OneGoti = QStringLiteral("0");
    QString Timer = QStringLiteral("0");
    QString Turbo = QStringLiteral("0");
    QString Tournament = QStringLiteral("0");

    bool operator==(const OnlinePlayers &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::OnlinePlayers)
