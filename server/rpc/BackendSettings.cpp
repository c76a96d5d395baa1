#include "rpc/BackendSettings.h"

#include <QFile>
#include <QMetaProperty>
#include <QSet>

#include <cmath>

namespace ludo::server {

namespace {

constexpr QLatin1StringView Origin{"{origin}"};

QString unquote(QString value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Converts one text to the property's type; an empty text on success, else the reason.
QString assign(void *gadget, const QMetaProperty &property, const QString &text)
{
    switch (property.metaType().id()) {
    case QMetaType::QString:
        property.writeOnGadget(gadget, text);
        return {};
    case QMetaType::Bool: {
        const QString t = text.toLower();
        const bool yes = t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
        const bool no = t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no");
        if (!yes && !no)
            return QStringLiteral("expects true or false");
        property.writeOnGadget(gadget, yes);
        return {};
    }
    case QMetaType::Int: {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok)
            return QStringLiteral("expects a whole number");
        property.writeOnGadget(gadget, value);
        return {};
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return QStringLiteral("expects a number");
        if (property.metaType().id() == QMetaType::Float)
            property.writeOnGadget(gadget, float(value));
        else
            property.writeOnGadget(gadget, value);
        return {};
    }
    default:
        return QStringLiteral("has a type this reader does not know");
    }
}

void resolveTexts(void *gadget, const QMetaObject &meta, const QString &origin)
{
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (p.metaType().id() != QMetaType::QString)
            continue;
        QString text = p.readOnGadget(gadget).toString();
        if (text.contains(Origin))
            p.writeOnGadget(gadget, text.replace(Origin, origin));
    }
}

QStringList validate(const BackendSettings &s)
{
    QStringList errors;
    if (!(s.startup.ScaleRatio >= 0))
        errors << QStringLiteral("ScaleRatio must not be negative");
    if (s.wallet.MinWithdraw < 0 || s.wallet.MaxWithdraw < s.wallet.MinWithdraw)
        errors << QStringLiteral("MinWithdraw and MaxWithdraw must satisfy 0 <= MinWithdraw <= MaxWithdraw");
    if (s.wallet.TdsPercent < 0 || s.wallet.TdsPercent > 100)
        errors << QStringLiteral("TdsPercent must be between 0 and 100");
    if (s.wallet.WithdrawChargeBank < 0 || s.wallet.WithdrawChargeUpi < 0 || s.wallet.TdsFreeAmt < 0)
        errors << QStringLiteral("withdrawal charges and TdsFreeAmt must not be negative");
    if (s.contact.BonusAmt < 0)
        errors << QStringLiteral("BonusAmt must not be negative");
    if (!s.admin.AdminToken.isEmpty() && !s.admin.enabled())
        errors << QStringLiteral("AdminToken must be at least %1 characters long (or left out to switch the admin commands off)")
                      .arg(AdminSettings::MinTokenLength);
    return errors;
}

} // namespace

QString StartupSettings::announcedVersion()
{
    const QStringList parts = QStringLiteral(LUDO_VERSION).split(QLatin1Char('.'));
    return parts.value(0, QStringLiteral("0")) + QLatin1Char('.') + parts.value(1, QStringLiteral("0"));
}

BackendSettings::BackendSettings()
{
    contact.IsActive = true;
    contact.Email = QStringLiteral("support@example.com");
    contact.SupportContact = QStringLiteral("support@example.com");
    contact.Messenger = QStringLiteral("{origin}/pages/support");
    contact.TermsUrl = QStringLiteral("{origin}/pages/terms");
    contact.PrivacyPolicyUrl = QStringLiteral("{origin}/pages/privacy");
    contact.BaseUrl = QStringLiteral("{origin}/");
    contact.GameRuleUrl = QStringLiteral("{origin}/pages/rules");
    contact.ClassicRuleUrl = QStringLiteral("{origin}/pages/rules-classic");
    contact.TurboRuleUrl = QStringLiteral("{origin}/pages/rules-turbo");
    contact.TimerRuleUrl = QStringLiteral("{origin}/pages/rules-timer");
    contact.Website = QStringLiteral("{origin}/pages/about");
    contact.ShareLink = QStringLiteral("{origin}/pages/download");
    contact.TeamInfo = QStringLiteral("Development server");

    // Every play button the lobby knows, in the record's order; the variants without screens off.
    lobby.IsClassicActive = true;
    lobby.IsTurboActive = true;
    lobby.IsPrivateActive = true;
    lobby.IsOfflineActive = true;
    lobby.IsClassicFixTimeActive = true;
    lobby.IsTournamentActive = true;
    lobby.IsOneGoti = true;
}

