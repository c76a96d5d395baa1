#include "records/EventRequests.h"

#include "platform/json/Json.h"
#include "records/WireText.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

#include <cstring>

namespace ludo {

namespace {

std::optional<qint64> enumValue(const QMetaEnum &meta, const QString &text)
{
    // QMetaEnum::keyToValue would also take "NumberChoice::EVEN" and, for flags, "A|B".
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text == QLatin1StringView(meta.key(i)))
            return meta.value(i);
    }
    return std::nullopt;
}

// The property's value read from its text, or an invalid QVariant when the text is not one our
// writer gives for that type.
QVariant valueOf(const QMetaProperty &property, const QString &text)
{
    const QMetaType type = property.metaType();
    if (property.isEnumType()) {
        const std::optional<qint64> value = enumValue(property.enumerator(), text);
        if (!value)
            return {};
        QVariant result(type);
        switch (type.sizeOf()) {
        case 1:
            *static_cast<qint8 *>(result.data()) = static_cast<qint8>(*value);
            break;
        case 2:
            *static_cast<qint16 *>(result.data()) = static_cast<qint16>(*value);
            break;
        case 4:
            *static_cast<qint32 *>(result.data()) = static_cast<qint32>(*value);
            break;
        case 8:
            *static_cast<qint64 *>(result.data()) = *value;
            break;
        default:
            return {};
        }
        return result;
    }
    switch (type.id()) {
    case QMetaType::Int:
        if (const std::optional<qint32> value = parseWireInt32(text))
            return *value;
        return {};
    case QMetaType::Bool:
        if (const std::optional<bool> value = parseWireBool(text))
            return *value;
        return {};
    case QMetaType::QString:
        return text;
    default:
        // Requests carry only these types; a record with another has no strict form yet.
        return {};
    }
}

} // namespace

QJsonObject requestDataGadget(const void *gadget, const QMetaObject &mo)
{
    QJsonObject data;
    const QMap<QString, QString> fields = json::toStringMapGadget(gadget, mo);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

bool readRequestGadget(void *gadget, const QMetaObject &mo, const QMap<QString, QString> &fields)
{
    // Every key of the record found and read strictly; keys it does not have are not its business.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty property = mo.property(i);
        const auto field = fields.constFind(QString::fromLatin1(property.name()));
        if (field == fields.constEnd())
            return false;
        const QVariant value = valueOf(property, *field);
        if (!value.isValid() || !property.writeOnGadget(gadget, value))
            return false;
    }
    return true;
}

bool readRequestGadget(void *gadget, const QMetaObject &mo, const QJsonValue &data)
{
    if (!data.isObject())
        return false;
    const QJsonObject object = data.toObject();
    QMap<QString, QString> fields;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QString name = QString::fromLatin1(mo.property(i).name());
        const auto it = object.constFind(name);
        if (it == object.constEnd())
            return false;
        // A number or a boolean where the writer puts a text is not our client's.
        if (!it->isString())
            return false;
        fields.insert(name, it->toString());
    }
    return readRequestGadget(gadget, mo, fields);
}

} // namespace ludo
