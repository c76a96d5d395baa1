/*
 * Holds the names and texts that several parts of the program must spell alike, together with the
 * flags of the current run. The PK_ strings and some KEY_ strings are the names under which
 * PreferenceManager stores its entries, so changing a value there cuts the program off from what
 * is already stored. The flags are plain writable statics shared by the whole process and return
 * to their initial values through resetRunFlags().
 */
#pragma once

#include <QString>

namespace ludo {

// Stored as 0/1 in the settings entries; nothing else is ever written there.
enum class EnableStatus : qint32 { DISABLE = 0, ENABLE = 1 };

// Application-wide texts and the flags that live for one run only (never persisted).
class Constant
{
public:
    // Run-time session flags.
    static inline bool IsKycOnDeposit = true;
    // The initializers of these flags are repeated in resetRunFlags(); a new flag needs a line in
    // both places, or it keeps its value from one session to the next.
    static inline bool IsLobbyConnectionInitialized = false;
    static inline bool IsFun = true;
    static inline bool IsFromPlaystore = true;
    static inline bool IsNewUserClassic = false;
    static inline bool IsNewUserTurbo = false;
    static inline bool IsNewUserTimer = false;
    static inline bool IsNewUserTournament = false;
    static inline bool IsShowNotice = true;

    // Puts every run-time flag back to its start-of-run value (tests run several sessions in one
    // process).
    static void resetRunFlags();

    // Preference keys.
    static inline const QString PK_USER_PROFILE = QStringLiteral("pk_user_profile");
    // Holds the login request as JSON, or the text "null" when SaveLoginCred is given no
    // credentials.
    static inline const QString PK_USER_CRED = QStringLiteral("pk_user_cred");
    // ClearSession removes this entry; ResetUserProfile alone leaves it.
    static inline const QString PK_USER_TOKEN = QStringLiteral("pk_user_token");
    // Stays in place when ClearSession runs.
    static inline const QString PK_FCM_TOKEN = QStringLiteral("pk_fcm_token");
    // This entry and the next three hold an EnableStatus number, and only 1 reads as on.
    static inline const QString PK_ENABLE_AUDIO = QStringLiteral("pk_enable_audio");
    static inline const QString PK_ENABLE_BG_AUDIO = QStringLiteral("pk_enable_bg_audio");
    static inline const QString PK_ENABLE_VIBRATION = QStringLiteral("pk_enable_vibration");
    static inline const QString PK_ENABLE_CHAT = QStringLiteral("pk_enable_chat");
    // Marks that the default settings were written once. While it is 1, InitDefaultSetting leaves
    // the user's choices alone.
    static inline const QString PK_INIT_DEFAULT_SETTING = QStringLiteral("pk_init_default_setting");
    // Stored as a float, through the store's own float calls.
    static inline const QString PK_SCALE_RATIO = QStringLiteral("pk_scale_ratio");
    // A plain integer, not limited to the two EnableStatus values.
    static inline const QString PK_LOCATION = QStringLiteral("pk_location");
    // Holds the table record that SetTableInfo writes as JSON.
    static inline const QString PK_GAME_DATA = QStringLiteral("pk_game_data");
    static inline const QString PK_PLAYERS_GAME_DATA = QStringLiteral("pk_players_game_data");
    // An empty value under this key reads as no tournament.
    static inline const QString PK_TOURNEY_ID = QStringLiteral("pk_tourney_id");
    // Lacks the pk_ prefix of its neighbours. The string is the name of the stored entry, so
    // making it uniform would lose the rules already stored.
    static inline const QString PK_GAME_RULES = QStringLiteral("gamerules");
    // Belongs to the session: ClearSession removes it.
    static inline const QString PK_GIFT_LIST = QStringLiteral("pk_gift_list");

    // Scenes.
    static inline const QString SCENE_SPLASH = QStringLiteral("_Splash");
    static inline const QString SCENE_LOGIN = QStringLiteral("_Login");
    static inline const QString SCENE_LOBBY = QStringLiteral("_Lobby");
    static inline const QString SCENE_GAME = QStringLiteral("_Game");

    static constexpr float SLIDE_DIALOG_DELAY = 0.2f; // seconds
    static inline const QString PATH_TEMPORARY_CACHE = QStringLiteral("/Resources/Cache/");

