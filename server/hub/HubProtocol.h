#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

// The server's half of the classic hub protocol's messages: what a client sends (hub invocations)
// and what the server writes (persistent responses, client-method calls, hub results).
namespace ludo::server::protocol {

// {"H":hub,"M":method,"A":[...],"I":id}; I may arrive as a text or a number.
struct Invocation
{
    QString hub;
    QString method;
    QJsonArray arguments;
    QString id;
};

// nullopt (and why) for a frame that is not a JSON object, or lacks a hub, a method or an id. When
// the id is usable but the rest is not, *id still names it, so that the invocation can be answered.
std::optional<Invocation> parseInvocation(QByteArrayView frame, QString *error = nullptr, QString *id = nullptr);

// {"I":"id"}: the invocation ran and returned nothing.
QByteArray hubResult(const QString &id);
// {"I":"id","E":"error"} plus "H":true when the hub method itself failed.
QByteArray hubError(const QString &id, const QString &error, bool raisedByHub);
// {"H":hub,"M":method,"A":arguments}: a call of a client method, as one entry of "M".
QByteArray clientCall(const QString &hub, const QString &method, const QJsonArray &arguments);
// {"C":"cursor","S":1?,"M":[messages],"L":delay?}; messages are already JSON text.
QByteArray persistentResponse(quint64 cursor, const QList<QByteArray> &messages, bool initialize = false,
                              std::optional<int> longPollDelayMs = std::nullopt);
inline QByteArray keepAlive() { return QByteArrayLiteral("{}"); }

// Message ids travel as decimal text; nullopt for anything else.
std::optional<quint64> parseMessageId(const QString &text);

// The hubs a client names in connectionData ([{"name":"event"}]); nullopt when it is not that form.
std::optional<QStringList> parseConnectionData(const QString &text);

// Client protocol versions this server speaks: 1.2 to 2.1.
bool isSupportedProtocol(const QString &version);

} // namespace ludo::server::protocol
