/*
 * Sends the tournament calls through the session and hands each answer to the callback waiting for
 * it. A public call puts its callback in a slot, gathers the user's ids and goes through
 * request(), which raises the loader and passes the call to RaiseAPI. The answer returns through
 * the listener that activate() attaches and ends in ApiResponse, which picks the slot by the
 * method name in the answer. Slots are neither queued nor cleared: if the same call is made twice
 * before the first answer, both answers reach the second callback. No answer arrives here until
 * activate() has run and its listener is attached.
 */
#include "net/rest/APIController.h"

#include "net/rest/ResponseData.h"
#include "records/ApiMethod.h"

#include "net/session/ServerManager.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "services/core/ApplicationManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QJsonDocument>

namespace ludo::net {

namespace {

// Not owned. Set by activate() and cleared by the destructor, so Instance() gives null before the
// first and after the second.
APIController *g_instance = nullptr;

void hideDataLoader()
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->HideDataLoader();
}

// Calling an empty std::function throws std::bad_function_call, so a request made without a
// callback is passed over here.
template <class Slot, class Value> void answer(const Slot &slot, const Value &value)
{
    if (slot)
        slot(value);
}

} // namespace

// A null server stays null and is looked up at each use by server(), so the controller may be
// built before the session. The scheduler is resolved once, here, and kept as a plain pointer.
APIController::APIController(ServerManager *server, Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_server(server), m_scheduler(scheduler ? scheduler : Scheduler::Instance())
{
}

APIController::~APIController()
{
    // Another controller may have taken the place through its own activate(); its entry must stay.
    if (g_instance == this)
        g_instance = nullptr;
    // The listener from activate() holds a bare this, so it has to come off the session before the
    // object is gone.
    if (ServerManager *s = server(); s && s->hasApiListener())
        s->AttachApi(nullptr);
}

APIController *APIController::Instance()
{
    return g_instance;
}

ServerManager *APIController::server() const
{
    // The QPointer turns null when the given session is destroyed, and calls then fall back to the
    // global one. That may be null as well, so callers check the result.
    return m_server ? m_server.data() : ServerManager::Instance();
}

void APIController::activate()
{
    g_instance = this;
    // server() is resolved when this runs, not when activate() is called, so a session created in
    // between is still found.
    const auto attach = [this]() {
        if (ServerManager *s = server())
            s->AttachApi([this](const BaseDataModel &response) { ApiResponse(response); });
    };
    // Without a scheduler there is no later turn to wait for, and the listener is attached at
    // once.
    if (m_scheduler)
        m_scheduler->after(0, attach, this);
    else
        attach();
}

QJsonObject APIController::userData()
{
    // With no stored profile the ids are those of a default record, and the call still goes out.
    const UserProfileModel profile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    return QJsonObject{{Constant::USER_ID, profile.UserId}, {Constant::GUID, profile.Guid}};
}

QJsonObject APIController::detailData(const QString &tournamentId, bool isLive)
{
    QJsonObject data = userData();
    // The flag travels as text, not as a JSON boolean: detailData("7", true) adds IsLive "True"
    // and Tid "7" to the two ids.
    data.insert(QStringLiteral("IsLive"), isLive ? QStringLiteral("True") : QStringLiteral("False"));
    data.insert(QStringLiteral("Tid"), tournamentId);
    return data;
}

void APIController::request(const QString &method, const QJsonObject &data)
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->ShowDataLoader();
    LUDO_LOG(QStringLiteral("Request API :: ") + method + QStringLiteral(" || Data :: ") +
             QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    ServerManager *s = server();
    if (!s) {
        LUDO_LOG(QStringLiteral("Request API :: ") + method + QStringLiteral(" not sent: no server session"));
        // A call that was not sent gets no answer, so ApiResponse cannot take the loader down; it
        // is done here.
        hideDataLoader();
        return;
    }
    s->RaiseAPI(method, data, QString(), 0);
}

void APIController::GetLiveTournamentList(ListAnswer<TournamentLiveDataModel> OnResponse)
{
    // The slot is filled before sending, so even an answer that comes at once finds its callback.
    // The other calls keep the same order.
    m_OnResponseGetLiveTournamentList = std::move(OnResponse);
    request(ApiMethod::GET_LIVE_TOURNAMENT_LIST, userData());
}

void APIController::GetCompletedTournamentList(ListAnswer<TournamentCompletedDataModel> OnResponse)
{
    m_OnResponseGetCompletedTournamentList = std::move(OnResponse);
    request(ApiMethod::GET_COMPLETED_TOURNAMENT_LIST, userData());
}

void APIController::GetTournamentDetails(const QString &TournamentId, bool IsLive,
                                         RecordAnswer<TournamentDetailsModel> OnResponse)
{
    m_OnResponseGetTournamentDetails = std::move(OnResponse);
    request(ApiMethod::GET_TOURNAMENT_DETAILS, detailData(TournamentId, IsLive));
}

void APIController::GetTournamentWinningList(const QString &TournamentId, bool IsLive,
                                             ListAnswer<TournamentWinningsDataModel> OnResponse)
{
    m_OnResponseGetTournamentWinningList = std::move(OnResponse);
    request(ApiMethod::GET_TOURNAMENT_WINNING_LIST, detailData(TournamentId, IsLive));
}

void APIController::GetTournamentLeaderboardList(const QString &TournamentId, bool IsLive,
                                                 RecordAnswer<TournamentLeaderboardModel> OnResponse)
{
    m_OnResponseGetTournamentLeaderboard = std::move(OnResponse);
    request(ApiMethod::GET_TOURNAMENT_LEADERBOARD_LIST, detailData(TournamentId, IsLive));
}

void APIController::JoinTournament(const QString &TournamentId, JoinAnswer OnSuccess, Failure OnFailed)
{
    // Both slots are replaced together, so success and failure belong to the same request.
    m_OnResponseJoinTournament = std::move(OnSuccess);
    m_OnResponseJoinTournamentFailed = std::move(OnFailed);
    QJsonObject data = userData();
    data.insert(QStringLiteral("Tid"), TournamentId);
    request(ApiMethod::JOIN_TOURNAMENT, data);
}

void APIController::ApiResponse(const BaseDataModel &response)
{
    LUDO_LOG(QStringLiteral("API RESPONSE-->") + response.Method + QStringLiteral("--->\n") +
             ResponseData::text(response.Data));
    // Without a method name no slot can be chosen; the message is shown in a dialog and no
    // callback runs.
    if (response.Method.isEmpty()) {
        hideDataLoader();
        if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
            dialogs->ShowInfoDialog(QStringLiteral("Alert"), response.Message, QStringLiteral("Ok"), {});
        return;
    }
    // Makes the match independent of the case used in the answer, provided the ApiMethod names are
    // lower case themselves.
    const QString method = response.Method.toLower();
    if (method == ApiMethod::JOIN_TOURNAMENT) {
        hideDataLoader();
        const std::optional<CurrentGameDataModel> game =
            ResponseData::record<CurrentGameDataModel>(response.Data);
        // Success needs both the status and a readable game: a true Status with null Data takes
        // the failure path.
        if (response.Status && game) {
            answer(m_OnResponseJoinTournament, *game);
            return;
        }
        if (m_OnResponseJoinTournamentFailed)
            m_OnResponseJoinTournamentFailed();
        if (ApplicationManager *application = ApplicationManager::Instance())
            application->ShowToast(response.Message, true);
        return;
    }
    // These branches do not look at Status. The callback sees only the data: null Data arrives as
    // nullopt, an empty array as an empty list.
    if (method == ApiMethod::GET_LIVE_TOURNAMENT_LIST) {
        hideDataLoader();
        answer(m_OnResponseGetLiveTournamentList, ResponseData::list<TournamentLiveDataModel>(response.Data));
    } else if (method == ApiMethod::GET_COMPLETED_TOURNAMENT_LIST) {
        hideDataLoader();
        answer(m_OnResponseGetCompletedTournamentList,
               ResponseData::list<TournamentCompletedDataModel>(response.Data));
    } else if (method == ApiMethod::GET_TOURNAMENT_WINNING_LIST) {
        hideDataLoader();
        answer(m_OnResponseGetTournamentWinningList,
               ResponseData::list<TournamentWinningsDataModel>(response.Data));
    } else if (method == ApiMethod::GET_TOURNAMENT_DETAILS) {
        hideDataLoader();
        answer(m_OnResponseGetTournamentDetails, ResponseData::record<TournamentDetailsModel>(response.Data));
    } else if (method == ApiMethod::GET_TOURNAMENT_LEADERBOARD_LIST) {
        hideDataLoader();
        answer(m_OnResponseGetTournamentLeaderboard,
               ResponseData::record<TournamentLeaderboardModel>(response.Data));
    }
}

} // namespace ludo::net
