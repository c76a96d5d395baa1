#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>

namespace ludo {

// The plain JSON answer of every service call; Data is parsed into the call's own record.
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
    bool Status = false;
    qint32 ActionCode = 0;
    QString Message;
    QJsonValue Data;

    bool operator==(const RpcResponseModel &) const = default;
};

// The outer JSON of a tournament answer: the Base64 cipher text of the inner envelope.
struct ApiDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Data MEMBER Data)
public:
    QString Data;

    bool operator==(const ApiDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::RpcResponseModel)
Q_DECLARE_METATYPE(ludo::ApiDataModel)
