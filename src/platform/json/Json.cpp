/*
 * Converts reflected Qt records and lists to JSON text, QJsonObject or a string map, and fills
 * them from JSON, guided by the properties in their meta-object. The first use of a type on a
 * thread builds a cached table of its fields, and each field's kind then selects the branch taken
 * by the recursive writers and readers. Values travel as untyped pointers, so the kind must always
 * match the memory behind the pointer. Members are copied out before they are written and assigned
 * back only after a JSON value was accepted, so a refused value leaves the member as it was.
 * Refused list elements are dropped.
 */
#include "platform/json/Json.h"

#include <QIterable>
#include <QJsonDocument>
#include <QMetaContainer>
#include <QMetaEnum>
#include <QMetaProperty>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ludo::json {
namespace {

// ---------------------------------------------------------------------------------------------
// Type tables
// ---------------------------------------------------------------------------------------------

enum class Kind : quint8 {
    // The kind decides which C++ type a void pointer is cast to in writeValue, jsonValueOf,
    // readValue and withMember. A new kind needs a branch in each of them, and classify must
    // assign it only to types with exactly that memory layout.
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

// Describes how to handle one run-time type. Only the members belonging to its kind are filled in;
// the others keep their defaults. It owns its element description, so a list of lists forms a
// chain of these.
struct TypeInfo
{
    Kind kind = Kind::Other;
    QMetaType type;
    // Enum
    QMetaEnum enumerator; // invalid when the enumeration has no meta-enum: numbers only
    // Width in bytes, 1, 2, 4 or 8; enumValueAt and setEnumValue copy exactly this many.
    int enumSize = 4;
    bool isFlag = false;
    // Gadget
    const QMetaObject *gadget = nullptr;
    // The pointed-to table belongs to the thread's cache in tableFor, not to this object.
    mutable const Table *table = nullptr; // resolved on first use (records may refer to themselves)
    // List
    QMetaSequence sequence;
    // Set for Kind::List only, where the list branches dereference it without a check.
    std::unique_ptr<TypeInfo> element;
};

// One property of a record, with everything derived from its name worked out beforehand so that no
// text is escaped or converted per value.
struct Field
{
    QByteArray name;
    // Holds the colon as well as the quotes, so writeObject can append it in one step and go on
    // with the value.
    QByteArray prefix;         // "name": already escaped
    QString keyString;         // for QJsonObject / QMap insertion
    TypeInfo type;
    using StaticMetacall = void (*)(QObject *, QMetaObject::Call, int, void **);
    // Null when the declaring class has no such function; readMember and writeMember then go
    // through the property member instead.
    StaticMetacall call = nullptr;
    // The metacall counts properties within the declaring class. If a base has three properties,
    // the first one of the derived record has absolute index 3 but relative index 0, and call must
    // be the function of that same class.
    int relativeIndex = 0;
    bool writable = false;
    QMetaProperty property;    // used when the meta-object has no static metacall
};

// The readable properties of one record in meta-object order, inherited ones first. Text output
// follows this order.
struct Table
{
    std::vector<Field> fields;
};

const Table &tableFor(const QMetaObject *mo);

// Enumerations declared with Q_ENUM_NS in another namespace are not always found through the
// property; the enumeration's own meta-type knows the meta-object that declares it.
QMetaEnum findEnumerator(QMetaType type)
{
    const QMetaObject *mo = type.metaObject();
    if (!mo)
        return {};
    // indexOfEnumerator expects the bare name, so any scope is cut off: "a::b::Color" is looked up
    // as "Color".
    QByteArrayView name(type.name());
    const qsizetype colon = name.lastIndexOf("::");
    if (colon >= 0)
        name = name.sliced(colon + 2);
    const int index = mo->indexOfEnumerator(name.toByteArray().constData());
    return index >= 0 ? mo->enumerator(index) : QMetaEnum();
}

// Finds the container interface of a type, or an invalid one when the type is no sequence. Callers
// test the result with hasSize() and its companions.
QMetaSequence sequenceOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QStringList:
        return QMetaSequence::fromContainer<QStringList>();
    case QMetaType::QVariantList:
        return QMetaSequence::fromContainer<QVariantList>();
    case QMetaType::QByteArrayList:
        return QMetaSequence::fromContainer<QByteArrayList>();
    default:
        break;
    }
    // Other containers are recognised by their registered conversion to Qt's generic iterable
    // view; that view carries the interface wanted here.
    const QMetaType iterableType = QMetaType::fromType<QIterable<QMetaSequence>>();
    if (!QMetaType::canConvert(type, iterableType))
        return {};
    // The conversion needs a live object, so an empty container is made for it. Only the interface
    // leaves this function, never the view, which refers to this local.
    QVariant probe(type);
    QIterable<QMetaSequence> iterable(QMetaSequence(), nullptr);
    if (!QMetaType::convert(type, probe.constData(), iterableType, &iterable))
        return {};
    return iterable.metaContainer();
}

