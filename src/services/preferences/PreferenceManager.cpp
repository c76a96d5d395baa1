/*
 * Gives typed access to the entries of one installed PreferenceStore, turning models into JSON
 * text and back. Public methods reach the store through the small helpers at the top, which log
 * and do nothing, or return a default, while no store is installed; setStore() therefore has to
 * come first. Some records are checked before they replace the stored ones, and the profile also
 * feeds a second, derived entry for the HUD. The store, the contact hook and the date provider are
 * shared by the whole process.
 */
#include "services/preferences/PreferenceManager.h"

#include "platform/Log.h"

namespace ludo {

namespace {

// Only a plain pointer is kept and nothing here deletes it, so whoever installs the store must
// keep it alive for as long as it is set.
PreferenceStore *s_store = nullptr;
std::function<void(const ContactModel &)> s_contactStoredHook;
std::function<QDate()> s_today;

void log(const QString &text) { LUDO_LOG(QStringLiteral("PreferenceManager::") + text); }

// The shared gate for store access. It returns null after logging the operation, and callers then
// drop the write or fall back to their default.
PreferenceStore *storeFor(const char *operation)
{
    if (!s_store)
        log(QStringLiteral("no preference store installed; ") + QLatin1String(operation) + QStringLiteral(" ignored"));
    return s_store;
}

QString getString(const QString &key, const QString &defaultValue = {})
{
    auto *store = storeFor("read");
    return store ? store->getString(key, defaultValue) : defaultValue;
}

void setString(const QString &key, const QString &value)
{
    if (auto *store = storeFor("write"))
        store->setString(key, value);
}

qint32 getInt(const QString &key)
{
    auto *store = storeFor("read");
    return store ? store->getInt(key) : 0;
}

void setInt(const QString &key, qint32 value)
{
    if (auto *store = storeFor("write"))
        store->setInt(key, value);
}

void remove(const QString &key)
{
    if (auto *store = storeFor("remove"))
        store->remove(key);
}

QString text(const QByteArray &utf8) { return QString::fromUtf8(utf8); }

void setStatus(const QString &key, EnableStatus status) { setInt(key, qint32(status)); }
// Only exactly 1 counts as on; the 0 returned without a store reads as off.
bool getStatus(const QString &key) { return getInt(key) == qint32(EnableStatus::ENABLE); }

// A provider, when set, replaces the system date, which lets the notice logic run on a chosen day.
QDate today() { return s_today ? s_today() : QDate::currentDate(); }
// Fixed width with the day first: the fifth of March starts with "0503". These strings are fit for
// comparing for equality, not for sorting.
QString noticeDate(QDate date) { return date.toString(QStringLiteral("ddMMyyyy")); }

bool isBlank(const QString &value) { return value.trimmed().isEmpty(); }

} // namespace

void PreferenceManager::setStore(PreferenceStore *store) { s_store = store; }
PreferenceStore *PreferenceManager::store() { return s_store; }

void PreferenceManager::setContactStoredHook(std::function<void(const ContactModel &)> hook)
{
    s_contactStoredHook = std::move(hook);
}

void PreferenceManager::setTodayProvider(std::function<QDate()> provider) { s_today = std::move(provider); }

// ---- profile ------------------------------------------------------------------------------

void PreferenceManager::SetUserProfile(const QString &profileJson)
{
    // Parsed before anything is written, so a bad record leaves both the profile and the HUD entry
    // as they were.
    const auto profile = json::read<UserProfileModel>(profileJson.toUtf8());
    if (!profile) {
        log(QStringLiteral("SetUserProfile: not a profile record; kept the stored one"));
        return;
    }
    // Stores the text as it was given rather than the parsed model written out again, so fields
    // the model does not know are kept.
    setString(Constant::PK_USER_PROFILE, profileJson);
    // The HUD entry is a copy of six profile fields. GetHudData reads only this copy, so each
    // profile write has to refresh it.
    HudDataModel hud;
    hud.Earnings = profile->Earnings;
    hud.FourPWin = profile->FourPWin;
    hud.GWon = profile->GWon;
    hud.PvtTblWin = profile->PvtTblWin;
    hud.TwoPWin = profile->TwoPWin;
    hud.WinR = profile->WinR;
    setString(Constant::KEY_USER_HUD_DATA, text(json::write(hud)));
}

void PreferenceManager::SetUserProfile(const UserProfileModel &profile)
{
    // Goes through the JSON overload so that the HUD entry is renewed here too.
    SetUserProfile(text(json::write(profile)));
}

std::optional<UserProfileModel> PreferenceManager::GetUserProfile()
{
    return json::read<UserProfileModel>(getString(Constant::PK_USER_PROFILE).toUtf8());
}

void PreferenceManager::UpdateUserProfile(const UserProfileUpdate &changes)
{
    // Read, change, write back: without a readable stored profile there is nothing to merge into,
    // and the changes are dropped.
    auto profile = GetUserProfile();
    if (!profile) {
        log(QStringLiteral("UpdateUserProfile: no stored profile"));
        return;
    }
    // A blank value means "no change", so these fields cannot be emptied through an update.
    const auto takeText = [](QString &field, const QString &value) {
        if (!isBlank(value))
            field = value;
    };
    // Looser than takeText: a single space leaves Name as it was but replaces MobNo.
    const auto takeAnyText = [](QString &field, const QString &value) {
        if (!value.isEmpty())
            field = value;
    };
    takeText(profile->PPic, changes.PPic);
    takeText(profile->UName, changes.UName);
    takeText(profile->UserId, changes.UserId);
    takeText(profile->CountryId, changes.CountryId);
    takeText(profile->Name, changes.Name);
    takeText(profile->StateId, changes.StateId);
    takeText(profile->Earnings, changes.Earnings);
    takeText(profile->GWon, changes.GWon);
    takeText(profile->WinR, changes.WinR);
    takeText(profile->TwoPWin, changes.TwoPWin);
    takeText(profile->FourPWin, changes.FourPWin);
    takeText(profile->PvtTblWin, changes.PvtTblWin);
    takeText(profile->Pin, changes.Pin);
    takeAnyText(profile->MobNo, changes.MobNo);
    takeAnyText(profile->ReferredBy, changes.ReferredBy);
    if (!isBlank(changes.Coins)) {
        bool ok = false;
        // The whole text must be a number: "12.5" is taken, while "1,250" fails and keeps the old
        // amount.
        const double coins = changes.Coins.toDouble(&ok);
        if (ok)
            profile->Coins = coins;
        else
            log(QStringLiteral("UpdateUserProfile: Coins is not a number: ") + changes.Coins);
    }
    if (!isBlank(changes.IsKYC)) {
        // Surrounding spaces and letter case are ignored, so " TRUE " sets the flag; "1" is logged
        // and changes nothing.
        const QString kyc = changes.IsKYC.trimmed();
        if (kyc.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            profile->IsKYC = true;
        else if (kyc.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            profile->IsKYC = false;
        else
            log(QStringLiteral("UpdateUserProfile: IsKYC is not a boolean: ") + changes.IsKYC);
    }
    // An optional, so that an explicit false can be told from a field that was not sent.
    if (changes.IsProfileLock)
        profile->IsProfileLock = *changes.IsProfileLock;
    // Writes the whole profile even if no field changed, and thereby renews the HUD entry.
    SetUserProfile(*profile);
}

void PreferenceManager::ResetUserProfile()
{
    // Credentials and profile go together; the user token stays until ClearSession.
    remove(Constant::PK_USER_CRED);
    remove(Constant::PK_USER_PROFILE);
}

void PreferenceManager::ClearSession()
{
    // Removes what belongs to the signed-in user: credentials, profile, token and gifts. Settings,
    // language and the FCM token stay.
    ResetUserProfile();
    remove(Constant::PK_USER_TOKEN);
    ClearGiftList();
}

HudDataModel PreferenceManager::GetHudData()
{
    // A missing or unreadable entry gives a default model, so callers need no empty case.
    return json::read<HudDataModel>(getString(Constant::KEY_USER_HUD_DATA).toUtf8()).value_or(HudDataModel{});
}

// ---- credentials and tokens ---------------------------------------------------------------

void PreferenceManager::SaveLoginCred(const std::optional<LoginReqModel> &credentials)
{
    // Without credentials the entry is overwritten with the JSON text "null" instead of being
    // removed.
    setString(Constant::PK_USER_CRED, credentials ? text(json::write(*credentials)) : QStringLiteral("null"));
}

std::optional<LoginReqModel> PreferenceManager::GetLoginCred()
{
    return json::read<LoginReqModel>(getString(Constant::PK_USER_CRED).toUtf8());
}

void PreferenceManager::SetUserToken(const QString &token) { setString(Constant::PK_USER_TOKEN, token); }
QString PreferenceManager::GetUserToken() { return getString(Constant::PK_USER_TOKEN); }
void PreferenceManager::SetSignedInUser(const QString &userId, const QString &name, const QString &token)
{
    // Starts from an empty model, so nothing from a previously stored profile carries over; the
    // fields not set here have their defaults.
    UserProfileModel profile;
    profile.UserId = userId;
    profile.UName = name;
    profile.Name = name;
    // An account of the server proved by its token: no guest.
    profile.userType = UserProfileModel::UserType::Registered;
    SetUserProfile(profile);
    SetUserToken(token);
}
void PreferenceManager::SetFcmToken(const QString &token) { setString(Constant::PK_FCM_TOKEN, token); }
QString PreferenceManager::GetFcmToken() { return getString(Constant::PK_FCM_TOKEN); }

// ---- settings -----------------------------------------------------------------------------

void PreferenceManager::SetAudioStatus(EnableStatus status) { setStatus(Constant::PK_ENABLE_AUDIO, status); }
bool PreferenceManager::GetAudioStatus() { return getStatus(Constant::PK_ENABLE_AUDIO); }
void PreferenceManager::SetBackgroundAudioStatus(EnableStatus status)
{
    setStatus(Constant::PK_ENABLE_BG_AUDIO, status);
}
bool PreferenceManager::GetBackgroundAudioStatus() { return getStatus(Constant::PK_ENABLE_BG_AUDIO); }
void PreferenceManager::SetVibrationStatus(EnableStatus status) { setStatus(Constant::PK_ENABLE_VIBRATION, status); }
bool PreferenceManager::GetVibrationStatus() { return getStatus(Constant::PK_ENABLE_VIBRATION); }
void PreferenceManager::SetChatStatus(EnableStatus status) { setStatus(Constant::PK_ENABLE_CHAT, status); }
bool PreferenceManager::GetChatStatus() { return getStatus(Constant::PK_ENABLE_CHAT); }
void PreferenceManager::SetDefaultSetting(EnableStatus status)
{
    setStatus(Constant::PK_INIT_DEFAULT_SETTING, status);
}
bool PreferenceManager::GetDefaultSetting() { return getStatus(Constant::PK_INIT_DEFAULT_SETTING); }

void PreferenceManager::InitDefaultSetting()
{
    // Defaults are written only while the marker is off; later starts must not overwrite what the
    // user has chosen.
    if (GetDefaultSetting())
        return;
    // One write of the file at the first start instead of five.
    const PreferenceStore::Batch batch(s_store);
    SetBackgroundAudioStatus(EnableStatus::ENABLE);
    SetAudioStatus(EnableStatus::ENABLE);
    SetVibrationStatus(EnableStatus::DISABLE);
    SetChatStatus(EnableStatus::ENABLE);
    // The marker belongs to the same batch as the settings it vouches for. Without it the next
    // start would reset them.
    SetDefaultSetting(EnableStatus::ENABLE);
}

// ---- tables and lists ---------------------------------------------------------------------

void PreferenceManager::SetTableInfo(const QString &tableJson) { setString(Constant::PK_GAME_DATA, tableJson); }
void PreferenceManager::SetTableInfo(const TableInfoModel &table) { SetTableInfo(text(json::write(table))); }

std::optional<TableInfoModel> PreferenceManager::GetTableInfo()
{
    return json::read<TableInfoModel>(getString(Constant::PK_GAME_DATA).toUtf8());
}

void PreferenceManager::SetPlayersGameData(const QString &seatsJson)
{
    // Stored without a check and handed back as the same text; parsing is left to the reader.
    setString(Constant::PK_PLAYERS_GAME_DATA, seatsJson);
}

QString PreferenceManager::GetPlayersGameDataJson() { return getString(Constant::PK_PLAYERS_GAME_DATA); }

void PreferenceManager::SetGameRules(const QList<GameRulesModel> &rules)
{
    setString(Constant::PK_GAME_RULES, text(json::writeList(rules)));
}

QList<GameRulesModel> PreferenceManager::GetGameRules()
{
    // No entry, an unreadable one and a stored empty list all give an empty list.
    return json::readList<GameRulesModel>(getString(Constant::PK_GAME_RULES).toUtf8()).value_or(QList<GameRulesModel>{});
}

void PreferenceManager::SetGiftList(const QString &giftsJson) { setString(Constant::PK_GIFT_LIST, giftsJson); }

std::optional<QList<GiftModel>> PreferenceManager::GetGiftList()
{
    // Unlike the rules and banners, this keeps nullopt for an unreadable list, so a caller can
    // tell it from a list without gifts.
    return json::readList<GiftModel>(getString(Constant::PK_GIFT_LIST).toUtf8());
}

void PreferenceManager::ClearGiftList() { remove(Constant::PK_GIFT_LIST); }

void PreferenceManager::SetBannerData(const QString &bannersJson) { setString(Constant::KEY_BANNER_DATA, bannersJson); }

QList<BannerDataModel> PreferenceManager::GetBannerData()
{
    return json::readList<BannerDataModel>(getString(Constant::KEY_BANNER_DATA).toUtf8())
        .value_or(QList<BannerDataModel>{});
}

void PreferenceManager::ClearBannerData() { remove(Constant::KEY_BANNER_DATA); }

void PreferenceManager::SetContactUsData(const QString &contactJson)
{
    const auto contact = json::read<ContactModel>(contactJson.toUtf8());
    if (!contact) {
        log(QStringLiteral("SetContactUsData: not a contact record; kept the stored one"));
        return;
    }
    // Writes the parsed model, not the given text, so fields the model does not know are dropped,
    // unlike in SetUserProfile.
    setString(Constant::KEY_CONTACT_US_DATA, text(json::write(*contact)));
    // Runs after the write, so a hook that calls GetContactUsData reads the new record. A refused
    // record does not reach it.
    if (s_contactStoredHook)
        s_contactStoredHook(*contact);
}

ContactModel PreferenceManager::GetContactUsData()
{
    return json::read<ContactModel>(getString(Constant::KEY_CONTACT_US_DATA).toUtf8()).value_or(ContactModel{});
}

// ---- small values -------------------------------------------------------------------------

void PreferenceManager::SetTournamentId(const QString &id) { setString(Constant::PK_TOURNEY_ID, id); }

std::optional<QString> PreferenceManager::GetTournamentId()
{
    const QString id = getString(Constant::PK_TOURNEY_ID);
    // An empty id counts as none, so for readers storing "" has the same effect as
    // ResetTournamentId.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

void PreferenceManager::ResetTournamentId() { remove(Constant::PK_TOURNEY_ID); }

void PreferenceManager::SetScaleRatio(float ratio)
{
    if (auto *store = storeFor("write"))
        store->setFloat(Constant::PK_SCALE_RATIO, ratio);
}

float PreferenceManager::GetScaleRatio()
{
    auto *store = storeFor("read");
    // The 0 returned without a store looks the same as a stored zero.
    return store ? store->getFloat(Constant::PK_SCALE_RATIO) : 0.0f;
}

void PreferenceManager::SetLocationStatus(qint32 status) { setInt(Constant::PK_LOCATION, status); }
qint32 PreferenceManager::GetLocationStatus() { return getInt(Constant::PK_LOCATION); }

// Despite the name this stores today's date, not a count.
void PreferenceManager::SetNoticeCounter() { setString(KEY_NOTICE_DATE, noticeDate(today())); }

bool PreferenceManager::GetNoticeCounter()
{
    const QString stored = getString(KEY_NOTICE_DATE);
    // True until SetNoticeCounter has run on the current day. Any other date counts, a later one
    // included, so setting the clock back also makes it true.
    return stored.isEmpty() || stored != noticeDate(today());
}

void PreferenceManager::SetDeviceRootStatus(bool rooted)
{
    setString(KEY_DEVICE_ROOT_STATUS, rooted ? QStringLiteral("true") : QStringLiteral("false"));
}

bool PreferenceManager::GetDeviceRootStatus()
{
    // Kept as text and compared exactly: only "true" counts, and a missing entry reads as false.
    return getString(KEY_DEVICE_ROOT_STATUS, QStringLiteral("false")) == QLatin1String("true");
}

// The code is stored unchecked; LocalizationManager compares it with its loaded languages when it
// starts.
void PreferenceManager::SetLanguage(const QString &code) { setString(KEY_LANGUAGE, code); }
QString PreferenceManager::GetLanguage() { return getString(KEY_LANGUAGE); }

void PreferenceManager::DeleteAll()
{
    // This takes the default-settings marker too, so the next InitDefaultSetting writes the
    // defaults again.
    if (auto *store = storeFor("erase"))
        store->clear();
}

} // namespace ludo
