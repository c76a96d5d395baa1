/*
 * Writes records, lists and JSON values as text by walking the tables from tableFor. writeObject
 * emits each field's prepared prefix and hands the member to writeValue, which returns to
 * writeObject for nested records and calls itself for list elements. QJsonValue trees have their
 * own trio of mutually recursive functions, which also serve types that go through QVariant. The
 * Mode is passed down unchanged and affects only null strings and enumerations. The functions at
 * the end each create a Writer, where they need one, and return what it collected.
 */
#include "platform/json/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace ludo::json {

namespace detail {

// Runs once per field while a table is built, so writing a record only copies the result. The
// reserve is the worst case: six bytes for each character, two quotes and the colon.
QByteArray escapedKey(QByteArrayView name)
{
    Writer writer(name.size() * 6 + 3);
    writer.string(QString::fromLatin1(name));
    writer.put(':');
    return writer.take();
}

namespace {

// Declared ahead because objects and arrays call it for their contents, and it calls them in turn.
void writeJsonValue(Writer &out, const QJsonValue &value);

// Keys come in QJsonObject's own iteration order, not in the property order that writeObject
// follows.
void writeJsonObject(Writer &out, const QJsonObject &object)
{
    out.put('{');
    bool first = true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!first)
            out.put(',');
        first = false;
        out.string(it.key());
        out.put(':');
        writeJsonValue(out, it.value());
    }
    out.put('}');
}

void writeJsonArray(Writer &out, const QJsonArray &array)
{
    out.put('[');
    bool first = true;
    for (const QJsonValue &element : array) {
        if (!first)
            out.put(',');
        first = false;
        writeJsonValue(out, element);
    }
    out.put(']');
}

void writeJsonValue(Writer &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? out.literal("true") : out.literal("false");
    case QJsonValue::Double:
        // Integers are tried first so that large ones keep all their digits: 9007199254740993
        // would become 9007199254740992 as a double. The default returned on failure is the
        // smallest qint64; if that is the real value, it goes through the double, which represents
        // it exactly.
        if (const auto integer = value.toInteger(std::numeric_limits<qint64>::min());
            integer != std::numeric_limits<qint64>::min())
            return out.integer(integer);
        return out.number(value.toDouble());
    case QJsonValue::String:
        return out.string(value.toString());
    case QJsonValue::Array:
        return writeJsonArray(out, value.toArray());
    case QJsonValue::Object:
        return writeJsonObject(out, value.toObject());
    // Undefined has no JSON form, and writing nothing would leave a key or comma without a value.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return out.literal("null");
    }
}

} // namespace

// Appends one value. data must point to a live object of info.type, because each case casts it on
// the strength of info.kind alone.
void writeValue(Writer &out, const TypeInfo &info, const void *data, Mode mode)
{
    switch (info.kind) {
    case Kind::Bool:
        return *static_cast<const bool *>(data) ? out.literal("true") : out.literal("false");
    case Kind::Int32: return out.integer(*static_cast<const qint32 *>(data));
    case Kind::UInt32: return out.integer(*static_cast<const quint32 *>(data));
    case Kind::Int64: return out.integer(*static_cast<const qint64 *>(data));
    case Kind::UInt64: return out.integer(*static_cast<const quint64 *>(data));
    case Kind::Double: return out.number(*static_cast<const double *>(data));
    case Kind::Float: return out.number(*static_cast<const float *>(data));
    case Kind::String: {
        const QString &text = *static_cast<const QString *>(data);
        // Only a null QString differs by mode: Envelope gives null, otherwise "" is written. An
        // empty string that is not null gives "" in both.
        if (text.isNull())
            return mode == Mode::Envelope ? out.literal("null") : out.literal("\"\"");
        return out.string(text);
    }
    case Kind::Enum: {
        const qint64 value = enumValueAt(info, data);
        if (mode == Mode::Envelope) {
            // Envelope prefers the name. A value without one falls through to the number, so the
            // member is never left without text.
            if (const QByteArray key = enumKey(info, value); !key.isEmpty()) {
                out.put('"');
                // Keys are C++ identifiers, joined by "|" for flags, so they need no escaping.
                out.append(key);
                out.put('"');
                return;
            }
        }
        return out.integer(value);
    }
    case Kind::Gadget:
        return writeObject(out, tableOf(info), data, mode);
    case Kind::List: {
        const TypeInfo &element = *info.element;
        const qsizetype size = info.sequence.size(data);
        out.put('[');
        if (size > 0) {
            // One element object is built and then overwritten on each turn, which saves a
            // construction per element. An empty list builds none.
            Holder item(element.type);
            for (qsizetype i = 0; i < size; ++i) {
                if (i)
                    out.put(',');
                info.sequence.valueAtIndex(data, i, item.data());
                writeValue(out, element, item.data(), mode);
            }
        }
        out.put(']');
        return;
    }
    case Kind::JsonValue: return writeJsonValue(out, *static_cast<const QJsonValue *>(data));
    case Kind::JsonObject: return writeJsonObject(out, *static_cast<const QJsonObject *>(data));
    case Kind::JsonArray: return writeJsonArray(out, *static_cast<const QJsonArray *>(data));
    case Kind::Other:
        // The variant takes a copy of the value, converts it to a JSON tree, and that tree is
        // written like any other.
        return writeJsonValue(out, QJsonValue::fromVariant(QVariant(info.type, data)));
    }
}

