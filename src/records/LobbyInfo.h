#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// The answer to ConnectUser, in both its success and its failure form.
struct LobbyInfo
{
    Q_GADGET
    Q_PROPERTY(QString Msg MEMBER Msg)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
public:
    QString Msg;
    QString LobbyId;

    bool operator==(const LobbyInfo &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::LobbyInfo)
