#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace ludo::signalr {

// Answer of GET {url}/negotiate. KeepAliveTimeout stays a JSON value because null means "the
// server sends no keep-alives", which a number with a default could not say.
struct NegotiateResponse
{
    Q_GADGET
    Q_PROPERTY(QString Url MEMBER Url)
    Q_PROPERTY(QString ConnectionToken MEMBER ConnectionToken)
    Q_PROPERTY(QString ConnectionId MEMBER ConnectionId)
    Q_PROPERTY(QJsonValue KeepAliveTimeout MEMBER KeepAliveTimeout)
    Q_PROPERTY(double DisconnectTimeout MEMBER DisconnectTimeout)
    Q_PROPERTY(double ConnectionTimeout MEMBER ConnectionTimeout)
    Q_PROPERTY(bool TryWebSockets MEMBER TryWebSockets)
    Q_PROPERTY(QString ProtocolVersion MEMBER ProtocolVersion)
    Q_PROPERTY(double TransportConnectTimeout MEMBER TransportConnectTimeout)
    Q_PROPERTY(double LongPollDelay MEMBER LongPollDelay)
public:
    QString Url;
    QString ConnectionToken;
    QString ConnectionId;
    QJsonValue KeepAliveTimeout;
    double DisconnectTimeout = 30.0;
    double ConnectionTimeout = 110.0;
    bool TryWebSockets = false;
    QString ProtocolVersion;
    double TransportConnectTimeout = 5.0;
    double LongPollDelay = 0.0;

    // Seconds, or nullopt when keep-alive is off.
    std::optional<double> keepAliveSeconds() const;
    bool operator==(const NegotiateResponse &) const = default;
};

// A server's call of a client method: {"H":hub,"M":method,"A":[...],"S":{state}}.
struct ClientInvocation
{
    QString hub;
    QString method;
    QJsonArray arguments;
    QJsonObject state;
    bool operator==(const ClientInvocation &) const = default;
};

// Every server message is one of these shapes. They are decoded by hand rather than through the
// record codec because the meaning of a key depends on the shape: "D" is "disconnect" in a
// persistent response and error data in a hub result, "I" may be a text or a number, and
// "S" is a flag in one place and a state object in another.
struct ServerMessage
{
    enum class Kind {
        Invalid,    // not understood; error says why
        KeepAlive,  // {}
        Persistent, // C, M, S, G, T, D, L
        Result,     // I with R or E/H/D
        Progress,   // progress of a hub method; not used here
    };

    Kind kind = Kind::Invalid;
    QString error;

    // Persistent response.
    std::optional<QString> messageId;   // C
    std::optional<QString> groupsToken; // G
    QList<ClientInvocation> messages;   // M
    int droppedMessages = 0;            // entries of M that were not client calls
    bool initialized = false;           // S
    bool shouldReconnect = false;       // T
    bool disconnect = false;            // D
    std::optional<int> longPollDelayMs; // L

    // Hub result.
    QString invocationId; // I, as text whether it came as text or number
    QJsonValue result;    // R
    bool failed = false;  // E present
    QString errorText;    // E
    bool hubException = false; // H
    QJsonValue errorData;      // D
    QJsonObject state;         // S
};

// The negotiate answer, or an error text (malformed JSON, no token, no protocol version, a
// timeout that is not a positive number).
std::optional<NegotiateResponse> parseNegotiate(QByteArrayView body, QString *error = nullptr);
ServerMessage parseServerMessage(QByteArrayView frame);
// {"H":hub,"M":method,"A":arguments,"I":id} plus "S" when state is not empty.
QByteArray writeHubInvocation(const QString &hub, const QString &method, const QJsonArray &arguments, qint64 id,
                              const QJsonObject &state = {});

} // namespace ludo::signalr

