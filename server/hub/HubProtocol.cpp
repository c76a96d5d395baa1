/*
 * Translates between the hub protocol's JSON text and the server's own types, without keeping any
 * state. Incoming text is parsed strictly and refused as nullopt when its form is wrong, while
 * outgoing messages are put together by hand from pieces that are already JSON. The results of
 * clientCall are meant to be entries for persistentResponse, which joins them unparsed, so one
 * malformed entry would spoil the whole response.
 */
#include "hub/HubProtocol.h"

#include "platform/json/Json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace ludo::server::protocol {

using json::quoted;

std::optional<Invocation> parseInvocation(QByteArrayView frame, QString *error, QString *idOut)
{
    const auto fail = [error](const char *why) -> std::optional<Invocation> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(frame.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail("the message is not a JSON object");
    const QJsonObject object = doc.object();

    Invocation invocation;
    const QJsonValue id = object.value(QLatin1String("I"));
    if (id.isString()) {
        invocation.id = id.toString();
    } else if (id.isDouble()) {
        const double number = id.toDouble();
        // Up to 2^53 a double holds every whole number exactly, so the id goes back as the digits
        // that came, and the cast to qint64 cannot overflow. 7 becomes "7"; 7.5 is refused.
        if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
            return fail("the invocation id is not a whole number");
        invocation.id = QString::number(qint64(number));
    } else {
        return fail("the message carries no invocation id");
    }
    if (invocation.id.isEmpty() || invocation.id.size() > 64)
        return fail("the invocation id is empty or too long");
    // Must stay ahead of the hub and method checks: their failures can then still be answered
    // under this id.
    if (idOut)
        *idOut = invocation.id;

    const QJsonValue hub = object.value(QLatin1String("H"));
    const QJsonValue method = object.value(QLatin1String("M"));
    if (!hub.isString() || hub.toString().isEmpty())
        return fail("the message names no hub");
    if (!method.isString() || method.toString().isEmpty())
        return fail("the message names no method");
    invocation.hub = hub.toString();
    invocation.method = method.toString();

    // A missing or null list means no arguments and leaves the array empty; any other type is
    // refused.
    const QJsonValue arguments = object.value(QLatin1String("A"));
    if (arguments.isArray())
        invocation.arguments = arguments.toArray();
    else if (!arguments.isUndefined() && !arguments.isNull())
        return fail("the arguments are not a list");
    return invocation;
}

QByteArray hubResult(const QString &id) { return "{\"I\":" + quoted(id) + '}'; }

QByteArray hubError(const QString &id, const QString &error, bool raisedByHub)
{
    QByteArray out = "{\"I\":" + quoted(id) + ",\"E\":" + quoted(error);
    if (raisedByHub)
        out += ",\"H\":true";
    out += '}';
    return out;
}

QByteArray clientCall(const QString &hub, const QString &method, const QJsonArray &arguments)
{
    return "{\"H\":" + quoted(hub) + ",\"M\":" + quoted(method) +
           ",\"A\":" + QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '}';
}

QByteArray persistentResponse(quint64 cursor, const QList<QByteArray> &messages, bool initialize,
                              std::optional<int> longPollDelayMs)
{
    // Cursor 7 with initialize and no messages comes out as {"C":"7","S":1,"M":[]}.
    QByteArray out = "{\"C\":\"" + QByteArray::number(cursor) + '"';
    if (initialize)
        out += ",\"S\":1";
    out += ",\"M\":[";
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i)
            out += ',';
        out += messages[i];
    }
    out += ']';
    // Tests whether a delay was given, not its value, so a delay of 0 is still written.
    if (longPollDelayMs)
        out += ",\"L\":" + QByteArray::number(*longPollDelayMs);
    out += '}';
    return out;
}

std::optional<quint64> parseMessageId(const QString &text)
{
    // Nineteen digits at most always fit a quint64. The pattern also refuses a sign or a leading
    // blank, which toULongLong alone would accept.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

std::optional<QStringList> parseConnectionData(const QString &text)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList hubs;
    for (const QJsonValue &entry : doc.array()) {
        // An entry that is not an object reads as an empty one, so its name is undefined and the
        // whole list is refused. An empty array is valid and gives an empty list, which is not the
        // same as nullopt.
        const QJsonValue name = entry.toObject().value(QLatin1String("name"));
        if (!name.isString())
            return std::nullopt;
        hubs << name.toString();
    }
    return hubs;
}

bool isSupportedProtocol(const QString &version)
{
    // Compared as exact text, not as numbers: "1.50" is not "1.5".
    static const QStringList known = {QStringLiteral("1.2"), QStringLiteral("1.3"), QStringLiteral("1.4"),
                                      QStringLiteral("1.5"), QStringLiteral("2.0"), QStringLiteral("2.1")};
    return known.contains(version);
}

} // namespace ludo::server::protocol
