/*
 * Turns JSON from the server into typed values and writes hub calls as JSON. parseServerMessage()
 * picks a shape by the keys present and hands the object to readResult() or readPersistent(); bad
 * input comes back as a message of kind Invalid with an error text. parseNegotiate() instead
 * returns nullopt and fills the optional error string. Nothing is remembered between calls, so
 * matching a result to its invocation is left to the caller.
 */
#include "net/signalr/Protocol.h"

#include "platform/json/Json.h"

#include <QJsonDocument>

#include <cmath>

namespace ludo::signalr {

namespace {

// The reference client tests these flags for presence; a server that writes 0 or false means
// "not set", so only 1/true (or "1") count.
bool flagSet(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // The number 1 passes and 2 does not; the text "true" is not accepted either, only "1".
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString())
        return value.toString() == QLatin1String("1");
    return false;
}

std::optional<QString> idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Only whole numbers below 9.0e15 in size pass. That is under 2^53 (about 9.007e15), so
        // the double is exact and the cast to qint64 cannot overflow: 7.0 becomes "7", while 7.5
        // gives nullopt.
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
    }
    return std::nullopt;
}

ServerMessage invalid(const QString &why)
{
    ServerMessage message;
    message.kind = ServerMessage::Kind::Invalid;
    message.error = why;
    return message;
}

// An optional text field: absent or null is "not sent", anything but a string is an error.
bool readText(const QJsonObject &object, QLatin1String key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    // out keeps its old value here, so a caller's empty optional stays empty for an absent field.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<ClientInvocation> readInvocation(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue hub = object.value(QLatin1String("H"));
    const QJsonValue method = object.value(QLatin1String("M"));
    const QJsonValue arguments = object.value(QLatin1String("A"));
    const QJsonValue state = object.value(QLatin1String("S"));
    // An empty hub name is let through, an empty method name is not.
    if (!hub.isString() || !method.isString() || method.toString().isEmpty())
        return std::nullopt;
    if (!arguments.isUndefined() && !arguments.isNull() && !arguments.isArray())
        return std::nullopt;
    ClientInvocation invocation;
    invocation.hub = hub.toString();
    invocation.method = method.toString();
    // toArray() gives an empty array when A is absent or null, so a call without arguments is
    // valid.
    invocation.arguments = arguments.toArray();
    if (state.isObject())
        invocation.state = state.toObject();
    return invocation;
}

ServerMessage readResult(const QJsonObject &object)
{
    auto id = idText(object.value(QLatin1String("I")));
    if (!id)
        return invalid(QStringLiteral("hub result without a usable invocation id"));
    ServerMessage message;
    // Either sign is enough: an id starting with "P|" or a P key. This is tested before the result
    // is read, so R and E are ignored for progress.
    if (id->startsWith(QLatin1String("P|")) || object.contains(QLatin1String("P"))) {
        message.kind = ServerMessage::Kind::Progress;
        message.invocationId = *id;
        return message;
    }
    message.kind = ServerMessage::Kind::Result;
    message.invocationId = *id;
    message.result = object.value(QLatin1String("R"));
    // An absent R becomes null, so a successful result does not carry an undefined value.
    if (message.result.isUndefined())
        message.result = QJsonValue::Null;
    const QJsonValue error = object.value(QLatin1String("E"));
    if (!error.isUndefined() && !error.isNull()) {
        message.failed = true;
        // toString() gives an empty text for an error that is not a string, such as {"code":1}, so
        // the fallback below covers that case too; failed is set regardless.
        message.errorText = error.toString();
        if (message.errorText.isEmpty())
            message.errorText = QStringLiteral("the hub method failed");
        message.hubException = object.value(QLatin1String("H")).toBool(false);
        message.errorData = object.value(QLatin1String("D"));
    }
    const QJsonValue state = object.value(QLatin1String("S"));
    if (state.isObject())
        message.state = state.toObject();
    return message;
}

