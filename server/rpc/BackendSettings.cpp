/*
 * Reads the backend's settings from INI text, checks them and fills in the addresses that depend
 * on where the server runs. A BackendSettings starts with defaults; load reads the file and parse
 * lays the known sections over those defaults, then collects reading errors and failed checks in
 * one list. Texts may hold the {origin} marker until resolve replaces it, a separate step that
 * parse does not take. The gift catalogue stays one text and is split into gifts on each call of
 * gifts.
 */
#include "rpc/BackendSettings.h"

#include "platform/config/IniSections.h"

#include <QDateTime>
#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>

namespace ludo::server {

namespace {

constexpr QLatin1StringView Origin{"{origin}"};

// Walks the gadget's own QString properties through the meta-object, so a new text property is
// covered without a change here. meta must describe the type gadget points to, because the void
// pointer carries no type.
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

// Goes on after a failed check instead of stopping at the first, so that one run shows the
// operator all the problems. The messages carry no file name; parse puts it in front.
QStringList validate(const BackendSettings &s)
{
    QStringList errors;
    // The negated form also rejects NaN, for which >= is false.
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
    for (const QString *key : {&s.signin.OtpKey, &s.signin.IdpKey}) {
        if (!key->isEmpty() && SignInSettings::keyBytes(*key).isEmpty())
            errors << QStringLiteral("OtpKey and IdpKey must be 64 hexadecimal digits (or left out)");
    }
    if (s.signin.PinHashRounds < 1000)
        errors << QStringLiteral("PinHashRounds must be at least 1000");
    errors << s.tournament.problems();
    // Called for its problems only; the list it returns is dropped.
    s.gifts.gifts(&errors);
    return errors;
}

bool timeOk(const QString &text)
{
    return text.isEmpty() || QDateTime::fromString(text, Qt::ISODate).isValid();
}

} // namespace

// Surrounding blanks are ignored. Exactly 64 hexadecimal digits give 32 bytes; 63 digits or a
// stray letter give an empty array. The pattern has to come first, because QByteArray::fromHex
// skips characters that are not hexadecimal instead of failing.
QByteArray SignInSettings::keyBytes(const QString &hex)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return pattern.match(hex.trimmed()).hasMatch() ? QByteArray::fromHex(hex.trimmed().toLatin1()) : QByteArray();
}

QStringList TournamentSettings::problems() const
{
    QStringList errors;
    // A tournament that is not enabled is not checked, so leftover values in its section raise no
    // error.
    if (!enabled())
        return errors;
    if (!(EntryFee >= 0) || !(PrizePool >= 0) || !(FirstPrize >= 0))
        errors << QStringLiteral("the tournament's EntryFee, PrizePool and FirstPrize must not be negative");
    if (MaxEntry < 1 || TotalEntries < 1)
        errors << QStringLiteral("the tournament's MaxEntry and TotalEntries must be at least 1");
    if (Rolls < 1 || Rolls > 200)
        errors << QStringLiteral("the tournament's Rolls must be between 1 and 200");
    if (Port < 0 || Port > 65535)
        errors << QStringLiteral("the tournament's Port must be a number from 0 to 65535");
    if (!timeOk(StartTime) || !timeOk(EndTime))
        errors << QStringLiteral("the tournament's StartTime and EndTime must be ISO 8601 date-times");
    if (Id.size() > 32 || Id.contains(QLatin1Char('_')))
        errors << QStringLiteral("the tournament's Id must be at most 32 characters, without underscores");
    return errors;
}