void BackendSettings::resolve(const QString &origin, const QString &brand)
{
    resolveTexts(&contact, ContactModel::staticMetaObject, origin);
    resolveTexts(&startup, StartupSettings::staticMetaObject, origin);
    resolveTexts(&wallet, WalletSettings::staticMetaObject, origin);
    if (contact.BrandName.isEmpty())
        contact.BrandName = brand.isEmpty() ? QStringLiteral("Ludo") : brand;
}

QStringList BackendSettingsFile::sectionNames()
{
    return {QStringLiteral("contact"), QStringLiteral("startup"), QStringLiteral("lobby"), QStringLiteral("wallet"),
            QStringLiteral("admin")};
}

BackendSettingsResult BackendSettingsFile::parse(const QByteArray &text, const QString &origin)
{
    BackendSettingsResult result;
    BackendSettings &s = result.settings;
    struct Section
    {
        QString name;
        void *gadget;
        const QMetaObject *meta;
        QSet<QString> seen;
    };
    Section sections[] = {
        {QStringLiteral("contact"), &s.contact, &ContactModel::staticMetaObject, {}},
        {QStringLiteral("startup"), &s.startup, &StartupSettings::staticMetaObject, {}},
        {QStringLiteral("lobby"), &s.lobby, &LobbyGames::staticMetaObject, {}},
        {QStringLiteral("wallet"), &s.wallet, &WalletSettings::staticMetaObject, {}},
        {QStringLiteral("admin"), &s.admin, &AdminSettings::staticMetaObject, {}},
    };
    Section *current = nullptr;
    const auto where = [&origin](int line) { return QStringLiteral("%1:%2: ").arg(origin).arg(line); };

    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]).trimmed();
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Malformed headers and the other sections are the shared reader's to report.
            current = nullptr;
            if (!line.endsWith(QLatin1Char(']')))
                continue;
            const QString name = line.mid(1, line.size() - 2).trimmed();
            for (Section &section : sections) {
                if (section.name == name)
                    current = &section;
            }
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            result.errors << where(i + 1) + QStringLiteral("expected key = value");
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1).trimmed());
        const int index = current->meta->indexOfProperty(key.toUtf8().constData());
        if (index < current->meta->propertyOffset()) {
            result.warnings << where(i + 1) + QStringLiteral("unknown key %1 in [%2] is ignored").arg(key, current->name);
            continue;
        }
        if (current->seen.contains(key)) {
            result.errors << where(i + 1) + QStringLiteral("%1 is given twice").arg(key);
            continue;
        }
        current->seen.insert(key);
        const QString problem = assign(current->gadget, current->meta->property(index), value);
        if (!problem.isEmpty())
            result.errors << where(i + 1) + QStringLiteral("%1 %2").arg(key, problem);
    }
    for (const QString &error : validate(s))
        result.errors << origin + QStringLiteral(": ") + error;
    return result;
}

BackendSettingsResult BackendSettingsFile::load(const QString &path)
{
    QFile file(path);
    BackendSettingsResult result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.errors << QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
        return result;
    }
    if (file.size() > (1 << 20)) {
        result.errors << QStringLiteral("%1: is larger than a settings file can be").arg(path);
        return result;
    }
    return parse(file.readAll(), path);
}

} // namespace ludo::server
