/*
 * Gathers the RPC method names in one class so that callers refer to a constant instead of
 * repeating the text. The class has no state beyond these constants and needs no instance. Being
 * inline statics, they are defined in the header yet exist once in the program, whichever sources
 * include it. They are QString objects, so they can be compared with == or used as map keys, but
 * not as case labels in a switch.
 */
#pragma once

#include <QString>

namespace ludo {

// The RPC names, as the server knows them. "ChatMessage" and "SendEmoji" are the table's broadcast
// methods; "shopplanlist", "getgameinfo" and "updateuserpeer" are known names no operation sends.
class RPC
{
public:
    // The text on the right is what the server matches, so changing it changes the protocol, while
    // renaming the constant affects only this program.
    static inline const QString GET_STATE_LIST = QStringLiteral("getstatelist");
    // The constant and its text can differ in wording: this one sends "getpvttable". Search for
    // both when tracing a call.
    static inline const QString GET_PRIVATE_GAME_INFO = QStringLiteral("getpvttable");
    static inline const QString MOBILE_VERIFICATION = QStringLiteral("mobileverification");
    static inline const QString GAME_RULES = QStringLiteral("gamerules");
    static inline const QString LEADERBOARD_RULES = QStringLiteral("leaderboardrules");
    static inline const QString UPDATE_FCM_TOKEN = QStringLiteral("updatefcmtoken");
    // This name and the next differ only by the ending "new" and are separate methods; the text of
    // one doesn't select the other.
    static inline const QString GET_SHOP_PLAN = QStringLiteral("shopplanlist");
    static inline const QString GET_SHOP_PLAN_NEW = QStringLiteral("shopplanlistnew");
    static inline const QString UPI_TRANS_INFO = QStringLiteral("upitransinfo");
    static inline const QString NOTICE = QStringLiteral("notice");
    static inline const QString CHECK_FOR_UPDATE = QStringLiteral("checkforupdate");
    static inline const QString GET_ONLINE_PLAYERS = QStringLiteral("getonlineplayers");
    static inline const QString GET_CONTACT_US_DATA = QStringLiteral("getcontactusdata");
    // The word order is turned round in the text, "pinchange", as it is for CANCEL_WITHDRAW with
    // "withdrawcancel".
    static inline const QString CHANGE_PIN = QStringLiteral("pinchange");
    // The three leaderboard lists have separate names, so the kind of list is chosen by the method
    // called.
    static inline const QString GET_WIN_LEADERBOARD_LIST = QStringLiteral("getwinleaderboardlist");
    static inline const QString GET_LEADERBOARD_LIST = QStringLiteral("getleaderboardlist");
    static inline const QString GET_LEADERBOARD_LIST_PREVIOUS = QStringLiteral("getleaderboardlistprevious");
    static inline const QString VALIDATE_REFERRAL = QStringLiteral("validatereferral");
    static inline const QString GET_OTP = QStringLiteral("getotp");
    static inline const QString REGISTER_USER = QStringLiteral("registeruser");
    static inline const QString LOGIN_USER = QStringLiteral("loginuser");
    static inline const QString CURRENT_GAME = QStringLiteral("currentgame");
    static inline const QString RETRIEVE_PIN = QStringLiteral("retrievepin");
    // The ending "guid" is part of the name, here and in the coin balance and withdraw amount
    // names; without it the text would be a different method.
    static inline const QString EDIT_PROFILE = QStringLiteral("editprofileguid");
    static inline const QString CLAIM_WELCOME_BONUS = QStringLiteral("claimwelcomebonus");
    static inline const QString GET_USER_COIN_BALANCE = QStringLiteral("getusercoinbalanceguid");
    static inline const QString GET_PROFILE = QStringLiteral("getprofile");
    static inline const QString GET_ONLINE_BETLIST = QStringLiteral("getonlinegamebetlist");
    static inline const QString CREATE_PVT_TABLE = QStringLiteral("createpvttable");
    static inline const QString JOIN_PVT_TABLE = QStringLiteral("joinpvttable");
    static inline const QString GET_HEADLINES = QStringLiteral("getheadlines");
    static inline const QString GET_WITHDRAW_OTP = QStringLiteral("getwithdrawotp");
    static inline const QString WITHDRAW_AMOUNT = QStringLiteral("withdrawamountguid");
    static inline const QString GIFT_LIST = QStringLiteral("giftlist");
    // Easily confused with its neighbours: WITHDRAW_AMOUNT sends "withdrawamountguid", this one
    // "withdrawalrequest" and WITHDRAW_HISTORY "withdrawallist".
    static inline const QString WITHDRAWAL_REQUEST = QStringLiteral("withdrawalrequest");
    static inline const QString WITHDRAW_HISTORY = QStringLiteral("withdrawallist");
    static inline const QString CANCEL_WITHDRAW = QStringLiteral("withdrawcancel");
    static inline const QString GET_KYC_DATA = QStringLiteral("getkycdata");
    static inline const QString GET_GAME_WIN_DETAILS = QStringLiteral("getgamewindetails");
    // The underscore belongs to the text, as in "n_logout"; most names here are written without
    // one.
    static inline const QString BANNER_LIST = QStringLiteral("banner_list");
    static inline const QString LOGOUT = QStringLiteral("n_logout");
    static inline const QString GET_GAME_INFO = QStringLiteral("getgameinfo");
    static inline const QString UPDATE_USER_PEER = QStringLiteral("updateuserpeer");
    // Mixed case matters, because QString comparison is case-sensitive: "chatmessage" would not
    // equal this name.
    static inline const QString CHAT_MESSAGE = QStringLiteral("ChatMessage");
    static inline const QString SEND_EMOJI = QStringLiteral("SendEmoji");
};

} // namespace ludo
