#pragma once

#include "game/session/FairDiceCheck.h"

#include "game/table/LGameController.h"
#include "records/BaseDataModel.h"
#include "records/BroadcastDataModel.h"
#include "records/EventRecords.h"
#include "records/EventVocabulary.h"
#include "records/LGameRecords.h"
#include "records/RoomInfo.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace ludo {

namespace net {
class ServerManager;
} // namespace net

// The online table's event endpoint. It sends one table event per thing the client may raise
// (through ServerManager::RaiseEvent, to the active room), and decodes every event and broadcast of
// its room: what changes the board goes to the game table, what the side panels show is emitted as a
// typed signal carrying the record. Only events and broadcasts of ActiveRoom are taken.
//
// Main thread only; it exists while the online game table does.
class LEventController : public QObject
{
    Q_OBJECT
public:
    LEventController(net::ServerManager *server, LGameController *table, const QString &userId,
                     QObject *parent = nullptr);
    ~LEventController() override;

    // The live controller, set on activation.
    static LEventController *Instance();
    // Installs this controller as the session's table-event and broadcast listener, and the reverse.
    void activate();
    void deactivate();

    // The room whose events are accepted; empty until the table has joined one.
    const RoomInfo &ActiveRoom() const { return m_activeRoom; }
    void SetActiveRoom(const RoomInfo &room);
    QString userId() const { return m_userId; }
    // Set on every return to the foreground and cleared by a join and by the next points: points
    // that arrive right after a return are shown without their effects.
    void SetAppFromBackground(bool on) { m_fromBackground = on; }
    bool IsAppFromBackground() const { return m_fromBackground; }
    LGameController *table() const { return m_table; }

    // --- sending: each builds the event's map of texts, logs it and raises it ---
    void InitGame();
    void OnDiceRoll(int diceNumber);
    void OnPawnClick(int pawnId, int diceNumber);
    void PurchasesEvenOdd(int eoCost);
    void SetEvenOdd(NumberChoice choice);
    void SetAutoDiceRoll(bool on);
    void GameLeaveRequest();
    void OnClickReadyButton(bool isReady);
    // ON_APPLICATION_FOCUS, with the loader shown until the server's answer hides it.
    void OnApplicationForground();
    void SendMessage(const ChatModel &chat);
    void SendEmoji(const EmojiDataModel &emoji);

    // --- the side panels' taps ---
    // A chat line as typed; blank lines are not sent.
    Q_INVOKABLE void sendChat(const QString &text);
    // An emoji thrown at the seat at toPosition (its player toUserId).
    Q_INVOKABLE void sendEmoji(const QString &toUserId, int toPosition, int emojiType);
    // The purchase at the table's price (EvenOddCost).
    Q_INVOKABLE void purchaseEvenOdd();
    Q_INVOKABLE void setReady(bool isReady);
    Q_INVOKABLE void setAutoDiceRoll(bool on);
    Q_INVOKABLE void leave();

    // --- receiving ---
    void EventResponse(const BaseDataModel &envelope);
    void OnBroadcastResponse(const BroadcastDataModel &broadcast);

Q_SIGNALS:
    // Side-panel records, decoded.
    // A "Flash" message is one to toast; the other kinds are for logs.
    void flashMessageReceived(const ludo::MsgModel &message);
    void privateGameInfoReceived(const ludo::PrivateGameDataModel &info);
    void playersDataReceived(const QList<ludo::LPlayerData> &players); // after the table has seated them
    void readyButtonsReceived(const QList<ludo::ReadyDataModel> &list);
    void readyStatusReceived(const ludo::ReadyDataModel &status); // after the seat's marker is set
    void turboTurnReceived(const ludo::TurboTurnDataModel &turn);  // after the table has given it
    void handIdReceived(const ludo::HandIdDataModel &handId);
    void evenOddPurchased(const ludo::EvenOddDataModel &data);
    void evenOddCountReceived(const ludo::EvenOddDataModel &data);
    void gameTimeReceived(const ludo::GameTimerModel &time);
    void moveLeftReceived(const ludo::MoveLeftDataModel &moves);
    void numberListReceived(const ludo::DiceNumbersDataModel &numbers);
    void turboSkippedNumbersReceived(const QList<int> &indices);
    // withEffect: the "+n"/"-n" effects play (not for points that redraw the table after a return
    // from the background).
    void pointsReceived(const QList<ludo::PlayerPointsDataModel> &points, bool withEffect);
    void gameOverReceived();
    // The check of the server's dice at the game's end (state None: the server did not commit).
    void fairDiceChecked(const ludo::FairDiceCheck::Result &result);
    void tournamentHighScoreReceived(const ludo::TournyTopPlayerInfo &info);
    void tournamentGameEndReceived(const ludo::TournyGameEndData &data);
    // Chat and emoji of the room (the chat panel shows those of seated players); the message is
    // plain text, to be shown as such.
    void chatReceived(const ludo::ChatModel &chat);
    void emojiReceived(const ludo::EmojiDataModel &emoji);
    // The server answered ON_APPLICATION_FOCUS (the loader is hidden).
    void focusAnswered();
    // Every event raised, for logs and tests: the code and the map sent.
    void eventRaised(ludo::LEventCode code, const QJsonObject &data);

private:
    void raise(LEventCode code, QJsonObject data);
    void dispatch(LEventCode code, const QJsonValue &data);

    QPointer<net::ServerManager> m_server; // the session outlives the table, but not a shutdown
    QPointer<LGameController> m_table;
    QString m_userId;
    RoomInfo m_activeRoom;
    bool m_active = false;
    bool m_fromBackground = false;
    FairDiceCheck m_fair;
};

} // namespace ludo
