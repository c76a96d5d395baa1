/*
 * Unwraps the Data of an answer for record() and list(), parsing it first when it comes as text;
 * an array where an object is wanted, or the reverse, gives nullopt.
 */
#include "net/rest/ResponseData.h"

#include <QJsonDocument>

namespace ludo::net::ResponseData {

std::optional<QJsonObject> object(const QJsonValue &data)
{
    if (data.isObject())
        return data.toObject();
    if (data.isString())
        return json::parseObject(data.toString().toUtf8());
    return std::nullopt;
}

std::optional<QJsonArray> array(const QJsonValue &data)
{
    if (data.isArray())
        return data.toArray();
    if (data.isString())
        return json::parseArray(data.toString().toUtf8());
    return std::nullopt;
}

QString text(const QJsonValue &data) { return json::textOf(data); }

} // namespace ludo::net::ResponseData