// Splits Catalogue into entries at ';' and fields at '|', and returns all gifts or none: one
// problem anywhere empties the result. Checking goes on after a bad entry so that problems, which
// may be null, receives the full set.
QList<GiftModel> GiftSettings::gifts(QStringList *problems) const
{
    static const QRegularExpression idPattern(QStringLiteral("^[a-z0-9-]{1,32}$"));
    static const QRegularExpression costPattern(QStringLiteral("^[0-9]{1,7}(\\.[0-9]{1,2})?$"));
    QList<GiftModel> list;
    QStringList found;
    const QStringList entries = Catalogue.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (entries.size() > MaxGifts)
        found << QStringLiteral("the gift catalogue holds at most %1 gifts").arg(MaxGifts);
    for (qsizetype i = 0; i < entries.size() && i < MaxGifts; ++i) {
        const QStringList parts = entries[i].split(QLatin1Char('|'));
        const auto part = [&parts](int k) { return parts.value(k).trimmed(); };
        // The record takes Pic before Cost, while the catalogue writes Cost before Pic, hence 3
        // ahead of 2.
        GiftModel gift{part(0), part(1), part(3), part(2)};
        const QString where = QStringLiteral("gift %1 of the catalogue").arg(i + 1);
        if (parts.size() < 3 || parts.size() > 4) {
            found << where + QStringLiteral(" must be \"Id | Name | Cost\" or \"Id | Name | Cost | Pic\"");
            continue;
        }
        if (!idPattern.match(gift.Id).hasMatch())
            found << where + QStringLiteral(": the Id must be 1 to 32 of a-z, 0-9 and -");
        else if (std::any_of(list.cbegin(), list.cend(), [&gift](const GiftModel &g) { return g.Id == gift.Id; }))
            found << where + QStringLiteral(": the Id is given twice");
        if (gift.Name.isEmpty() || gift.Name.size() > MaxNameLength)
            found << where + QStringLiteral(": the Name must be 1 to %1 characters").arg(MaxNameLength);
        const bool costOk = costPattern.match(gift.Cost).hasMatch() && gift.Cost.toDouble() > 0;
        // A good cost is brought to one spelling. Twelve digits hold the longest one, such as
        // 1234567.89, in full; the default six would turn it into 1.23457e+06.
        if (!costOk)
            found << where + QStringLiteral(": the Cost must be a positive amount in rupees with at most two decimals");
        else
            gift.Cost = QString::number(gift.Cost.toDouble(), 'g', 12); // "10.50" is "10.5"
        if (!gift.Pic.isEmpty() && !gift.Pic.startsWith(QLatin1String("https://")) &&
            !gift.Pic.startsWith(QLatin1String("http://")) && !gift.Pic.startsWith(Origin))
            found << where + QStringLiteral(": the Pic must be an http(s) address or start with {origin}");
        // Filled in after the address check, so only a Pic the operator gave is checked. The Id
        // rose gets {origin}/media/gift-rose.png.
        if (gift.Pic.isEmpty())
            gift.Pic = QStringLiteral("{origin}/media/gift-%1.png").arg(gift.Id);
        if (!origin.isEmpty())
            gift.Pic.replace(Origin, origin);
        // An entry with a bad Name, Cost or Pic still goes into the list, so a later duplicate of
        // its Id is noticed too.
        list << gift;
    }
    if (problems)
        *problems << found;
    return found.isEmpty() ? list : QList<GiftModel>();
}

// Keeps the first two parts of the build's version: 2.5.1 becomes 2.5, and 2 becomes 2.0.
QString StartupSettings::announcedVersion()
{
    const QStringList parts = QStringLiteral(LUDO_VERSION).split(QLatin1Char('.'));
    return parts.value(0, QStringLiteral("0")) + QLatin1Char('.') + parts.value(1, QStringLiteral("0"));
}

// These defaults stand wherever the settings file gives no value of its own, since parse reads
// into a freshly built object. Addresses hold the {origin} marker because the server's address
// only arrives with resolve.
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

// Here origin is the server's address, not the source name that parse calls origin. Texts are
// replaced in place, so settings must be read before this call, and a second call with another
// address finds no markers left in them.
void BackendSettings::resolve(const QString &origin, const QString &brand)
{
    resolveTexts(&contact, ContactModel::staticMetaObject, origin);
    resolveTexts(&startup, StartupSettings::staticMetaObject, origin);
    resolveTexts(&wallet, WalletSettings::staticMetaObject, origin);
    resolveTexts(&gifts, GiftSettings::staticMetaObject, origin);
    // gifts() makes up picture addresses later, after the texts above were replaced, so it needs
    // the address itself.
    gifts.origin = origin;
    if (contact.BrandName.isEmpty())
        contact.BrandName = brand.isEmpty() ? QStringLiteral("Ludo") : brand;
}

// The same nine sections that parse reads; a section added to one belongs in the other as well.
QStringList BackendSettingsFile::sectionNames()
{
    return {QStringLiteral("contact"), QStringLiteral("startup"), QStringLiteral("lobby"), QStringLiteral("wallet"),
            QStringLiteral("admin"), QStringLiteral("tournament"), QLatin1String(SignInSection),
            QStringLiteral("info"), QStringLiteral("gifts")};
}