// Writes all fields of the table, with none left out for empty or default values. A table without
// fields gives {}.
void writeObject(Writer &out, const Table &table, const void *gadget, Mode mode)
{
    out.put('{');
    bool first = true;
    for (const Field &field : table.fields) {
        if (!first)
            out.put(',');
        first = false;
        out.append(field.prefix);
        // The value lives only during the callback, so it has to be written out before the lambda
        // returns.
        withMember(field, gadget, [&](const void *value) { writeValue(out, field.type, value, mode); });
    }
    out.put('}');
}

} // namespace detail

using namespace detail;

// mo must describe the type that gadget really points to, since members are read through its
// metacall without a check.
QByteArray writeGadget(const void *gadget, const QMetaObject &mo, Mode mode)
{
    Writer out;
    writeObject(out, tableFor(&mo), gadget, mode);
    return out.take();
}

// Flattens a record to one text per field. Scalars get a bare form without JSON quotes, and
// anything structured becomes JSON text.
QMap<QString, QString> toStringMapGadget(const void *gadget, const QMetaObject &mo)
{
    QMap<QString, QString> map;
    for (const Field &field : tableFor(&mo).fields) {
        withMember(field, gadget, [&](const void *data) {
            const TypeInfo &info = field.type;
            QString text;
            switch (info.kind) {
            case Kind::Bool:
                // Capitalised here, unlike the lower-case true and false of the JSON writer.
                text = *static_cast<const bool *>(data) ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case Kind::Int32: text = QString::number(*static_cast<const qint32 *>(data)); break;
            case Kind::UInt32: text = QString::number(*static_cast<const quint32 *>(data)); break;
            case Kind::Int64: text = QString::number(*static_cast<const qint64 *>(data)); break;
            case Kind::UInt64: text = QString::number(*static_cast<const quint64 *>(data)); break;
            case Kind::Double: text = doubleText(*static_cast<const double *>(data)); break;
            case Kind::Float: text = floatText(*static_cast<const float *>(data)); break;
            case Kind::String: text = *static_cast<const QString *>(data); break;
            case Kind::Enum: {
                const qint64 value = enumValueAt(info, data);
                const QByteArray key = enumKey(info, value);
                // Names are used whatever the mode would be, with the number standing in for an
                // unnamed value.
                text = key.isEmpty() ? QString::number(value) : QString::fromLatin1(key);
                break;
            }
            default: {
                Writer out(256);
                // Nested records, lists and JSON members are written in Envelope mode, so
                // enumerations inside them appear by name as they do at the top level.
                writeValue(out, info, data, Mode::Envelope);
                text = QString::fromUtf8(out.take());
                break;
            }
            }
            // The map orders by key, so property order is lost, and if two fields share a name the
            // later one replaces the earlier.
            map.insert(field.keyString, text);
        });
    }
    return map;
}

QByteArray writeListGadget(const void *list, QMetaType listType, Mode mode)
{
    const TypeInfo &info = typeInfoFor(listType);
    Writer out;
    // list is read only when the type was classified as a list; otherwise the result is an empty
    // array.
    if (info.kind == Kind::List)
        writeValue(out, info, list, mode);
    else
        out.literal("[]");
    return out.take();
}

// The element handling follows the type stored in the variant at run time.
QByteArray writeListGadget(const QVariant &list, Mode mode)
{
    return writeListGadget(list.constData(), list.metaType(), mode);
}

// A string comes back bare, so the string null and a JSON null both give the text null. Numbers,
// booleans, arrays and objects come back as JSON text.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    default: {
        Writer out(256);
        writeJsonValue(out, value);
        return QString::fromUtf8(out.take());
    }
    }
}

// Gives a complete JSON string literal, with its quotes and escapes.
QByteArray quoted(QStringView text)
{
    Writer out(text.size() + 2);
    out.string(text);
    return out.take();
}

} // namespace ludo::json
