/*
 * Parses JSON text and copies its values into records through their property tables. readObject
 * takes each present key, has readValue convert it into a temporary, and writes the property only
 * if that succeeded; the two recurse into each other for nested records and lists. Failures stay
 * local: a bad value leaves its own field as it was and reading goes on, whereas malformed text
 * fails as a whole before a record is touched.
 */
#include "platform/json/JsonTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

// Reading records: keys that are present fill their fields, the rest keep the defaults.
namespace ludo::json {

namespace {

using namespace detail;

void readObject(const Table &table, void *gadget, const QJsonObject &object);

// Fills data (which holds the value to keep) from value; false when value has the wrong JSON
// type or is out of range, and data is then unchanged.
bool readValue(const TypeInfo &info, const QJsonValue &value, void *data)
{
    switch (info.kind) {
    case Kind::Bool:
        if (value.isBool()) {
            *static_cast<bool *>(data) = value.toBool();
            return true;
        }
        // Texts such as "True", the form toStringMap uses for booleans, are taken too. Only two
        // texts pass the comparison, so the length tells them apart: 4 for true, 5 for false.
        if (value.isString()) {
            const QString text = value.toString();
            if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"false", Qt::CaseInsensitive) == 0) {
                *static_cast<bool *>(data) = text.size() == 4;
                return true;
            }
        }
        return false;
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
    case Kind::UInt64: {
        const auto integer = integralOf(value);
        if (!integer) {
            // Above the range of qint64 only quint64 can hold it.
            if (info.kind == Kind::UInt64 && value.isDouble()) {
                // 1e19 is above the qint64 limit of about 9.22e18 but below 2^64, so it is stored.
                // The bound is strict because 2^64 itself does not fit and converting it would be
                // undefined.
                const double d = value.toDouble();
                if (d >= 0 && d == std::trunc(d) && d < 18446744073709551616.0) {
                    *static_cast<quint64 *>(data) = quint64(d);
                    return true;
                }
            }
            return false;
        }
        // The value fits qint64, but narrower and unsigned targets need their own check:
        // 3000000000 is rejected for Int32 and accepted for UInt32, and -1 is rejected for both
        // unsigned kinds.
        const qint64 v = *integer;
        switch (info.kind) {
        case Kind::Int32:
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                return false;
            *static_cast<qint32 *>(data) = qint32(v);
            return true;
        case Kind::UInt32:
            if (v < 0 || v > qint64(std::numeric_limits<quint32>::max()))
                return false;
            *static_cast<quint32 *>(data) = quint32(v);
            return true;
        case Kind::Int64:
            *static_cast<qint64 *>(data) = v;
            return true;
        default:
            if (v < 0)
                return false;
            *static_cast<quint64 *>(data) = quint64(v);
            return true;
        }
    }
    case Kind::Double:
        if (!value.isDouble())
            return false;
        *static_cast<double *>(data) = value.toDouble();
        return true;
    case Kind::Float:
        if (!value.isDouble())
            return false;
        *static_cast<float *>(data) = float(value.toDouble());
        return true;
    case Kind::String:
        if (value.isString()) {
            // Qt hands "" back as a null QString; an empty text must stay empty, not absent.
            QString text = value.toString();
            if (text.isNull())
                text = QString(QLatin1String(""));
            *static_cast<QString *>(data) = std::move(text);
            return true;
        }
        if (value.isNull()) {
            *static_cast<QString *>(data) = QString();
            return true;
        }
        return false;
    case Kind::Enum: {
        std::optional<qint64> v;
        if (value.isString())
            v = enumValueOfText(info, value.toString());
        else if (auto integer = integralOf(value); integer && isMember(info, *integer))
            v = integer;
        if (!v)
            return false;
        setEnumValue(info, data, *v);
        return true;
    }
    case Kind::Gadget:
        if (!value.isObject())
            return false;
        readObject(tableOf(info), data, value.toObject());
        return true;
    case Kind::List: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        // The array replaces the list rather than adding to it, so an empty array gives an empty
        // list.
        info.sequence.clear(data);
        const TypeInfo &element = *info.element;
        for (const QJsonValue &item : array) {
            // A fresh holder per element keeps a record that lacks some keys from taking over
            // values of the one before it. An unreadable element is left out and later ones move
            // up: ["a", 5, "b"] read into a list of texts gives "a", "b".
            Holder holder(element.type);
            if (readValue(element, item, holder.data()))
                info.sequence.addValueAtEnd(data, holder.data());
        }
        return true;
    }
    case Kind::JsonValue:
        *static_cast<QJsonValue *>(data) = value;
        return true;
    case Kind::JsonObject:
        if (!value.isObject())
            return false;
        *static_cast<QJsonObject *>(data) = value.toObject();
        return true;
    case Kind::JsonArray:
        if (!value.isArray())
            return false;
        *static_cast<QJsonArray *>(data) = value.toArray();
        return true;
    case Kind::Other: {
        if (value.isNull() || value.isUndefined())
            return false;
        QVariant variant = value.toVariant();
        if (!variant.convert(info.type))
            return false;
        // data already holds a live object, which must be destroyed before another is constructed
        // in its place. This waits for a successful conversion, since after destruct there is no
        // old value to keep.
        info.type.destruct(data);
        info.type.construct(data, variant.constData());
        return true;
    }
    }
    return false;
}

