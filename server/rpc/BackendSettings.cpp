#include "rpc/BackendSettings.h"

#include "platform/config/IniSections.h"

#include <QMetaProperty>

namespace ludo::server {

namespace {

constexpr QLatin1StringView Origin{"{origin}"};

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
    // The how-to-play clip the server draws itself (rest/Media).
    contact.ClassicVideoUrl = QStringLiteral("{origin}/media/how-to-play.avi");
    contact.TurboVideoUrl = QStringLiteral("{origin}/media/how-to-play.avi");
    contact.TimerVideoUrl = QStringLiteral("{origin}/media/how-to-play.avi");
    contact.TournamentVideoUrl = QStringLiteral("{origin}/media/how-to-play.avi");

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
            QStringLiteral("info"), QStringLiteral("admin")};
}

BackendSettingsResult BackendSettingsFile::parse(const QByteArray &text, const QString &origin)
{
    BackendSettingsResult result;
    BackendSettings &s = result.settings;
    const QList<config::IniSection> sections = {
        {QStringLiteral("contact"), &s.contact, &ContactModel::staticMetaObject},
        {QStringLiteral("startup"), &s.startup, &StartupSettings::staticMetaObject},
        {QStringLiteral("lobby"), &s.lobby, &LobbyGames::staticMetaObject},
        {QStringLiteral("wallet"), &s.wallet, &WalletSettings::staticMetaObject},
        {QStringLiteral("info"), &s.info, &InfoSettings::staticMetaObject},
        {QStringLiteral("admin"), &s.admin, &AdminSettings::staticMetaObject},
    };
    // The shared reader of [deployment] and [server] reports the file's layout; this one reads only
    // the backend's own sections.
    const config::IniOutcome read = config::readIniSections(text, origin, sections, config::IniLayout::Skip);
    // [lobby] holds two records: the play buttons' keys and the online tables'. Each reading takes
    // its own keys; an unknown key is one that neither knows.
    const config::IniOutcome tables = config::readIniSections(
        text, origin, {{QStringLiteral("lobby"), &s.tables, &TableSettings::staticMetaObject}}, config::IniLayout::Skip);
    result.errors = read.errors + tables.errors;
    for (const QString &warning : read.warnings) {
        const QMetaObject &mo = TableSettings::staticMetaObject;
        bool theirs = false;
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
            theirs |= warning.contains(QStringLiteral("unknown key %1 in [lobby]").arg(QLatin1String(mo.property(i).name())));
        if (!theirs)
            result.warnings << warning;
    }
    for (const QString &problem : s.tables.problems())
        result.errors << origin + QStringLiteral(": ") + problem;
    for (const QString &error : validate(s))
        result.errors << origin + QStringLiteral(": ") + error;
    return result;
}

BackendSettingsResult BackendSettingsFile::load(const QString &path)
{
    BackendSettingsResult result;
    if (const std::optional<QByteArray> text = config::readSettingsFile(path, result.errors))
        return parse(*text, path);
    return result;
}

} // namespace ludo::server