ServerMessage readPersistent(const QJsonObject &object)
{
    ServerMessage message;
    message.kind = ServerMessage::Kind::Persistent;
    // A C or G of the wrong type rejects the whole frame, while a bad entry in M is only counted
    // in droppedMessages and its neighbours are kept.
    if (!readText(object, QLatin1String("C"), message.messageId))
        return invalid(QStringLiteral("persistent response with a message id that is not a text"));
    if (!readText(object, QLatin1String("G"), message.groupsToken))
        return invalid(QStringLiteral("persistent response with a groups token that is not a text"));

    const QJsonValue messages = object.value(QLatin1String("M"));
    if (messages.isArray()) {
        for (const QJsonValue &entry : messages.toArray()) {
            if (auto invocation = readInvocation(entry))
                message.messages.append(std::move(*invocation));
            else
                ++message.droppedMessages;
        }
    } else if (!messages.isUndefined() && !messages.isNull()) {
        return invalid(QStringLiteral("persistent response whose M is not an array"));
    }

    message.initialized = flagSet(object.value(QLatin1String("S")));
    message.shouldReconnect = flagSet(object.value(QLatin1String("T")));
    message.disconnect = flagSet(object.value(QLatin1String("D")));
    const QJsonValue delay = object.value(QLatin1String("L"));
    // Capped at 3.6e6 ms, one hour, which also keeps the cast to int in range. 1500.9 becomes
    // 1500; a negative or non-numeric L leaves the field empty.
    if (delay.isDouble() && std::isfinite(delay.toDouble()) && delay.toDouble() >= 0)
        message.longPollDelayMs = int(std::min(delay.toDouble(), 3.6e6));
    return message;
}

bool positive(double value) { return std::isfinite(value) && value > 0; }

} // namespace

std::optional<double> NegotiateResponse::keepAliveSeconds() const
{
    // A JSON null is not a double, so it ends here; 0 and negative numbers end at the next test.
    // Both mean no keep-alive.
    if (!KeepAliveTimeout.isDouble())
        return std::nullopt;
    const double seconds = KeepAliveTimeout.toDouble();
    if (!positive(seconds))
        return std::nullopt;
    return seconds;
}

std::optional<NegotiateResponse> parseNegotiate(QByteArrayView body, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<NegotiateResponse> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto object = json::parseObject(body);
    if (!object)
        return fail(QStringLiteral("negotiate answer is not a JSON object"));
    NegotiateResponse response = json::fromObject<NegotiateResponse>(*object);
    if (response.ConnectionToken.isEmpty())
        return fail(QStringLiteral("negotiate answer without a connection token"));
    if (response.ProtocolVersion.isEmpty())
        return fail(QStringLiteral("negotiate answer without a protocol version"));
    if (!positive(response.DisconnectTimeout) || !positive(response.ConnectionTimeout)
        || !positive(response.TransportConnectTimeout))
        return fail(QStringLiteral("negotiate answer with a timeout that is not a positive number"));
    // Unlike the timeouts above, a bad delay does not reject the answer; it becomes 0, which means
    // polling without a pause.
    if (!std::isfinite(response.LongPollDelay) || response.LongPollDelay < 0)
        response.LongPollDelay = 0;
    // Clears text left from an earlier failed call.
    if (error)
        error->clear();
    return response;
}

ServerMessage parseServerMessage(QByteArrayView frame)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(frame.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return invalid(QStringLiteral("not JSON: ") + parseError.errorString());
    if (!document.isObject())
        return invalid(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    // An empty object has none of the keys tested below, so it has to be recognised before them or
    // it would end as an unknown shape.
    if (object.isEmpty()) {
        ServerMessage keepAlive;
        keepAlive.kind = ServerMessage::Kind::KeepAlive;
        return keepAlive;
    }
    // As the reference client decides: a frame with messages is a persistent response, an "I"
    // without them answers one of our invocations.
    if (object.contains(QLatin1String("I")) && !object.contains(QLatin1String("M")))
        return readResult(object);
    static const char *const persistentKeys[] = {"C", "M", "S", "G", "T", "D", "L"};
    for (const char *key : persistentKeys) {
        if (object.contains(QLatin1String(key)))
            return readPersistent(object);
    }
    return invalid(QStringLiteral("unknown message shape"));
}

QByteArray writeHubInvocation(const QString &hub, const QString &method, const QJsonArray &arguments, qint64 id,
                              const QJsonObject &state)
{
    // The id goes out as a JSON number, and idText() turns the one in the answer into text: an
    // answer to id 7 has invocationId "7".
    QJsonObject object{{QStringLiteral("H"), hub},
                       {QStringLiteral("M"), method},
                       {QStringLiteral("A"), arguments},
                       {QStringLiteral("I"), double(id)}};
    if (!state.isEmpty())
        object.insert(QStringLiteral("S"), state);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace ludo::signalr