// Works out the kind of a type, testing built-in ids first, then enumerations, records and
// sequences, with Other for what is left. hint is the enumerator known from a property and is
// preferred over a search by type name. A record is noted only by its meta-object and no table is
// built here, which is what lets a record contain a list of itself without endless recursion.
void classify(TypeInfo &info, QMetaType type, const QMetaEnum &hint)
{
    info.type = type;
    switch (type.id()) {
    case QMetaType::Bool: info.kind = Kind::Bool; return;
    case QMetaType::Int: info.kind = Kind::Int32; return;
    case QMetaType::UInt: info.kind = Kind::UInt32; return;
    case QMetaType::LongLong: info.kind = Kind::Int64; return;
    case QMetaType::ULongLong: info.kind = Kind::UInt64; return;
    // long has 4 bytes on 64-bit Windows and 8 on 64-bit Linux, so the kind follows the real size;
    // the casts and local variables chosen by kind rely on that.
    case QMetaType::Long: info.kind = sizeof(long) == 8 ? Kind::Int64 : Kind::Int32; return;
    case QMetaType::ULong: info.kind = sizeof(long) == 8 ? Kind::UInt64 : Kind::UInt32; return;
    case QMetaType::Double: info.kind = Kind::Double; return;
    case QMetaType::Float: info.kind = Kind::Float; return;
    case QMetaType::QString: info.kind = Kind::String; return;
    case QMetaType::QJsonValue: info.kind = Kind::JsonValue; return;
    case QMetaType::QJsonObject: info.kind = Kind::JsonObject; return;
    case QMetaType::QJsonArray: info.kind = Kind::JsonArray; return;
    default: break;
    }
    const auto flags = type.flags();
    if (flags.testFlag(QMetaType::IsEnumeration)) {
        const int size = int(type.sizeOf());
        // Only the widths that enumValueAt and setEnumValue can copy are accepted.
        if (size == 1 || size == 2 || size == 4 || size == 8) {
            info.kind = Kind::Enum;
            info.enumSize = size;
            info.enumerator = hint.isValid() ? hint : findEnumerator(type);
            info.isFlag = info.enumerator.isValid() && info.enumerator.isFlag();
            return;
        }
    }
    if (flags.testFlag(QMetaType::IsGadget) && type.metaObject()) {
        info.kind = Kind::Gadget;
        info.gadget = type.metaObject();
        return;
    }
    // These two lists stay Kind::Other and are converted as a whole by QVariant instead of element
    // by element.
    if (type.id() != QMetaType::QVariantList && type.id() != QMetaType::QByteArrayList) {
        // Writing needs the size and access by index, reading needs clearing and adding at the
        // end. A container lacking one of these is not treated as a list.
        if (QMetaSequence sequence = sequenceOf(type); sequence.hasSize()
            && sequence.canAddValueAtEnd() && sequence.canGetValueAtIndex() && sequence.hasSize()
            && sequence.canClear() && sequence.valueMetaType().isValid()) {
            info.kind = Kind::List;
            info.sequence = sequence;
            info.element = std::make_unique<TypeInfo>();
            // Elements have no property to supply an enumerator, so an enumeration inside a list
            // is looked up through its own meta-type.
            classify(*info.element, sequence.valueMetaType(), QMetaEnum());
            return;
        }
    }
    info.kind = Kind::Other;
}

QByteArray escapedKey(QByteArrayView name);

