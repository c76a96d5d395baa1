#pragma once

#include "referee/LobbyCatalog.h"
#include "records/LobbyRecords.h"
#include "referee/Referee.h"

#include "hub/EventHub.h"
#include "hub/http/HttpRouter.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <unordered_map>

namespace ludo::server {

class FairStore;
class ResultStore;

class RoomIndex;
class RpcDispatcher;

// The online tables on the hub: which joins are allowed and where they lead (the configured
// lobbies only, server-side join-or-create, private codes), one referee per room, table events
// routed to it in the proved user's name, its answers to the members' connections, chat and emoji
// checked and cleaned, and waiting players who are gone too long stood up.
class TableRooms : public QObject
{
    Q_OBJECT
public:
    using ProfileLookup = std::function<Referee::Profile(const QString &userId)>;

    static constexpr int MaxEventBytes = 4 * 1024;
    static constexpr int CodeTriesPerMinute = 10;
    static constexpr double CodeLifetime = 300; // an unused private code expires
    // The key of the send time in a table event's envelope with [lobby] StampEvents.
    static constexpr const char *StampKey = "SentAtUs";

    TableRooms(EventHub &hub, Scheduler &scheduler, LobbyCatalog catalog, TableBank *bank, ProfileLookup profileOf,
               QObject *parent = nullptr);
    ~TableRooms() override;

    // createpvttable: a code for a private table of the caller's; getonlinegamebetlist.
    void registerWith(RpcDispatcher &dispatcher);
    // The entry levels of a lobby key ("ONLINE_CLASSIC_2", "PRIVATE_QUICK_4") for the user,
    // cheapest first: the players at each level now and whether it is locked for the user. Empty
    // for a key that names no levels. Both getonlinegamebetlist and api/bet-list answer it.
    QList<OnlineGameBetResModel> betList(const QString &userId, const QString &lobbyKey) const;
    // Whether an online level is locked for the user (too few finished games).
    bool isLocked(const QString &userId, const TableConfig &level) const;
    // currentgame answers from the tables: a seat in a game not yet over.
    void attach(RoomIndex &index);

    // A tournament's solo table, promised to one user: the room is made, under the id answered
    // here, when that user joins it by ids (JoinRoom 3), which only that user may do. The promise
    // lasts until then or until dropTournamentRoom.
    struct TournamentRoom
    {
        QString roomId;
        QString roomName;
        QString lobbyName;
        QString lobbyId;
    };
    TournamentRoom reserveTournamentRoom(const QString &userId, const TableConfig &config);
    // The user's promised room that nobody joined yet, for the tournament; empty when none.
    QString reservedRoomOf(const QString &userId, const QString &tournamentId) const;
    std::optional<TournamentRoom> reservation(const QString &roomId) const;
    // Withdraws a promise nobody took up; false when it was joined (or never made).
    bool dropTournamentRoom(const QString &roomId);
    // The board every tournament table reports to, those already playing too (null: none).
    void setTournamentBoard(TournamentBoard *board);
    // The leader changed: each live table of that tournament tells its player.
    void tournamentLeaderChanged(const QString &tournamentId, const TournyTopPlayerInfo &leader);
    // Whether the user sits at a game that is not over.
    bool isPlaying(const QString &userId) const;