// Here origin names the source of the text for messages; load passes the path. Settings are filled
// in even when errors is not empty, so a caller must look at errors before using them.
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
        {QStringLiteral("gifts"), &s.gifts, &GiftSettings::staticMetaObject},
        {QStringLiteral("admin"), &s.admin, &AdminSettings::staticMetaObject},
        {QStringLiteral("tournament"), &s.tournament, &TournamentSettings::staticMetaObject},
        {QLatin1String(SignInSection), &s.signin, &SignInSettings::staticMetaObject},
    };
    // The shared reader of [deployment] and [server] reports the file's layout; this one reads only
    // the backend's own sections.
    const config::IniOutcome read = config::readIniSections(text, origin, sections, config::IniLayout::Skip);
    // [lobby] holds two records: the play buttons' keys and the online tables'. Each reading takes
    // its own keys; an unknown key is one that neither knows.
    const config::IniOutcome tables = config::readIniSections(
        text, origin, {{QStringLiteral("lobby"), &s.tables, &TableSettings::staticMetaObject}}, config::IniLayout::Skip);
    // The sign-in keys stood in [admin] before they had [signin]; that place is still read for
    // them, with a warning, where [signin] does not give the key itself. Which keys [signin] gives
    // is learnt by reading it as a record that knows none of them.
    SignInSettings legacy;
    const config::IniOutcome fromAdmin = config::readIniSections(
        text, origin, {{QStringLiteral("admin"), &legacy, &SignInSettings::staticMetaObject}}, config::IniLayout::Skip);
    AdminSettings none;
    // Each sign-in key present in [signin] shows up in these warnings as unknown. This works only
    // while AdminSettings and SignInSettings have no key name in common.
    const config::IniOutcome inSignIn = config::readIniSections(
        text, origin, {{QLatin1String(SignInSection), &none, &AdminSettings::staticMetaObject}}, config::IniLayout::Skip);
    result.errors = read.errors + tables.errors + fromAdmin.errors;
    result.errors.removeDuplicates(); // a malformed line of a section read twice is one error
    // Recognises the reader's warning by its wording, so a change to that wording must be made
    // here too. The blank after the key name stops a match on a longer name: OtpKey does not match
    // OtpKeys.
    const auto unknownKey = [](const QString &warning, const char *key, const char *section) {
        return warning.contains(QStringLiteral(": unknown key %1 in [%2] ").arg(QLatin1String(key), QLatin1String(section)));
    };
    const auto keyOf = [&](const QMetaObject &mo, const QString &warning, const char *section) {
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
            if (unknownKey(warning, mo.property(i).name(), section))
                return true;
        }
        return false;
    };
    const QMetaObject &signinMeta = SignInSettings::staticMetaObject;
    // Sorts the main reading's warnings: keys of TableSettings in [lobby] are dropped, sign-in
    // keys in [admin] are handled as old placements, and the rest pass through unchanged.
    for (const QString &warning : read.warnings) {
        if (keyOf(TableSettings::staticMetaObject, warning, "lobby"))
            continue;
        bool legacyKey = false;
        for (int i = signinMeta.propertyOffset(); i < signinMeta.propertyCount() && !legacyKey; ++i) {
            const QMetaProperty key = signinMeta.property(i);
            if (!unknownKey(warning, key.name(), "admin"))
                continue;
            legacyKey = true;
            const QString where = warning.section(QStringLiteral(": unknown key"), 0, 0);
            const bool given = std::any_of(inSignIn.warnings.cbegin(), inSignIn.warnings.cend(),
                                           [&](const QString &w) { return unknownKey(w, key.name(), SignInSection); });
            if (given) {
                result.warnings << QStringLiteral("%1: %2 in [admin] is ignored: [%3] gives it")
                                       .arg(where, QLatin1String(key.name()), QLatin1String(SignInSection));
            } else {
                // Copies the value into the live settings before validate runs below, so a key
                // from the old place gets the same checks.
                key.writeOnGadget(&s.signin, key.readOnGadget(&legacy));
                result.warnings << QStringLiteral("%1: %2 belongs in [%3] now; it is read from [admin] for this release only")
                                       .arg(where, QLatin1String(key.name()), QLatin1String(SignInSection));
            }
        }
        if (!legacyKey)
            result.warnings << warning;
    }
    for (const QString &problem : s.tables.problems())
        result.errors << origin + QStringLiteral(": ") + problem;
    for (const QString &error : validate(s))
        result.errors << origin + QStringLiteral(": ") + error;
    return result;
}

// When no text comes back from the file, parse is not run and the result keeps the default
// settings.
BackendSettingsResult BackendSettingsFile::load(const QString &path)
{
    BackendSettingsResult result;
    if (const std::optional<QByteArray> text = config::readSettingsFile(path, result.errors))
        return parse(*text, path);
    return result;
}

} // namespace ludo::server