// Builds the field table by walking all properties, inherited ones included. It calls neither
// tableFor nor tableOf, so the cache is not changed while an entry for it is being made.
std::unique_ptr<Table> buildTable(const QMetaObject *mo)
{
    auto table = std::make_unique<Table>();
    const int count = mo->propertyCount();
    table->fields.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QMetaProperty property = mo->property(i);
        // A property that cannot be read is left out of the table, and so takes no part in reading
        // JSON either.
        if (!property.isValid() || !property.isReadable())
            continue;
        Field &field = table->fields.emplace_back();
        field.name = QByteArray(property.name());
        field.keyString = QString::fromLatin1(field.name);
        field.prefix = escapedKey(field.name);
        field.property = property;
        field.writable = property.isWritable();
        // The function must come from the class that declares the property, which for an inherited
        // one is not mo, because relativeIndex counts within that class.
        const QMetaObject *owner = property.enclosingMetaObject();
        field.call = owner ? owner->d.static_metacall : nullptr;
        field.relativeIndex = property.relativePropertyIndex();
        classify(field.type, property.metaType(), property.isEnumType() ? property.enumerator() : QMetaEnum());
    }
    return table;
}

// The server may use the codec from worker threads: every thread keeps its own tables, so no lock
// is taken on the hot path.
const Table &tableFor(const QMetaObject *mo)
{
    // Tables are held by pointer and never removed while the thread runs, so the references handed
    // out, and the pointers kept in TypeInfo::table, stay valid when more entries are added. The
    // key is the meta-object's address.
    thread_local std::unordered_map<const QMetaObject *, std::unique_ptr<Table>> tables;
    auto it = tables.find(mo);
    if (it == tables.end())
        it = tables.emplace(mo, buildTable(mo)).first;
    return *it->second;
}

// Looks the table up once and remembers it in info. Writing through the const reference needs no
// lock, because every TypeInfo lives in a cache of the thread that uses it. Call it for
// Kind::Gadget only; other kinds have no meta-object to look up.
const Table &tableOf(const TypeInfo &info)
{
    if (!info.table)
        info.table = &tableFor(info.gadget);
    return *info.table;
}

// Descriptions for types that are handed in directly rather than found as a property, such as the
// lists given to writeListGadget. The address of the type's interface serves as key.
const TypeInfo &typeInfoFor(QMetaType type)
{
    thread_local std::unordered_map<const void *, std::unique_ptr<TypeInfo>> types;
    auto it = types.find(type.iface());
    if (it == types.end()) {
        auto info = std::make_unique<TypeInfo>();
        classify(*info, type, QMetaEnum());
        it = types.emplace(type.iface(), std::move(info)).first;
    }
    return *it->second;
}

// ---------------------------------------------------------------------------------------------
// Member access: straight through the record's static metacall, as QMetaProperty does for
// gadgets, but without a QVariant around every value.
// ---------------------------------------------------------------------------------------------

void readMember(const Field &field, const void *gadget, void *out)
{
    // out must already hold a constructed value of the field's type, since the metacall assigns to
    // it. Raw memory would make the assignment of a QString or a list work on garbage.
    if (field.call) {
        int status = -1;
        void *argv[] = {out, nullptr, &status};
        field.call(reinterpret_cast<QObject *>(const_cast<void *>(gadget)), QMetaObject::ReadProperty,
                   field.relativeIndex, argv);
        return;
    }
    // Without a metacall the value arrives in a QVariant. The old value in out is destroyed first
    // and a copy constructed in its place, so out again holds exactly one live object.
    const QVariant value = field.property.readOnGadget(gadget);
    field.type.type.destruct(out);
    field.type.type.construct(out, value.constData());
}

