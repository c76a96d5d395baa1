#pragma once

#include "platform/json/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QMetaType>

#include <optional>

// Reading a table event's Data: the record as JSON, or as the JSON text of it (both are on the
// wire). Nothing for anything else, so a payload that does not decode is dropped whole.
namespace ludo::session {

inline std::optional<QJsonValue> payload(const QJsonValue &data)
{
    if (data.isObject() || data.isArray())
        return data;
    if (data.isString()) {
        const QJsonDocument document = QJsonDocument::fromJson(data.toString().toUtf8());
        if (document.isObject())
            return QJsonValue(document.object());
        if (document.isArray())
            return QJsonValue(document.array());
    }
    return std::nullopt;
}

template <class T> std::optional<T> record(const QJsonValue &data)
{
    const std::optional<QJsonValue> value = payload(data);
    if (!value || !value->isObject())
        return std::nullopt;
    return json::fromObject<T>(value->toObject());
}

template <class T> std::optional<QList<T>> records(const QJsonValue &data)
{
    const std::optional<QJsonValue> value = payload(data);
    if (!value || !value->isArray())
        return std::nullopt;
    QList<T> list;
    json::readListGadget(&list, QMetaType::fromType<QList<T>>(), value->toArray());
    return list;
}

inline std::optional<QList<int>> numbers(const QJsonValue &data)
{
    const std::optional<QJsonValue> value = payload(data);
    if (!value || !value->isArray())
        return std::nullopt;
    QList<int> list;
    for (const QJsonValue &item : value->toArray()) {
        if (!item.isDouble())
            return std::nullopt;
        list.append(item.toInt());
    }
    return list;
}

} // namespace ludo::session
