#pragma once

#include "platform/json/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Reading the Data of an answer envelope into a record. Servers send a record either as JSON or as
// the JSON text of it, so both forms are accepted; anything else reads as no record.
namespace ludo::net::ResponseData {

inline bool isPresent(const QJsonValue &data)
{
    return !data.isNull() && !data.isUndefined();
}

std::optional<QJsonObject> object(const QJsonValue &data);
std::optional<QJsonArray> array(const QJsonValue &data);
// The JSON text of any value: a text is taken as the JSON text it carries, an absent value is "null".
QString text(const QJsonValue &data);

template <class T> std::optional<T> record(const QJsonValue &data)
{
    const std::optional<QJsonObject> o = object(data);
    if (!o)
        return std::nullopt;
    return json::fromObject<T>(*o);
}

template <class T> std::optional<QList<T>> list(const QJsonValue &data)
{
    const std::optional<QJsonArray> a = array(data);
    if (!a)
        return std::nullopt;
    QList<T> out;
    json::readListGadget(&out, QMetaType::fromType<QList<T>>(), *a);
    return out;
}

} // namespace ludo::net::ResponseData
