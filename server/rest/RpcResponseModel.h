/*
 * Holds one reply to a plain form post as a Qt gadget, so that its fields can be read by name
 * through the meta-object.
 */
#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>

namespace ludo::server {

// The answer envelope of the plain form posts.
struct RpcResponseModel
{
    Q_GADGET
    Q_PROPERTY(QString Method MEMBER Method)
    Q_PROPERTY(bool Status MEMBER Status)
    Q_PROPERTY(qint32 ActionCode MEMBER ActionCode)
    Q_PROPERTY(QString Message MEMBER Message)
    Q_PROPERTY(QJsonValue Data MEMBER Data)

public:
    QString Method;
    // False until set, so a reply counts as failed unless marked otherwise.
    bool Status = false;
    qint32 ActionCode = 0;
    QString Message;
    QJsonValue Data;

    bool operator==(const RpcResponseModel &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::RpcResponseModel)