void writeMember(const Field &field, void *gadget, const void *in)
{
    // Values for read-only properties are dropped silently; reading the rest of the record goes
    // on.
    if (!field.writable)
        return;
    if (field.call) {
        int status = -1;
        int flags = 0;
        // The argument order is the one a property write expects: value, unused QVariant, status,
        // flags. The const is cast away only to fit the signature.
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
    // Constructs a default value, or a copy when one is given. From here until the destructor,
    // m_data must hold a live object of m_type, because the destructor destroys it
    // unconditionally.
    explicit Holder(QMetaType type, const void *copy = nullptr) : m_type(type)
    {
        const qsizetype size = type.sizeOf();
        // A 300-byte record, or one with stricter alignment than the buffer offers, goes to the
        // heap. The destructor must pass the same alignment expression to operator delete as is
        // used here.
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
    // m_data may point into the object itself, so a member-wise copy would refer to the buffer of
    // the original.
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    void *data() { return m_data; }
    const void *data() const { return m_data; }

private:
    QMetaType m_type;
    void *m_data;
    alignas(std::max_align_t) unsigned char m_inline[256];
};

// Reads the number with the enumeration's own width and widens it with its sign, so a 1-byte 0xFF
// gives -1. memcpy is used because the static type behind data is unknown here.
qint64 enumValueAt(const TypeInfo &info, const void *data)
{
    switch (info.enumSize) {
    case 1: { qint8 v; std::memcpy(&v, data, 1); return v; }
    case 2: { qint16 v; std::memcpy(&v, data, 2); return v; }
    case 4: { qint32 v; std::memcpy(&v, data, 4); return v; }
    default: { qint64 v; std::memcpy(&v, data, 8); return v; }
    }
}

// Counterpart of enumValueAt: stores the low bytes that fit the enumeration's width and touches
// nothing beyond them.
void setEnumValue(const TypeInfo &info, void *data, qint64 value)
{
    switch (info.enumSize) {
    case 1: { const qint8 v = qint8(value); std::memcpy(data, &v, 1); break; }
    case 2: { const qint16 v = qint16(value); std::memcpy(data, &v, 2); break; }
    case 4: { const qint32 v = qint32(value); std::memcpy(data, &v, 4); break; }
    default: std::memcpy(data, &value, 8); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Number and text forms
// ---------------------------------------------------------------------------------------------

// Shortest text that reads back as the same double; integral values without a fraction or an
// exponent (250, not 250.0 or 2.5e+02), as QJsonDocument and the backend write them.
char *formatDouble(char *out, double value)
{
    // Below this limit every integer is exact as a double, so it can go through qint64. Without
    // the branch to_chars picks the shorter form, and 100000 would come out as 1e+05. Callers sort
    // out NaN and infinities first and provide at least 32 bytes; the text is not null-terminated.
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    if (value == std::trunc(value) && std::fabs(value) < exactIntegers)
        return std::to_chars(out, out + 32, qint64(value)).ptr;
    return std::to_chars(out, out + 32, value).ptr;
}

// The float version of formatDouble. It must not widen to double first, because the shortest text
// of 0.1f is 0.1 only when it is worked out as a float.
char *formatFloat(char *out, float value)
{
    if (value == std::trunc(value) && std::fabs(value) < 16777216.0f) // 2^24
        return std::to_chars(out, out + 32, qint64(value)).ptr;
    return std::to_chars(out, out + 32, value).ptr;
}

// The double a float's shortest text reads as (0.1f gives 0.1, not 0.10000000149011612), so the
// object form and the text form of a record agree.
double floatAsDouble(float value)
{
    if (!std::isfinite(value))
        return double(value);
    char buffer[40];
    const char *end = formatFloat(buffer, value);
    // The widened value stands in should the text not be parsed; from_chars changes it only on
    // success.
    double result = double(value);
    std::from_chars(buffer, end, result);
    return result;
}

// Text for the string map, where NaN and the infinities are spelled as words. JSON output does not
// come through here; Writer::number turns those values into null.
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[40];
    return QString::fromLatin1(buffer, formatDouble(buffer, value) - buffer);
}

QString floatText(float value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[40];
    return QString::fromLatin1(buffer, formatFloat(buffer, value) - buffer);
}

// Name of an enumeration value (flags as "A|B"); empty when the value has no name.
QByteArray enumKey(const TypeInfo &info, qint64 value)
{
    // QMetaEnum works with int. Without the range test 4294967297 would be cut to 1 and get the
    // name of another value.
    if (!info.enumerator.isValid() || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        return {};
    if (info.isFlag)
        return info.enumerator.valueToKeys(int(value));
    return QByteArray(info.enumerator.valueToKey(int(value)));
}

// Tells whether a number may be stored in the enumeration. With no meta-enum there is nothing to
// check against and every number passes.
bool isMember(const TypeInfo &info, qint64 value)
{
    if (!info.enumerator.isValid())
        return true;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    if (info.isFlag) {
        // Collects the bits of all declared flags. With flags 1 and 4 known is 5: the value 5
        // passes, 2 leaves a bit over and fails, and 0 always passes. Going through uint keeps a
        // flag in the top bit from spreading its sign over the upper 32 bits.
        qint64 known = 0;
        for (int i = 0; i < info.enumerator.keyCount(); ++i)
            known |= qint64(uint(info.enumerator.value(i)));
        return (qint64(uint(int(value))) & ~known) == 0;
    }
    return info.enumerator.valueToKey(int(value)) != nullptr;
}

std::optional<qint64> enumValueOfName(const QMetaEnum &e, QStringView name)
{
    // Two passes let an exact match win: with keys Red and RED, "RED" finds the second, while
    // "red" finds whichever was declared first.
    const int count = e.keyCount();
    for (int i = 0; i < count; ++i) {
        if (name == QLatin1StringView(e.key(i)))
            return e.value(i);
    }
    // The backend's serializer matches names without regard to case; so do we, after an exact try.
    for (int i = 0; i < count; ++i) {
        if (name.compare(QLatin1StringView(e.key(i)), Qt::CaseInsensitive) == 0)
            return e.value(i);
    }
    return std::nullopt;
}

// Accepts names and numbers as text. With flags A = 1 and B = 4, both "A | b" and "5" give 5, and
// "2" is refused. Empty or blank text gives no value.
std::optional<qint64> enumValueOfText(const TypeInfo &info, const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (info.enumerator.isValid()) {
        if (!info.isFlag) {
            if (auto value = enumValueOfName(info.enumerator, trimmed))
                return value;
        } else {
            qint64 combined = 0;
            bool allKnown = true;
            for (QStringView part : trimmed.split(u'|')) {
                auto value = enumValueOfName(info.enumerator, part.trimmed());
                if (!value) {
                    // One unknown part rejects the whole combination; the text then gets its last
                    // chance as a number.
                    allKnown = false;
                    break;
                }
                combined |= *value;
            }
            if (allKnown)
                return combined;
        }
    }
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    if (ok && isMember(info, number))
        return number;
    return std::nullopt;
}

// The whole number in a JSON value, or nothing for other JSON types, fractions such as 2.5 and
// numbers outside qint64. 3.0 counts as 3. Text is not converted, so "5" gives nothing.
std::optional<qint64> integralOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger reports failure only by returning the default passed to it, so a rarely used value
    // serves as the mark.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 integer = value.toInteger(sentinel);
    if (integer != sentinel)
        return integer;
    // The mark may also be the real value. -2^63 is exact as a double, so comparing tells that
    // case from a failure.
    const double d = value.toDouble();
    if (d == double(sentinel))
        return sentinel;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Text writer
// ---------------------------------------------------------------------------------------------

class Writer
{
public:
    // Collects output in a byte array that is sized ahead and written through raw pointers;
    // m_begin, m_pos and m_end must always refer to the current storage of m_buffer.
    explicit Writer(qsizetype reserve = 512)
    {
        m_buffer.resize(reserve);
        m_begin = m_buffer.data();
        m_pos = m_begin;
        m_end = m_begin + reserve;
    }

    // Makes room for n more bytes. It may move the buffer, so a pointer into it obtained earlier
    // must not be used afterwards.
    void ensure(qsizetype n)
    {
        if (m_end - m_pos < n)
            grow(n);
    }
    char *pos() { return m_pos; }
    void advanceTo(char *p) { m_pos = p; }
    void put(char c)
    {
        ensure(1);
        *m_pos++ = c;
    }
    void append(const char *data, qsizetype n)
    {
        ensure(n);
        std::memcpy(m_pos, data, size_t(n));
        m_pos += n;
    }
    void append(QByteArrayView text) { append(text.data(), text.size()); }
    template <size_t N> void literal(const char (&text)[N]) { append(text, N - 1); }

    template <class Int> void integer(Int value)
    {
        // The longest 64-bit number takes 20 characters, sign included, so to_chars cannot run out
        // of room.
        ensure(24);
        m_pos = std::to_chars(m_pos, m_pos + 24, value).ptr;
    }
    void number(double value)
    {
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(value))
            return literal("null");
        ensure(40);
        m_pos = formatDouble(m_pos, value);
    }
    void number(float value)
    {
        if (!std::isfinite(value))
            return literal("null");
        ensure(40);
        m_pos = formatFloat(m_pos, value);
    }

    // Escapes as QJsonDocument does: quote, backslash and control characters escaped, the rest
    // as UTF-8; a lone surrogate, which has no UTF-8 form, as \uXXXX.
    void string(QStringView text)
    {
        const qsizetype n = text.size();
        ensure(2 + 6 * n);
        char *out = m_pos;
        *out++ = '"';
        const char16_t *src = text.utf16();
        const char16_t *const end = src + n;
        static constexpr char hex[] = "0123456789abcdef";
        while (src != end) {
            const char16_t u = *src++;
            if (u < 0x80) {
                if (u >= 0x20 && u != '"' && u != '\\') {
                    *out++ = char(u);
                    continue;
                }
                *out++ = '\\';
                switch (u) {
                case '"': *out++ = '"'; break;
                case '\\': *out++ = '\\'; break;
                case 0x08: *out++ = 'b'; break;
                case 0x0c: *out++ = 'f'; break;
                case 0x0a: *out++ = 'n'; break;
                case 0x0d: *out++ = 'r'; break;
                case 0x09: *out++ = 't'; break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hex[u >> 4];
                    *out++ = hex[u & 0xf];
                    break;
                }
            } else if (u < 0x800) {
                *out++ = char(0xc0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
                // Both halves are consumed here and become one four-byte sequence: D83D DE00 is
                // U+1F600, written as F0 9F 98 80.
                const char32_t c = QChar::surrogateToUcs4(u, *src++);
                *out++ = char(0xf0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3f));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = hex[(u >> 12) & 0xf];
                *out++ = hex[(u >> 8) & 0xf];
                *out++ = hex[(u >> 4) & 0xf];
                *out++ = hex[u & 0xf];
            } else {
                *out++ = char(0xe0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
            }
        }
        *out++ = '"';
        m_pos = out;
    }

    // Cuts the buffer to the bytes written and moves it out. The pointers are not reset, so the
    // writer must not be used after this.
    QByteArray take()
    {
        m_buffer.resize(m_pos - m_begin);
        return std::move(m_buffer);
    }

private:
    void grow(qsizetype n)
    {
        // The position is kept as an offset because resizing may move the data. Doubling keeps the
        // number of copies low, and used + n covers a single request larger than that: with 512
        // bytes, 500 used and 2000 wanted, the new size is 2500.
        const qsizetype used = m_pos - m_begin;
        const qsizetype capacity = std::max(m_buffer.size() * 2, used + n);
        m_buffer.resize(capacity);
        m_begin = m_buffer.data();
        m_pos = m_begin + used;
        m_end = m_begin + capacity;
    }

    QByteArray m_buffer;
    char *m_begin;
    char *m_pos;
    char *m_end;
};

QByteArray escapedKey(QByteArrayView name)
{
    // Six bytes for each character, two quotes and the colon, so the buffer never has to grow.
    Writer writer(name.size() * 6 + 3);
    writer.string(QString::fromLatin1(name));
    writer.put(':');
    return writer.take();
}

void writeJsonValue(Writer &out, const QJsonValue &value);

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
        // Whole numbers are written from the integer, which keeps digits that a double above 2^53
        // would lose. The mark passed as default works as in integralOf; -2^63 itself takes the
        // double path.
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
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return out.literal("null");
    }
}

void writeObject(Writer &out, const Table &table, const void *gadget, Mode mode);

// Writes one value whose memory layout matches info.kind. mode affects only null strings and
// enumerations and is handed down unchanged to nested records and list elements.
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
        // A null QString and an empty one differ only in Envelope mode, where null stays null; in
        // any other mode both become "".
        if (text.isNull())
            return mode == Mode::Envelope ? out.literal("null") : out.literal("\"\"");
        return out.string(text);
    }
    case Kind::Enum: {
        const qint64 value = enumValueAt(info, data);
        if (mode == Mode::Envelope) {
            // The name goes out without escaping, since it consists of identifiers, joined by |
            // for flags. A value without a name falls through to its number.
            if (const QByteArray key = enumKey(info, value); !key.isEmpty()) {
                out.put('"');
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
            // One holder serves all elements, each assigned over the one before. An empty list
            // never constructs it.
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
        return writeJsonValue(out, QJsonValue::fromVariant(QVariant(info.type, data)));
    }
}

// Reads one member into a value of its own type and hands it to fn.
template <class Fn> void withMember(const Field &field, const void *gadget, Fn &&fn)
{
    // fn receives a pointer to a local copy that is gone once the call returns, so it must not
    // keep it. Plain kinds use ordinary variables, which spares them the run-time construction
    // that Holder does.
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
        // Eight aligned bytes hold an enumeration of any width classify accepts.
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

// Writes every field of the table, defaults and nulls included; nothing is left out for being
// empty.
void writeObject(Writer &out, const Table &table, const void *gadget, Mode mode)
{
    out.put('{');
    bool first = true;
    for (const Field &field : table.fields) {
        if (!first)
            out.put(',');
        first = false;
        out.append(field.prefix);
        withMember(field, gadget, [&](const void *value) { writeValue(out, field.type, value, mode); });
    }
    out.put('}');
}

// ---------------------------------------------------------------------------------------------
// QJsonObject form
// ---------------------------------------------------------------------------------------------

QJsonObject objectOf(const Table &table, const void *gadget, Mode mode);

// Mirrors writeValue for the object form and follows the same rules for null strings and
// enumeration names, so a change to either rule belongs in both.
QJsonValue jsonValueOf(const TypeInfo &info, const void *data, Mode mode)
{
    switch (info.kind) {
    case Kind::Bool: return *static_cast<const bool *>(data);
    case Kind::Int32: return *static_cast<const qint32 *>(data);
    // Widened to qint64, which holds every quint32 value; a cast to int would turn large ones
    // negative.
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

// The object form of writeObject. QJsonObject keeps its keys sorted, so the order of the
// properties is not preserved here.
QJsonObject objectOf(const Table &table, const void *gadget, Mode mode)
{
    QJsonObject object;
    for (const Field &field : table.fields)
        withMember(field, gadget, [&](const void *value) {
            object.insert(field.keyString, jsonValueOf(field.type, value, mode));
        });
    return object;
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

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
        if (value.isString()) {
            const QString text = value.toString();
            // Only the two words pass, in any case, so their length alone tells them apart: "true"
            // has four letters. Numbers such as 0 and 1 are refused.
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
                const double d = value.toDouble();
                // Takes whole numbers from 2^63 up to but not including 2^64. 1e19 is too large
                // for qint64 but lands here, while -1 went the integer way and is refused below.
                if (d >= 0 && d == std::trunc(d) && d < 18446744073709551616.0) {
                    *static_cast<quint64 *>(data) = quint64(d);
                    return true;
                }
            }
            return false;
        }
        const qint64 v = *integer;
        switch (info.kind) {
        case Kind::Int32:
            // Out-of-range numbers are refused rather than wrapped: 2147483648 does not become a
            // negative qint32.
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
        // JSON null becomes a null QString, which Envelope mode writes as null again.
        if (value.isNull()) {
            *static_cast<QString *>(data) = QString();
            return true;
        }
        return false;
    case Kind::Enum: {
        // Text may be a name or a number, a JSON number must be a declared value. Both ways are
        // checked before data is touched.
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
        // Succeeds even if some members inside were refused; those keep their values and do not
        // spoil the rest of the record.
        readObject(tableOf(info), data, value.toObject());
        return true;
    case Kind::List: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        // The array replaces the old contents instead of adding to them.
        info.sequence.clear(data);
        const TypeInfo &element = *info.element;
        for (const QJsonValue &item : array) {
            // Each element starts from a fresh default, so a record with missing keys does not
            // inherit values from the element before it. Elements that cannot be read are skipped:
            // [1,"x",3] read as integers gives a list of 1 and 3.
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
        // data holds a live object, which has to be destroyed before a new one is constructed in
        // the same place. This happens only after the conversion has succeeded.
        info.type.destruct(data);
        info.type.construct(data, variant.constData());
        return true;
    }
    }
    return false;
}

// Reads into a temporary first, so a refused value never reaches the record. T must be the C++
// type that belongs to the field's kind.
template <class T> void readScalar(const Field &field, void *gadget, const QJsonValue &value)
{
    T v{};
    if (readValue(field.type, value, &v))
        writeMember(field, gadget, &v);
}

void readObject(const Table &table, void *gadget, const QJsonObject &object)
{
    if (object.isEmpty())
        return;
    for (const Field &field : table.fields) {
        // Keys must match the property name exactly, case included. An absent key leaves the
        // member alone, whereas a null is passed on to readValue. Keys of the object that match no
        // field are ignored.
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
            alignas(8) unsigned char v[8] = {};
            if (readValue(field.type, value, v))
                writeMember(field, gadget, v);
            break;
        }
        case Kind::Gadget: {
            // Keys missing from the nested object keep the nested record's current values.
            Holder v(field.type.type);
            // Loads the current record so that the JSON is laid over it: with a = 1 and b = 2
            // stored, {"b":5} gives a = 1 and b = 5. Starting from a default value would reset a.
            readMember(field, gadget, v.data());
            if (readValue(field.type, value, v.data()))
                writeMember(field, gadget, v.data());
            break;
        }
        default: {
            // Lists, JSON values and other types are replaced as a whole, so the current value
            // need not be fetched.
            Holder v(field.type.type);
            if (readValue(field.type, value, v.data()))
                writeMember(field, gadget, v.data());
            break;
        }
        }
    }
}

// Parses complete JSON text. Empty input and syntax errors both give nullopt, with no word on
// which it was.
std::optional<QJsonDocument> parseDocument(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    // The bytes are wrapped rather than copied; text has to stay alive only for the duration of
    // the parse.
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

// gadget must point to an object of the type that mo describes, because the members are reached
// through mo's functions without any check.
QByteArray writeGadget(const void *gadget, const QMetaObject &mo, Mode mode)
{
    Writer out;
    writeObject(out, tableFor(&mo), gadget, mode);
    return out.take();
}

QJsonObject toObjectGadget(const void *gadget, const QMetaObject &mo, Mode mode)
{
    return objectOf(tableFor(&mo), gadget, mode);
}

// Updates the record in place: members without a usable value in object keep what they had, and
// the caller is not told which ones those are.
void readGadget(void *gadget, const QMetaObject &mo, const QJsonObject &object)
{
    readObject(tableFor(&mo), gadget, object);
}

// An empty object {} gives an empty QJsonObject, which is different from nullopt for broken text
// or for an array at the top level.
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

// Flattens a record to one text per field, keyed by property name. Enumerations go by name here
// without any mode being asked for, and nested values become JSON text, so a list of 1 and 2 is
// "[1,2]".
QMap<QString, QString> toStringMapGadget(const void *gadget, const QMetaObject &mo)
{
    QMap<QString, QString> map;
    for (const Field &field : tableFor(&mo).fields) {
        withMember(field, gadget, [&](const void *data) {
            const TypeInfo &info = field.type;
            QString text;
            switch (info.kind) {
            case Kind::Bool:
                // Capitalised, unlike the true and false of the JSON forms.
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
                text = key.isEmpty() ? QString::number(value) : QString::fromLatin1(key);
                break;
            }
            default: {
                // Records, lists and the remaining kinds have no plain text form, so they are
                // written as JSON in Envelope mode.
                Writer out(256);
                writeValue(out, info, data, Mode::Envelope);
                text = QString::fromUtf8(out.take());
                break;
            }
            }
            map.insert(field.keyString, text);
        });
    }
    return map;
}

// list must point to an object of listType. A type that classify does not regard as a list gives
// an empty array, so the result is an array in every case.
QByteArray writeListGadget(const void *list, QMetaType listType, Mode mode)
{
    const TypeInfo &info = typeInfoFor(listType);
    Writer out;
    if (info.kind == Kind::List)
        writeValue(out, info, list, mode);
    else
        out.literal("[]");
    return out.take();
}

QByteArray writeListGadget(const QVariant &list, Mode mode)
{
    return writeListGadget(list.constData(), list.metaType(), mode);
}

// Replaces the contents of list with the elements that could be read. If listType is not a list to
// classify, the target is left untouched.
void readListGadget(void *list, QMetaType listType, const QJsonArray &array)
{
    const TypeInfo &info = typeInfoFor(listType);
    if (info.kind == Kind::List)
        readValue(info, QJsonValue(array), list);
}

// Starts from a default-constructed value of listType and fills it in place, so with an empty
// array the result is an empty list of the right type rather than an invalid QVariant.
QVariant readListGadget(QMetaType listType, const QJsonArray &array)
{
    QVariant list(listType);
    readListGadget(list.data(), listType, array);
    return list;
}

} // namespace ludo::json
