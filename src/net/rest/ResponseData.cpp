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

QString text(const QJsonValue &data)
{
    if (data.isObject())
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    if (data.isArray())
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    if (data.isString())
        return data.toString();
    if (!isPresent(data))
        return QStringLiteral("null");
    const QByteArray wrapped = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace ludo::net::ResponseData
