#pragma once

#include "records/BannerDataModel.h"
#include "records/ContactModel.h"
#include "records/GameRulesModel.h"
#include "records/GiftModel.h"
#include "records/HudDataModel.h"
#include "records/LoginReqModel.h"
#include "records/UserProfileModel.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceStore.h"

#include "platform/json/Json.h"
#include "records/TableInfoModel.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ludo {

// The fields UpdateUserProfile may change. A field left null is not touched; so is a text field
// that is empty or only white space, except MobNo and ReferredBy, which are taken whenever they
// are neither null nor empty. Coins and IsKYC are texts as the server reports them. Meant for
// designated initialisers: UpdateUserProfile({.Pin = pin}).
struct UserProfileUpdate
{
    QString PPic{};
    QString UName{};
    QString UserId{};
    QString CountryId{};
    QString Name{};
    QString StateId{};
    QString Earnings{};
    QString Coins{};
    QString GWon{};
    QString WinR{};
    QString TwoPWin{};
    QString FourPWin{};
    QString PvtTblWin{};
    QString IsKYC{};
    QString Pin{};
    QString MobNo{};
    QString ReferredBy{};
    std::optional<bool> IsProfileLock{};
};

// Everything the client keeps between runs, behind one set of static operations. Nothing is
// cached here: every read goes to the installed store. The composition root installs the store
// before the first screen; without one, reads give their defaults and writes are dropped.
class PreferenceManager
{
public:
    static void setStore(PreferenceStore *store);
    static PreferenceStore *store();
    // Run after the contact data has been stored; the server session uses it to move its
    // tournament calls to the tournament endpoint.
    static void setContactStoredHook(std::function<void(const ContactModel &)> hook);
    // Today's local date for the notice badge; the system clock unless a test replaces it.
    static void setTodayProvider(std::function<QDate()> today);

    // Profile.
    static void SetUserProfile(const QString &json);
    static void SetUserProfile(const UserProfileModel &profile);
    static std::optional<UserProfileModel> GetUserProfile();
    static void UpdateUserProfile(const UserProfileUpdate &changes);
    static void ResetUserProfile();
    // Ends the stored session: credentials, profile, token and gift list. Settings stay.
    static void ClearSession();
    static HudDataModel GetHudData();

    // Credentials; nullopt stores an absent record, which reads back as none.
    static void SaveLoginCred(const std::optional<LoginReqModel> &credentials);
    static std::optional<LoginReqModel> GetLoginCred();

    // Tokens.
    static void SetUserToken(const QString &token);
    static QString GetUserToken();
    // Stores a user the server made (id, display name, token) as the signed-in one: the profile
    // with its names, and the token.
    static void SetSignedInUser(const QString &userId, const QString &name, const QString &token);
    static void SetFcmToken(const QString &token);
    static QString GetFcmToken();

    // Settings; the getters are true only for a stored ENABLE.
    static void SetAudioStatus(EnableStatus status);
    static bool GetAudioStatus();
    static void SetBackgroundAudioStatus(EnableStatus status);
    static bool GetBackgroundAudioStatus();
    static void SetVibrationStatus(EnableStatus status);
    static bool GetVibrationStatus();
    static void SetChatStatus(EnableStatus status);
    static bool GetChatStatus();
    static void SetDefaultSetting(EnableStatus status);
    static bool GetDefaultSetting();
    // Applies the first-start settings once; later runs keep whatever the user chose.
    static void InitDefaultSetting();

    // The table the game table opens next.
    static void SetTableInfo(const QString &json);
    static void SetTableInfo(const TableInfoModel &table);
    static std::optional<TableInfoModel> GetTableInfo();

    // The seats of a local game. The seat record belongs to the engine, so the list is handed
    // over as JSON text and decoded by the caller's record type:
    // GetPlayersGameData<LPlayerData>(). nullopt when nothing (or no list) is stored.
    static void SetPlayersGameData(const QString &json);
    static QString GetPlayersGameDataJson();
    template <class Seat> static std::optional<QList<Seat>> GetPlayersGameData()
    {
        return json::readList<Seat>(GetPlayersGameDataJson().toUtf8());
    }

    static void SetGameRules(const QList<GameRulesModel> &rules);
    static QList<GameRulesModel> GetGameRules();
    static void SetGiftList(const QString &json);
    static std::optional<QList<GiftModel>> GetGiftList();
    static void ClearGiftList();
    static void SetBannerData(const QString &json);
    static QList<BannerDataModel> GetBannerData();
    static void ClearBannerData();
    static void SetContactUsData(const QString &json);
    static ContactModel GetContactUsData();

    // Small values.
    static void SetTournamentId(const QString &id);
    static std::optional<QString> GetTournamentId();
    static void ResetTournamentId();
    static void SetScaleRatio(float ratio);
    static float GetScaleRatio();
    static void SetLocationStatus(qint32 status);
    static qint32 GetLocationStatus();
    // Marks the notice list as seen today.
    static void SetNoticeCounter();
    // True when the notice list has not been opened today.
    static bool GetNoticeCounter();
    static void SetDeviceRootStatus(bool rooted);
    static bool GetDeviceRootStatus();
    // The code of the language the screens are shown in ("en", "hi"); empty when never chosen.
    static void SetLanguage(const QString &code);
    static QString GetLanguage();

    // Erases every stored entry: the failed sign-in and registration paths start over from a
    // fresh installation's state.
    static void DeleteAll();

    // Keys of the entries that have no Constant of their own.
    static inline const QString KEY_NOTICE_DATE = QStringLiteral("C_NOTICE_DATE");
    static inline const QString KEY_DEVICE_ROOT_STATUS = QStringLiteral("DEVICE_ROOT_STATUS");
    static inline const QString KEY_LANGUAGE = QStringLiteral("pk_language");
};

} // namespace ludo