    Referee *referee(const QString &roomId) const;
    int tableCount() const { return int(m_tables.size()); }
    const LobbyCatalog &catalog() const { return m_catalog; }
    // The dice record of a game that is over (the commitment, the seeds, every number), by hand id;
    // nothing for a game still running or one never played here. With a store every finished game
    // is kept there for good (and found after a restart), and only there: a record holds every
    // draw of its game, a few hundred kB in memory for a long one. Without a store, or when
    // storing fails, the latest games are kept in memory.
    std::optional<QJsonObject> fairRecord(const QString &handId) const;
    static constexpr int KeptFairRecords = 10000;
    int fairRecordsInMemory() const { return int(m_fair.size()); }
    void setFairStore(FairStore *store) { m_fairStore = store; }
    // With a store, each human player's result of every finished table is kept there (the
    // statistics and win boards read them); tournament games are not.
    void setResultStore(ResultStore *store) { m_resultStore = store; }
    // GET /fair/<HandId>: the record as JSON, 404 while the game runs or for an unknown hand.
    void installFair(http::HttpRouter &router);

private:
    struct RoomOutput final : TableOutput
    {
        TableRooms *rooms = nullptr;
        QString roomId;
        void send(const QString &userId, LEventCode code, const QJsonValue &payload) override
        {
            rooms->deliver(roomId, userId, code, payload);
        }
    };
    struct Table
    {
        RoomOutput output;
        std::unique_ptr<Referee> referee;
        QString code; // private tables
    };
    struct PrivateCode
    {
        QString owner;
        qint64 betPaise = 0;
        int players = 2;
        bool used = false;
        Scheduler::Handle expiry = 0;
    };
    struct Reservation
    {
        QString userId;
        TableConfig config;
        QString roomName;
    };
    struct Bucket
    {
        double tokens = -1;
        double last = 0;
        bool take(double now, double rate, double burst);
    };

    std::optional<QString> gate(const QString &userId, RoomDirectory::JoinRequest &request);
    std::optional<QString> gateOnline(const QString &userId, RoomDirectory::JoinRequest &request, const TableInfoModel *info);
    std::optional<QString> gatePrivate(const QString &userId, RoomDirectory::JoinRequest &request, const TableInfoModel *info);
    std::optional<QString> gateByCode(const QString &userId, RoomDirectory::JoinRequest &request);
    void memberJoined(const QString &roomId, const QString &userId, bool returned);
    void memberAway(const QString &roomId, const QString &userId);
    void memberLeft(const QString &roomId, const QString &userId);
    void roomRemoved(const QString &roomId);
    void roomJoined(const QString &connectionId, const QString &userId, const QString &roomId, bool rejoin);
    void event(const EnvelopeContext &context, const BaseDataModel &envelope);
    std::optional<QJsonObject> broadcast(const QString &userId, const QString &roomId, const QString &method,
                                         const QJsonObject &data, const QJsonObject &relayed);
    void deliver(const QString &roomId, const QString &userId, LEventCode code, const QJsonValue &payload);
    void tableClosed(const QString &roomId);
    Table *tableOf(const QString &roomId) const;
    QString seatedRoomOf(const QString &userId) const;
    QString newCode();

    EventHub &m_hub;
    RoomDirectory &m_rooms;
    Scheduler &m_scheduler;
    LobbyCatalog m_catalog;
    TableBank *m_bank;
    ProfileLookup m_profileOf;
    SystemDice m_dice;
    std::unordered_map<QString, std::unique_ptr<Table>> m_tables; // by room id
    QHash<QString, TableConfig> m_pending;                        // user id -> the table it is about to create
    QHash<QString, PinColor> m_pinColor;                          // user id -> colour of its latest join
    QHash<QString, PrivateCode> m_codes;                          // code -> its record
    QHash<QString, QList<double>> m_codeTries;                    // user id -> times of recent code uses
    QHash<QString, Bucket> m_chat;                                // user id -> chat and emoji
    QHash<QString, Scheduler::Handle> m_away;                     // user id -> its stand-up
    FairStore *m_fairStore = nullptr;
    TournamentBoard *m_tournamentBoard = nullptr;
    QHash<QString, Reservation> m_reservations; // room id -> the tournament table promised there
    ResultStore *m_resultStore = nullptr;
    void keepResults(const Referee &referee);
    QHash<QString, QJsonObject> m_fair;                           // hand id -> its dice record, once over
    QList<QString> m_fairOrder;                                   // the hand ids of m_fair, oldest first
};

} // namespace ludo::server
