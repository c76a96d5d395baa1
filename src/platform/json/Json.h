#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// One generic codec for every Q_GADGET record: it walks the record's meta-object, so no record
// writes its own toJson/fromJson. Keys are the property names, written in property order.
//
// Supported property types: bool, int, uint, qint64, quint64, double, float, QString, enumerations
// (Q_ENUM / Q_ENUM_NS, also flags), nested gadgets, QList of any of these (QStringList included),
// QJsonValue/QJsonObject/QJsonArray; anything else goes through QVariant's JSON conversion.
// The per-record property tables are built once per thread.
namespace ludo::json {

enum class Mode {
    Envelope, // enumerations by member name, absent (null) texts as null
    Platform, // enumerations as numbers, absent texts as ""
};

// Generic entry points over a gadget's address and meta-object.
QByteArray writeGadget(const void *gadget, const QMetaObject &mo, Mode mode);
QJsonObject toObjectGadget(const void *gadget, const QMetaObject &mo, Mode mode);
// Reads the keys present in object into gadget; missing keys keep what gadget holds (its defaults),
// unknown keys and values of the wrong JSON type are ignored, enumerations are read by name or by
// number (a number that is no member keeps the default), JSON null for a text gives a null QString.
void readGadget(void *gadget, const QMetaObject &mo, const QJsonObject &object);
// Parses text as one JSON object; nullopt for malformed JSON, a non-object or the literal null.
std::optional<QJsonObject> parseObject(QByteArrayView text);
// Parses text as one JSON array; nullopt for malformed JSON or a non-array.
std::optional<QJsonArray> parseArray(QByteArrayView text);
// The map-of-text form of request data: integers in decimal, booleans "True"/"False", enumerations
// by member name, doubles in their shortest round-trip form, nested records and lists as JSON text.
QMap<QString, QString> toStringMapGadget(const void *gadget, const QMetaObject &mo);

// The JSON text of any value: a string as it is (strings often carry JSON text themselves), objects
// and arrays compact, null and an absent value as "null".
QString textOf(const QJsonValue &value);
// A text as a JSON string literal, quoted and escaped as QJsonDocument escapes it.
QByteArray quoted(QStringView text);

template <class T> QByteArray write(const T &value, Mode mode = Mode::Envelope)
{
    return writeGadget(&value, T::staticMetaObject, mode);
}

template <class T> QJsonObject toObject(const T &value, Mode mode = Mode::Envelope)
{
    return toObjectGadget(&value, T::staticMetaObject, mode);
}

template <class T> T fromObject(const QJsonObject &object)
{
    T value{};
    readGadget(&value, T::staticMetaObject, object);
    return value;
}

template <class T> std::optional<T> read(QByteArrayView text)
{
    auto object = parseObject(text);
    if (!object)
        return std::nullopt;
    return fromObject<T>(*object);
}

// Lists at the top level: listType/list is any QList the property types above allow.
QByteArray writeListGadget(const QVariant &list, Mode mode);
QByteArray writeListGadget(const void *list, QMetaType listType, Mode mode);
// Returns a QVariant of listType holding the elements of array that could be read; elements of
// the wrong JSON type are skipped.
QVariant readListGadget(QMetaType listType, const QJsonArray &array);
void readListGadget(void *list, QMetaType listType, const QJsonArray &array);

template <class T> QByteArray writeList(const QList<T> &list, Mode mode = Mode::Envelope)
{
    return writeListGadget(&list, QMetaType::fromType<QList<T>>(), mode);
}

// nullopt for malformed JSON or a non-array.
template <class T> std::optional<QList<T>> readList(QByteArrayView text)
{
    auto array = parseArray(text);
    if (!array)
        return std::nullopt;
    QList<T> list;
    readListGadget(&list, QMetaType::fromType<QList<T>>(), *array);
    return list;
}

template <class T> QMap<QString, QString> toStringMap(const T &value)
{
    return toStringMapGadget(&value, T::staticMetaObject);
}

} // namespace ludo::json
