#pragma once

// The codec's own vocabulary, shared by its parts (type tables, text writer, object form, reader):
// how each property type is handled, the per-record property tables, and direct member access.
// Not part of the codec's interface: include it from platform/json sources only.

#include "platform/json/Json.h"

#include <QMetaEnum>
#include <QMetaContainer>
#include <QMetaProperty>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ludo::json::detail {

enum class Kind : quint8 {
    Bool,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Double,
    Float,
    String,
    Enum,
    Gadget,
    List,
    JsonValue,
    JsonObject,
    JsonArray,
    Other, // through QVariant's own JSON conversion
};

struct Table;

struct TypeInfo
{
    Kind kind = Kind::Other;
    QMetaType type;
    // Enum
    QMetaEnum enumerator; // invalid when the enumeration has no meta-enum: numbers only
    int enumSize = 4;
    bool isFlag = false;
    // Gadget
    const QMetaObject *gadget = nullptr;
    mutable const Table *table = nullptr; // resolved on first use (records may refer to themselves)
    // List
    QMetaSequence sequence;
    std::unique_ptr<TypeInfo> element;
};

struct Field
{
    QByteArray name;
    QByteArray prefix;         // "name": already escaped
    QString keyString;         // for QJsonObject / QMap insertion
    TypeInfo type;
    using StaticMetacall = void (*)(QObject *, QMetaObject::Call, int, void **);
    StaticMetacall call = nullptr;
    int relativeIndex = 0;
    bool writable = false;
    QMetaProperty property;    // used when the meta-object has no static metacall
};

struct Table
{
    std::vector<Field> fields;
};

// The property table of a record, built once per thread on first use.
const Table &tableFor(const QMetaObject *mo);

inline const Table &tableOf(const TypeInfo &info)
{
    if (!info.table)
        info.table = &tableFor(info.gadget);
    return *info.table;
}

// The handling of a top-level list type, built once per thread on first use.
const TypeInfo &typeInfoFor(QMetaType type);

// ---------------------------------------------------------------------------------------------
// Member access: straight through the record's static metacall, as QMetaProperty does for
// gadgets, but without a QVariant around every value.
// ---------------------------------------------------------------------------------------------

inline void readMember(const Field &field, const void *gadget, void *out)
{
    if (field.call) {
        int status = -1;
        void *argv[] = {out, nullptr, &status};
        field.call(reinterpret_cast<QObject *>(const_cast<void *>(gadget)), QMetaObject::ReadProperty,
                   field.relativeIndex, argv);
        return;
    }
    const QVariant value = field.property.readOnGadget(gadget);
    field.type.type.destruct(out);
    field.type.type.construct(out, value.constData());
}

inline void writeMember(const Field &field, void *gadget, const void *in)
{
    if (!field.writable)
        return;
    if (field.call) {
        int status = -1;
        int flags = 0;
        void *argv[] = {const_cast<void *>(in), nullptr, &status, &flags};
        field.call(reinterpret_cast<QObject *>(gadget), QMetaObject::WriteProperty, field.relativeIndex, argv);
        return;
    }
    field.property.writeOnGadget(gadget, QVariant(field.type.type, in));
}

// A value of a run-time type on the stack when it is small enough, on the heap otherwise.
class Holder
{
public:
    explicit Holder(QMetaType type, const void *copy = nullptr) : m_type(type)
    {
        const qsizetype size = type.sizeOf();
        if (size <= qsizetype(sizeof(m_inline)) && type.alignOf() <= qsizetype(alignof(std::max_align_t)))
            m_data = m_inline;
        else
            m_data = ::operator new(size, std::align_val_t(std::max<size_t>(type.alignOf(), alignof(std::max_align_t))));
        type.construct(m_data, copy);
    }
    ~Holder()
    {
        m_type.destruct(m_data);
        if (m_data != m_inline)
            ::operator delete(m_data, std::align_val_t(std::max<size_t>(m_type.alignOf(), alignof(std::max_align_t))));
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    void *data() { return m_data; }
    const void *data() const { return m_data; }

private:
    QMetaType m_type;
    void *m_data;
    alignas(std::max_align_t) unsigned char m_inline[256];
};

inline qint64 enumValueAt(const TypeInfo &info, const void *data)
{
    switch (info.enumSize) {
    case 1: { qint8 v; std::memcpy(&v, data, 1); return v; }
    case 2: { qint16 v; std::memcpy(&v, data, 2); return v; }
    case 4: { qint32 v; std::memcpy(&v, data, 4); return v; }
    default: { qint64 v; std::memcpy(&v, data, 8); return v; }
    }
}

inline void setEnumValue(const TypeInfo &info, void *data, qint64 value)
{
    switch (info.enumSize) {
    case 1: { const qint8 v = qint8(value); std::memcpy(data, &v, 1); break; }
    case 2: { const qint16 v = qint16(value); std::memcpy(data, &v, 2); break; }
    case 4: { const qint32 v = qint32(value); std::memcpy(data, &v, 4); break; }
    default: std::memcpy(data, &value, 8); break;
    }
}

// Reads one member into a value of its own type and hands it to fn.
template <class Fn> void withMember(const Field &field, const void *gadget, Fn &&fn)
{
    switch (field.type.kind) {
    case Kind::Bool: { bool v = false; readMember(field, gadget, &v); return fn(&v); }
    case Kind::Int32: { qint32 v = 0; readMember(field, gadget, &v); return fn(&v); }
    case Kind::UInt32: { quint32 v = 0; readMember(field, gadget, &v); return fn(&v); }
    case Kind::Int64: { qint64 v = 0; readMember(field, gadget, &v); return fn(&v); }
    case Kind::UInt64: { quint64 v = 0; readMember(field, gadget, &v); return fn(&v); }
    case Kind::Double: { double v = 0; readMember(field, gadget, &v); return fn(&v); }
    case Kind::Float: { float v = 0; readMember(field, gadget, &v); return fn(&v); }
    case Kind::String: { QString v; readMember(field, gadget, &v); return fn(&v); }
    case Kind::Enum: {
        alignas(8) unsigned char v[8] = {};
        readMember(field, gadget, v);
        return fn(v);
    }
    default: {
        Holder v(field.type.type);
        readMember(field, gadget, v.data());
        return fn(v.data());
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Number and text forms
// ---------------------------------------------------------------------------------------------

// Shortest text that reads back as the same double; integral values without a fraction or an
// exponent (250, not 250.0 or 2.5e+02), as QJsonDocument and the backend write them.
char *formatDouble(char *out, double value);
char *formatFloat(char *out, float value);
// The double a float's shortest text reads as (0.1f gives 0.1, not 0.10000000149011612), so the
// object form and the text form of a record agree.
double floatAsDouble(float value);
QString doubleText(double value);
QString floatText(float value);
// Name of an enumeration value (flags as "A|B"); empty when the value has no name.
QByteArray enumKey(const TypeInfo &info, qint64 value);
bool isMember(const TypeInfo &info, qint64 value);
// An enumeration value from its name (any case), its flag names joined by "|", or its number.
std::optional<qint64> enumValueOfText(const TypeInfo &info, const QString &text);
std::optional<qint64> integralOf(const QJsonValue &value);

// A property name as written before its value: quoted, escaped, with the colon.
QByteArray escapedKey(QByteArrayView name);

} // namespace ludo::json::detail