    // Form-field and JSON keys of requests.
    static inline const QString USER_ID = QStringLiteral("UserId");
    static inline const QString GUID = QStringLiteral("Guid");
    static inline const QString PAN_NO = QStringLiteral("PanNo");
    static inline const QString PAN_NAME = QStringLiteral("PanName");
    static inline const QString PLAN_ID = QStringLiteral("PlanId");
    static inline const QString APP_VER = QStringLiteral("AppVer");
    static inline const QString PLATFORM = QStringLiteral("Platform");
    static inline const QString WIDTH = QStringLiteral("Width");
    static inline const QString HEIGHT = QStringLiteral("Height");
    static inline const QString APP_PACKAGE = QStringLiteral("AppPackage");
    // A different key from APP_VER: one sends "AppVersion", the other "AppVer", so they cannot
    // stand in for each other.
    static inline const QString APP_VERSION = QStringLiteral("AppVersion");
    static inline const QString INSTALLER = QStringLiteral("Installer");
    static inline const QString DEVICE_MODEL = QStringLiteral("DeviceModel");
    static inline const QString DEVICE_NAME = QStringLiteral("DeviceName");
    static inline const QString OS = QStringLiteral("Os");
    static inline const QString DEVICE_ID = QStringLiteral("DeviceId");
    static inline const QString DEVICE_TOKEN = QStringLiteral("DeviceToken");
    static inline const QString ID = QStringLiteral("Id");
    static inline const QString WIN_TYPE = QStringLiteral("WinType");
    static inline const QString PROFILE_PIC = QStringLiteral("ProfilePic");
    // The key sent is "Time", which the constant's name does not show.
    static inline const QString LEADERBOARD_PERIOD = QStringLiteral("Time");
    static inline const QString REFERRAL_CODE = QStringLiteral("ReferralCode");
    // The key is shortened to "TblId"; take the spelling from the string, not from the constant.
    static inline const QString TABLE_ID = QStringLiteral("TblId");
    static inline const QString VERIFICATION_REQ_TYPE = QStringLiteral("VerificationReqType");
    static inline const QString MOBILE_NO = QStringLiteral("MobileNo");
    static inline const QString OTP = QStringLiteral("Otp");
    static inline const QString LATITUDE = QStringLiteral("Latitude");
    static inline const QString LONGITUDE = QStringLiteral("Longitude");

    // Payload keys (room player properties and stored entries of the same name).
    static inline const QString KEY_CONTACT_US_DATA = QStringLiteral("contact_us_data");
    // Not the stored profile entry, which is PK_USER_PROFILE with the value "pk_user_profile".
    static inline const QString KEY_USER_PHOTON_PROFILE = QStringLiteral("profile");
    // The entry under this name is derived: SetUserProfile rewrites it from the profile it has
    // just stored.
    static inline const QString KEY_USER_HUD_DATA = QStringLiteral("HudData");
    static inline const QString KEY_BANNER_DATA = QStringLiteral("Banner_Data");
    static inline const QString KEY_IS_NEW_JOINER = QStringLiteral("IsNewJoiner");

    // Shared messages.
    static inline const QString MESSAGE_INTERNET_CONNECTION_ERROR = QStringLiteral("Please check internet connection!");
    // A message passed to LocalizationManager::Localize is looked up by its exact English text.
    // Changing even the punctuation here without the same change in the English language file
    // leaves the message untranslated.
    static inline const QString MESSAGE_DISCONNECTED_FROM_SERVER = QStringLiteral("Disconnected from server!");
    static inline const QString MESSAGE_NOT_ENOUGH_BALANCE = QStringLiteral("Insufficient coin to play game!");
    static inline const QString MESSAGE_SELECT_BET_AMOUNT = QStringLiteral("Please select your bet amount!");
    static inline const QString MESSAGE_CONNECTING_TO_SERVER = QStringLiteral("Connecting");
    static inline const QString MESSAGE_LOADING_EXIT_TO_LOBBY = QStringLiteral("Exit To Lobby");
    static inline const QString MESSAGE_LOADING_SCENE = QStringLiteral("Loading");
    static inline const QString MESSAGE_LOADING_DATA = QStringLiteral("Loading Data");
    static inline const QString MESSAGE_SYNCHRONIZING_GAME = QStringLiteral("Synchronizing game data");
    static inline const QString MESSAGE_CONNET_USER_FAILED = QStringLiteral("ConnectUser failed on GameServer!");
};

} // namespace ludo
