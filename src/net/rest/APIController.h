#pragma once

#include "records/CurrentGameDataModel.h"
#include "records/TournamentRecords.h"

#include "records/BaseDataModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ludo {
class Scheduler;
}

namespace ludo::net {

class ServerManager;

// The tournament calls: an encrypted envelope posted to the tournament endpoint through the
// session's RaiseAPI, answered through the session's routing (type API) into ApiResponse. One
// callback slot per call; the latest request of a kind owns it.
//
// An answer without Data gives the list and record callbacks no value.
class APIController : public QObject
{
    Q_OBJECT
public:
    template <class T> using ListAnswer = std::function<void(const std::optional<QList<T>> &)>;
    template <class T> using RecordAnswer = std::function<void(const std::optional<T> &)>;
    using JoinAnswer = std::function<void(const CurrentGameDataModel &)>;
    using Failure = std::function<void()>;

    // server: the session to send through; ServerManager::Instance() when null.
    explicit APIController(ServerManager *server = nullptr, Scheduler *scheduler = nullptr,
                           QObject *parent = nullptr);
    ~APIController() override;

    static APIController *Instance();
    // Publishes the instance; at the first frame the answers of the session are routed here.
    void activate();

    void GetLiveTournamentList(ListAnswer<TournamentLiveDataModel> OnResponse);
    void GetCompletedTournamentList(ListAnswer<TournamentCompletedDataModel> OnResponse);
    void GetTournamentDetails(const QString &TournamentId, bool IsLive,
                              RecordAnswer<TournamentDetailsModel> OnResponse);
    void GetTournamentWinningList(const QString &TournamentId, bool IsLive,
                                  ListAnswer<TournamentWinningsDataModel> OnResponse);
    void GetTournamentLeaderboardList(const QString &TournamentId, bool IsLive,
                                      RecordAnswer<TournamentLeaderboardModel> OnResponse);
    void JoinTournament(const QString &TournamentId, JoinAnswer OnSuccess, Failure OnFailed);

    void ApiResponse(const BaseDataModel &response);

private:
    ServerManager *server() const;
    void request(const QString &method, const QJsonObject &data);
    static QJsonObject userData();
    static QJsonObject detailData(const QString &tournamentId, bool isLive);

    QPointer<ServerManager> m_server;
    Scheduler *m_scheduler = nullptr;

    ListAnswer<TournamentLiveDataModel> m_OnResponseGetLiveTournamentList;
    ListAnswer<TournamentCompletedDataModel> m_OnResponseGetCompletedTournamentList;
    RecordAnswer<TournamentDetailsModel> m_OnResponseGetTournamentDetails;
    ListAnswer<TournamentWinningsDataModel> m_OnResponseGetTournamentWinningList;
    RecordAnswer<TournamentLeaderboardModel> m_OnResponseGetTournamentLeaderboard;
    JoinAnswer m_OnResponseJoinTournament;
    Failure m_OnResponseJoinTournamentFailed;
};

} // namespace ludo::net