// Reads into a local first, so a rejected value never reaches the property's write. T must be the
// C++ type that readValue casts to for the field's kind, as paired in readObject.
template <class T> void readScalar(const Field &field, void *gadget, const QJsonValue &value)
{
    T v{};
    if (readValue(field.type, value, &v))
        writeMember(field, gadget, &v);
}

// The setters moc generates for MEMBER properties skip a value that compares equal to the current
// one, and QString calls a null text and an empty one equal: "" read into a field that holds null
// (or null into one that holds "") would be dropped, and an empty text would read as absent. Such a
// write steps through a text that differs from both.
template <> void readScalar<QString>(const Field &field, void *gadget, const QJsonValue &value)
{
    QString v;
    if (!readValue(field.type, value, &v))
        return;
    // Other texts cannot be confused with null and skip the extra read. With the field null and v
    // "", a single space is written first, then "" at the end.
    if (v.isEmpty()) {
        QString current;
        readMember(field, gadget, &current);
        if (current.isEmpty() && current.isNull() != v.isNull()) {
            const QString step(1, QLatin1Char(' '));
            writeMember(field, gadget, &step);
        }
    }
    writeMember(field, gadget, &v);
}

void readObject(const Table &table, void *gadget, const QJsonObject &object)
{
    if (object.isEmpty())
        return;
    for (const Field &field : table.fields) {
        // A missing key gives Undefined and is passed over, while an explicit null goes on to
        // readValue, where a text field becomes null and a bool field rejects it.
        const QJsonValue value = object.value(field.keyString);
        if (value.isUndefined())
            continue;
        switch (field.type.kind) {
        case Kind::Bool: readScalar<bool>(field, gadget, value); break;
        case Kind::Int32: readScalar<qint32>(field, gadget, value); break;
        case Kind::UInt32: readScalar<quint32>(field, gadget, value); break;
        case Kind::Int64: readScalar<qint64>(field, gadget, value); break;
        case Kind::UInt64: readScalar<quint64>(field, gadget, value); break;
        case Kind::Double: readScalar<double>(field, gadget, value); break;
        case Kind::Float: readScalar<float>(field, gadget, value); break;
        case Kind::String: readScalar<QString>(field, gadget, value); break;
        case Kind::Enum: {
            // Eight aligned bytes have room for an enumeration of any underlying type up to 64
            // bits, so no C++ enum type is needed here.
            alignas(8) unsigned char v[8] = {};
            if (readValue(field.type, value, v))
                writeMember(field, gadget, v);
            break;
        }
        case Kind::Gadget: {
            // Keys missing from the nested object keep the nested record's current values.
            Holder v(field.type.type);
            readMember(field, gadget, v.data());
            if (readValue(field.type, value, v.data()))
                writeMember(field, gadget, v.data());
            break;
        }
        // Lists and the JSON kinds are replaced as a whole, so the holder does not need the
        // current value first, as it does for a nested record.
        default: {
            Holder v(field.type.type);
            if (readValue(field.type, value, v.data()))
                writeMember(field, gadget, v.data());
            break;
        }
        }
    }
}

std::optional<QJsonDocument> parseDocument(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    // fromRawData wraps the caller's bytes without copying, so text has to stay alive only until
    // the parse returns; the document keeps its own data.
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

void readGadget(void *gadget, const QMetaObject &mo, const QJsonObject &object)
{
    readObject(tableFor(&mo), gadget, object);
}

std::optional<QJsonObject> parseObject(QByteArrayView text)
{
    auto document = parseDocument(text);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

std::optional<QJsonArray> parseArray(QByteArrayView text)
{
    auto document = parseDocument(text);
    if (!document || !document->isArray())
        return std::nullopt;
    return document->array();
}

void readListGadget(void *list, QMetaType listType, const QJsonArray &array)
{
    const TypeInfo &info = typeInfoFor(listType);
    // A type that is no list leaves the target untouched; otherwise the list branch of readValue
    // does the work, including the clearing of old elements.
    if (info.kind == Kind::List)
        readValue(info, QJsonValue(array), list);
}

QVariant readListGadget(QMetaType listType, const QJsonArray &array)
{
    // Starts as a default-constructed value of listType, which data() exposes so that the other
    // overload can fill it in place.
    QVariant list(listType);
    readListGadget(list.data(), listType, array);
    return list;
}

} // namespace ludo::json
