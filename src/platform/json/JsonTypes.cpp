/*
 * Describes Qt meta-types as TypeInfo and Table entries, so that records are read and written
 * without asking the meta-object system again for each value. A property's type passes through
 * classify, which picks a Kind and, for lists, describes the element type by calling itself. The
 * finished descriptions stay in thread-local maps behind tableFor and typeInfoFor, and the
 * references handed out belong to the calling thread. The remaining functions turn numbers and
 * enumeration values into text and back, and lean on what classify stored in the TypeInfo.
 */
#include "platform/json/JsonTypes.h"

#include <QIterable>

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

// The type tables: how each property type of a record is written and read, decided once.
namespace ludo::json::detail {

namespace {

// Enumerations declared with Q_ENUM_NS in another namespace are not always found through the
// property; the enumeration's own meta-type knows the meta-object that declares it.
QMetaEnum findEnumerator(QMetaType type)
{
    const QMetaObject *mo = type.metaObject();
    if (!mo)
        return {};
    // The type name is qualified but enumerators are looked up by bare name, so "a::b::Color" is
    // cut to "Color".
    QByteArrayView name(type.name());
    const qsizetype colon = name.lastIndexOf("::");
    if (colon >= 0)
        name = name.sliced(colon + 2);
    const int index = mo->indexOfEnumerator(name.toByteArray().constData());
    return index >= 0 ? mo->enumerator(index) : QMetaEnum();
}

// Finds the run-time interface of a list type. An invalid QMetaSequence means that the type cannot
// be walked as a sequence.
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
    // Other containers are recognised by their registered conversion to QIterable, whose
    // meta-container then describes them.
    const QMetaType iterableType = QMetaType::fromType<QIterable<QMetaSequence>>();
    if (!QMetaType::canConvert(type, iterableType))
        return {};
    // The conversion needs an object to work on, so an empty container is built. Only the
    // meta-container leaves this function, so nothing refers to the probe afterwards.
    QVariant probe(type);
    QIterable<QMetaSequence> iterable(QMetaSequence(), nullptr);
    if (!QMetaType::convert(type, probe.constData(), iterableType, &iterable))
        return {};
    return iterable.metaContainer();
}

// Fills info by trying exact built-in types first, then enumerations, gadgets and sequences, with
// Other as the last resort. The Kind chosen here decides which C++ type the writer casts the raw
// bytes to, so a new case must match the member's real layout. A valid hint takes precedence over
// looking the enumeration up by its type.
void classify(TypeInfo &info, QMetaType type, const QMetaEnum &hint)
{
    info.type = type;
    switch (type.id()) {
    case QMetaType::Bool: info.kind = Kind::Bool; return;
    case QMetaType::Int: info.kind = Kind::Int32; return;
    case QMetaType::UInt: info.kind = Kind::UInt32; return;
    case QMetaType::LongLong: info.kind = Kind::Int64; return;
    case QMetaType::ULongLong: info.kind = Kind::UInt64; return;
    // long has 8 bytes on some platforms and 4 on others, so its size picks the Kind whose integer
    // has the same width.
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
        // enumValueAt and setEnumValue copy exactly 1, 2, 4 or 8 bytes, so no other size may
        // become Kind::Enum.
        if (size == 1 || size == 2 || size == 4 || size == 8) {
            info.kind = Kind::Enum;
            info.enumSize = size;
            info.enumerator = hint.isValid() ? hint : findEnumerator(type);
            info.isFlag = info.enumerator.isValid() && info.enumerator.isFlag();
            return;
        }
    }
    // Only the meta-object is noted. Building the nested table here would never end for a record
    // that contains a list of itself; tableOf fetches it on first use.
    if (flags.testFlag(QMetaType::IsGadget) && type.metaObject()) {
        info.kind = Kind::Gadget;
        info.gadget = type.metaObject();
        return;
    }
    // These two list types skip the sequence route and end as Other, which is written through
    // QVariant's JSON conversion.
    if (type.id() != QMetaType::QVariantList && type.id() != QMetaType::QByteArrayList) {
        if (QMetaSequence sequence = sequenceOf(type); sequence.hasSize()
            && sequence.canAddValueAtEnd() && sequence.canGetValueAtIndex() && sequence.hasSize()
            && sequence.canClear() && sequence.valueMetaType().isValid()) {
            info.kind = Kind::List;
            info.sequence = sequence;
            info.element = std::make_unique<TypeInfo>();
            // Nested lists unfold one level per call: a QList<QList<int>> becomes List, List,
            // Int32.
            classify(*info.element, sequence.valueMetaType(), QMetaEnum());
            return;
        }
    }
    info.kind = Kind::Other;
}

// Makes one Field for each readable property, inherited ones included, in meta-object order. That
// order becomes the key order of the written object.
std::unique_ptr<Table> buildTable(const QMetaObject *mo)
{
    auto table = std::make_unique<Table>();
    const int count = mo->propertyCount();
    table->fields.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QMetaProperty property = mo->property(i);
        // Skipped properties leave no gap, so a position in fields is not a property index.
        if (!property.isValid() || !property.isReadable())
            continue;
        Field &field = table->fields.emplace_back();
        field.name = QByteArray(property.name());
        field.keyString = QString::fromLatin1(field.name);
        field.prefix = escapedKey(field.name);
        field.property = property;
        field.writable = property.isWritable();
        const QMetaObject *owner = property.enclosingMetaObject();
        // The metacall and the index must both come from the class that declares the property. If
        // a base has 3 properties, the first one of the derived class has index 3 overall but
        // relative index 0, and its own metacall expects 0.
        field.call = owner ? owner->d.static_metacall : nullptr;
        field.relativeIndex = property.relativePropertyIndex();
        classify(field.type, property.metaType(), property.isEnumType() ? property.enumerator() : QMetaEnum());
    }
    return table;
}

} // namespace

