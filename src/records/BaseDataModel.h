#pragma once

#include "records/NetVocabulary.h"

#include <QJsonValue>
#include <QMetaType>
#include <QString>

namespace ludo {

// The envelope of every request and answer on the hub. Type picks the receiving router; ActionCode
// is echoed by the server so that a caller can match an answer to its request.
struct BaseDataModel
{
    Q_GADGET
    Q_PROPERTY(ludo::hub::RequestType Type MEMBER Type)
    Q_PROPERTY(QString RoomId MEMBER RoomId)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
    Q_PROPERTY(QString Method MEMBER Method)
    Q_PROPERTY(QString Message MEMBER Message)
    Q_PROPERTY(QJsonValue Data MEMBER Data)
    Q_PROPERTY(bool Status MEMBER Status)
    Q_PROPERTY(qint32 ActionCode MEMBER ActionCode)
public:
    RequestType Type = RequestType::RPC;
    QString RoomId;
    QString LobbyId;
    QString Method;
    QString Message;
    QJsonValue Data;
    bool Status = false;
    qint32 ActionCode = 0;

    bool operator==(const BaseDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::BaseDataModel)
