/*
 * Builds a QJsonObject from a record by walking its property table and converting each value
 * according to its kind. objectOf and jsonValueOf call each other, so nested records and lists of
 * records come out as nested objects and arrays. The record is only read, and the mode given at
 * the top is handed down to every level.
 */
#include "platform/json/JsonTypes.h"

#include <QJsonArray>
#include <QJsonObject>

// The QJsonObject form of a record, for callers that put a record inside a larger JSON value.
namespace ludo::json {

namespace {

using namespace detail;

QJsonObject objectOf(const Table &table, const void *gadget, Mode mode);

QJsonValue jsonValueOf(const TypeInfo &info, const void *data, Mode mode)
{
    switch (info.kind) {
    case Kind::Bool: return *static_cast<const bool *>(data);
    case Kind::Int32: return *static_cast<const qint32 *>(data);
    // QJsonValue has no unsigned constructor; widening to qint64 keeps 4294967295 positive, where
    // a cast to int would give -1.
    case Kind::UInt32: return qint64(*static_cast<const quint32 *>(data));
    case Kind::Int64: return *static_cast<const qint64 *>(data);
    case Kind::UInt64: return double(*static_cast<const quint64 *>(data));
    case Kind::Double: return *static_cast<const double *>(data);
    case Kind::Float: return floatAsDouble(*static_cast<const float *>(data));
    case Kind::String: {
        const QString &text = *static_cast<const QString *>(data);
        if (text.isNull())
            return mode == Mode::Envelope ? QJsonValue(QJsonValue::Null) : QJsonValue(QLatin1StringView(""));
        return text;
    }
    case Kind::Enum: {
        const qint64 value = enumValueAt(info, data);
        if (mode == Mode::Envelope) {
            // A value without a member name falls through and is written as its number, as all
            // values are in Platform mode.
            if (const QByteArray key = enumKey(info, value); !key.isEmpty())
                return QString::fromLatin1(key);
        }
        return value;
    }
    case Kind::Gadget: return objectOf(tableOf(info), data, mode);
    case Kind::List: {
        QJsonArray array;
        const qsizetype size = info.sequence.size(data);
        if (size > 0) {
            // One holder serves the whole list, since each valueAtIndex call overwrites it before
            // the element is converted.
            Holder item(info.element->type);
            for (qsizetype i = 0; i < size; ++i) {
                info.sequence.valueAtIndex(data, i, item.data());
                array.append(jsonValueOf(*info.element, item.data(), mode));
            }
        }
        return array;
    }
    case Kind::JsonValue: return *static_cast<const QJsonValue *>(data);
    case Kind::JsonObject: return *static_cast<const QJsonObject *>(data);
    case Kind::JsonArray: return *static_cast<const QJsonArray *>(data);
    case Kind::Other: return QJsonValue::fromVariant(QVariant(info.type, data));
    }
    return {};
}

QJsonObject objectOf(const Table &table, const void *gadget, Mode mode)
{
    // QJsonObject keeps its keys sorted, so callers see them in key order, not in the property
    // order of the table.
    QJsonObject object;
    for (const Field &field : table.fields)
        withMember(field, gadget, [&](const void *value) {
            object.insert(field.keyString, jsonValueOf(field.type, value, mode));
        });
    return object;
}

} // namespace

QJsonObject toObjectGadget(const void *gadget, const QMetaObject &mo, Mode mode)
{
    return objectOf(tableFor(&mo), gadget, mode);
}

} // namespace ludo::json