// The server may use the codec from worker threads: every thread keeps its own tables, so no lock
// is taken on the hot path.
const Table &tableFor(const QMetaObject *mo)
{
    // The tables sit behind unique_ptr, so their addresses hold when the map grows.
    // TypeInfo::table keeps such an address, which is why a table must not be handed to another
    // thread.
    thread_local std::unordered_map<const QMetaObject *, std::unique_ptr<Table>> tables;
    auto it = tables.find(mo);
    if (it == tables.end())
        it = tables.emplace(mo, buildTable(mo)).first;
    return *it->second;
}

// Caches by the type's interface pointer. Types that are not lists are stored as well, so the
// caller has to check kind before using sequence or element.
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

// Shortest text that reads back as the same double; integral values without a fraction or an
// exponent (250, not 250.0 or 2.5e+02), as QJsonDocument and the backend write them.
char *formatDouble(char *out, double value)
{
    // Below this bound every integral double converts to qint64 exactly.
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    // 250.0 takes this branch and gives 250, while 0.5 and 1e20 go on to the general form.
    // Negative zero loses its sign and is written as 0. The caller provides at least 32 bytes and
    // uses the returned end, as no terminator is written.
    if (value == std::trunc(value) && std::fabs(value) < exactIntegers)
        return std::to_chars(out, out + 32, qint64(value)).ptr;
    return std::to_chars(out, out + 32, value).ptr;
}

// Works on the float itself, because widening first would bring out digits that the float never
// held: 0.1f gives 0.1 here. The integral shortcut stops at 2^24, up to which a float holds every
// integer.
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
    // Infinities and NaN have no decimal digits to round-trip, so they are widened directly.
    if (!std::isfinite(value))
        return double(value);
    char buffer[40];
    const char *end = formatFloat(buffer, value);
    // from_chars leaves its target alone on failure, so the plain widening remains as the
    // fallback.
    double result = double(value);
    std::from_chars(buffer, end, result);
    return result;
}

// Spells out non-finite values, whereas Writer::number turns them into null.
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[40];
    // The length comes from the returned end pointer, since the buffer is not terminated.
    return QString::fromLatin1(buffer, formatDouble(buffer, value) - buffer);
}

// The same spelling as doubleText, but with the float's own shortest digits.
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
    // QMetaEnum is queried with an int here, so a wider value is turned away before the cast could
    // change it into another enumerator.
    if (!info.enumerator.isValid() || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        return {};
    if (info.isFlag)
        return info.enumerator.valueToKeys(int(value));
    // valueToKey gives null for an unnamed value, which becomes the empty array that callers test
    // for.
    return QByteArray(info.enumerator.valueToKey(int(value)));
}

// Tells whether a number is acceptable for the enumeration. Without a meta-enum there is nothing
// to check against, so every number passes.
bool isMember(const TypeInfo &info, qint64 value)
{
    if (!info.enumerator.isValid())
        return true;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    if (info.isFlag) {
        qint64 known = 0;
        // Collects the bits of all keys. With keys 1, 2 and 4 known is 7, so 5 passes and 8 does
        // not; 0 passes for any flag type. Going through uint keeps a key that uses the top bit
        // from spreading its sign into the upper 32 bits.
        for (int i = 0; i < info.enumerator.keyCount(); ++i)
            known |= qint64(uint(info.enumerator.value(i)));
        return (qint64(uint(int(value))) & ~known) == 0;
    }
    return info.enumerator.valueToKey(int(value)) != nullptr;
}

std::optional<qint64> enumValueOfName(const QMetaEnum &e, QStringView name)
{
    const int count = e.keyCount();
    // The exact pass must finish first, or a key differing only in case and declared earlier would
    // win over the exact one.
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

// Tries names first, then a decimal number. Blank text gives no value rather than zero.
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
            // "A | b" is split, trimmed and combined with OR. A single unknown part, including the
            // empty one in "A||B", discards the whole combination and leaves only the number
            // attempt.
            for (QStringView part : trimmed.split(u'|')) {
                auto value = enumValueOfName(info.enumerator, part.trimmed());
                if (!value) {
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
    // A number has to pass the same membership test: with keys 0, 1 and 2, "3" gives nothing.
    if (ok && isMember(info, number))
        return number;
    return std::nullopt;
}

// Gives the exact integer of a JSON number, or nothing for fractions, values outside qint64 and
// other JSON types.
std::optional<qint64> integralOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger reports failure by returning its default, so the default is the least likely
    // number. When it comes back, the double decides whether it was really the value -2^63 or a
    // failure such as 1.5.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 integer = value.toInteger(sentinel);
    if (integer != sentinel)
        return integer;
    const double d = value.toDouble();
    if (d == double(sentinel))
        return sentinel;
    return std::nullopt;
}

} // namespace ludo::json::detail
