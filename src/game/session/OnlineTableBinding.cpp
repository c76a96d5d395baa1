/*
 * Wires the session's signals to the panels and the panels' taps back to the session, once, in the
 * constructor; from then on control runs through the connected handlers. Records come from the
 * event controller and board steps from the table, and both end in calls on the panels; taps end
 * in an event, a stored setting or a call on the table. Handlers that need the table's present
 * state read it through a guarded pointer when the signal arrives. open() comes after the wiring
 * and shows the searching panel before it starts the session.
 */
#include "game/session/OnlineTableBinding.h"

#include "game/online/ChatPanelController.h"
#include "game/online/EvenOddController.h"
#include "game/online/GameClockController.h"
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/online/ScoreBoardController.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TournamentPanelController.h"
#include "game/online/TournyWinDialogController.h"
#include "game/online/TurboNumberPanelController.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "rules/Rules.h"
#include "services/audio/AudioManager.h"
#include "services/feedback/ToastController.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo {

namespace {

EnableStatus statusOf(bool on) { return on ? EnableStatus::ENABLE : EnableStatus::DISABLE; }

} // namespace

OnlineTableBinding::OnlineTableBinding(OnlineTableSession *session, OnlineTablePanels *panels, ToastController *toast,
                                       QObject *parent)
    : QObject(parent),
      m_session(session),
      m_events(session ? session->events() : nullptr),
      m_table(session ? session->table() : nullptr),
      m_panels(panels),
      m_toast(toast)
{
    // With the session, its controllers or the panels missing, nothing is wired, so the connect
    // functions below can use these pointers unchecked while they run.
    if (!m_events || !m_table || !m_panels)
        return;
    // Starting values go in before any signal is connected, so nothing a panel emits while taking
    // them reaches the handlers below, such as those that store a chosen setting.
    m_panels->setLocalUserId(m_events->userId());
    m_panels->chat()->setChatEnabled(PreferenceManager::GetChatStatus());
    m_panels->searching()->setSoundOn(PreferenceManager::GetAudioStatus());
    connectRecords();
    connectTable();
    connectTaps();
    connectSounds();
}

bool OnlineTableBinding::open(const TableInfoModel &table)
{
    if (!m_session)
        return false;
    // A private table does not open this panel, whatever its IsSearchingEnable says: the type must
    // be ONLINE as well.
    const bool searching = m_panels && table.gameType == GameType::ONLINE && table.IsSearchingEnable;
    if (searching)
        m_panels->searching()->open(table);
    // The panel is already open when the session starts, so records that arrive during the call
    // find it ready; a refusal hides it again.
    if (m_session->open(table))
        return true;
    if (searching)
        m_panels->searching()->hide();
    return false;
}

void OnlineTableBinding::connectRecords()
{
    // Lambdas that hold the raw panels pointer use this binding as context and are dropped with
    // it, so the panels must live at least as long as the binding. Links made straight to a
    // panel's method last until the sender or that panel is destroyed.
    LEventController *events = m_events;
    OnlineTablePanels *p = m_panels;
    connect(events, &LEventController::flashMessageReceived, this, [this](const MsgModel &message) {
        if (message.MsgType == QLatin1String("Flash"))
            showToast(message.Msg);
    });
    // The countdown of a private room is its waiting dialog's; an open table's is the matchmaking
    // panel's.
    connect(events, &LEventController::privateGameInfoReceived, this, [this, p](const PrivateGameDataModel &info) {
        // The type is read as each record arrives; once the table is gone, the searching panel
        // takes it.
        if (m_table && m_table->gameType() == GameType::PRIVATE)
            p->privateWaiting()->applyPrivateGameInfo(info);
        else
            p->searching()->applyPrivateGameInfo(info);
    });
    connect(events, &LEventController::playersDataReceived, this, [events, p](const QList<LPlayerData> &players) {
        p->searching()->applyPlayers(players);
        p->chat()->applyPlayers(players);
        p->scores()->applyPlayers(players);
        for (const LPlayerData &player : players) {
            // A purchase is checked against the balance the server last gave the local player.
            if (player.UserId == events->userId())
                p->evenOdd()->setCoins(player.Coins);
            p->evenOdd()->applyPlayer(player);
        }
    });
    connect(events, &LEventController::readyButtonsReceived, this, [p](const QList<ReadyDataModel> &list) {
        p->privateWaiting()->applyReadyButtons(list);
        p->readyButton()->applyReadyButtons(list);
    });
    connect(events, &LEventController::readyStatusReceived, p->readyButton(), &ReadyButtonController::applyReadyStatus);
    // Hand ids are passed on with the table's settings of that moment; without a table they are
    // dropped.
    connect(events, &LEventController::handIdReceived, this, [this, p](const HandIdDataModel &hand) {
        if (m_table)
            p->autoRoll()->applyHandId(m_table->tableInfo(), hand);
    });
    // Purchase and count arrive as the same record type; the flag tells the panel which one it is,
    // true for a purchase.
    connect(events, &LEventController::evenOddPurchased, this,
            [p](const EvenOddDataModel &data) { p->evenOdd()->applyEvenOdd(data, true); });
    connect(events, &LEventController::evenOddCountReceived, this,
            [p](const EvenOddDataModel &data) { p->evenOdd()->applyEvenOdd(data, false); });
    connect(events, &LEventController::gameTimeReceived, p->clock(), &GameClockController::applyGameTime);
    connect(events, &LEventController::gameOverReceived, p->clock(), &GameClockController::stop);
    connect(events, &LEventController::numberListReceived, p->turbo(), &TurboNumberPanelController::applyNumberList);
    connect(events, &LEventController::turboTurnReceived, p->turbo(), &TurboNumberPanelController::applyTurboTurn);
    connect(events, &LEventController::moveLeftReceived, p->turbo(), &TurboNumberPanelController::applyMoveLeft);
    connect(events, &LEventController::turboSkippedNumbersReceived, p->turbo(),
            &TurboNumberPanelController::applySkippedNumbers);
    connect(events, &LEventController::pointsReceived, this,
            [p](const QList<PlayerPointsDataModel> &points, bool withEffect) {
                // The flag is set anew before each list is applied: points that redraw the table
                // after a return come with withEffect false, which sets it to true, and the next
                // ordinary points set it back to false.
                p->scores()->setReturnedFromBackground(!withEffect);
                p->scores()->applyPoints(points);
                p->tournament()->applyPoints(points);
            });
    connect(events, &LEventController::tournamentGameEndReceived, p->tournamentEnd(), &TournyWinDialogController::InitDialog);
    connect(events, &LEventController::moveLeftReceived, p->tournament(), &TournamentPanelController::applyMoveLeft);
    connect(events, &LEventController::tournamentHighScoreReceived, p->tournament(),
            &TournamentPanelController::applyHighScore);
    connect(events, &LEventController::chatReceived, p->chat(), &ChatPanelController::applyChat);
    connect(events, &LEventController::emojiReceived, p->chat(), &ChatPanelController::applyEmoji);
    if (m_session)
        connect(m_session, &OnlineTableSession::rejoined, p->searching(), &SearchingPanelController::resumeFromBackground);
}

void OnlineTableBinding::connectTable()
{
    LGameController *table = m_table;
    OnlineTablePanels *p = m_panels;
    connect(table, &LGameController::tableInfoChanged, this, [this] {
        if (m_table)
            applyTable(m_table->tableInfo());
    });
    connect(table, &LGameController::onlineGameStarted, this, [this, p] {
        p->searching()->applyGameStart();
        p->privateWaiting()->applyGameStart();
        p->readyButton()->hide();
        // Tournament tables have no chat.
        p->chat()->setAvailable(m_table && m_table->gameMode() != GameMode::TOURNAMENT);
    });
    connect(table, &LGameController::playerStoodUp, this, [p](const PlayerInfoModel &data) {
        p->searching()->applyStandUp(data);
        p->chat()->applyStandUp(data);
        p->scores()->applyStandUp(data);
    });
    connect(table, &LGameController::evenOddChoiceLocked, p->evenOdd(), &EvenOddController::lockToggles);
    // pos is the seat that moved, position is where the move ended. Only the local player's move
    // spends the current turbo number, while reaching rules::TotalPosition plays the badge for
    // whichever seat got there.
    connect(table, &LGameController::moveDone, this, [this, p](int pos, int, int position) {
        if (isMine(pos))
            p->turbo()->markCurrentSpent();
        if (position == rules::TotalPosition)
            p->scores()->playWinBoxBadge(pos);
    });
    // The signal covers only later changes, so the settings the table already has are applied once
    // here.
    applyTable(table->tableInfo());
}

void OnlineTableBinding::connectTaps()
{
    LEventController *events = m_events;
    OnlineTablePanels *p = m_panels;
    connect(p->chat(), &ChatPanelController::sendChatRequested, events, &LEventController::sendChat);
    // The sender is the session's own user, whatever the panel wrote.
    connect(p->chat(), &ChatPanelController::sendEmojiRequested, events, [events](const EmojiDataModel &emoji) {
        events->sendEmoji(emoji.ToUserId, emoji.ToUserPosition, int(emoji.emojiType));
    });
    connect(p->chat(), &ChatPanelController::chatSettingChosen, this,
            [](bool enabled) { PreferenceManager::SetChatStatus(statusOf(enabled)); });
    connect(p->searching(), &SearchingPanelController::soundSettingChosen, this,
            [](bool on) { PreferenceManager::SetAudioStatus(statusOf(on)); });
    connect(p->evenOdd(), &EvenOddController::purchaseRequested, events, &LEventController::purchaseEvenOdd);
    connect(p->evenOdd(), &EvenOddController::evenOddChosen, events, &LEventController::SetEvenOdd);
    connect(p->evenOdd(), &EvenOddController::toastRequested, this, &OnlineTableBinding::showToast);
    connect(p->readyButton(), &ReadyButtonController::readyRequested, events, &LEventController::setReady);
    connect(p->autoRoll(), &AutoRollToggleController::autoRollRequested, events, &LEventController::setAutoDiceRoll);
    connect(p->privateWaiting(), &PrivateRoomInfoDialogController::leaveRequested, events, &LEventController::leave);
    // The tournament's end: out of the room (and back to the default server) either way.
    connect(p->tournamentEnd(), &TournyWinDialogController::backToLobbyRequested, this, [this] {
        if (m_table)
            m_table->LeavePlayerResponse();
    });
    connect(p->tournamentEnd(), &TournyWinDialogController::playAgainRequested, this, [this] {
        if (!m_table)
            return;
        // The id is read and emitted before the table is told to leave, so directly connected
        // listeners have it before leaving can change the table's record.
        Q_EMIT tournamentPlayAgainWanted(m_table->tableInfo().TId);
        m_table->LeavePlayerResponse();
    });
}

void OnlineTableBinding::connectSounds()
{
    OnlineTablePanels *p = m_panels;
    // Looping lets one Play carry the whole search; the sound then runs until the handler below
    // calls Stop.
    if (AudioManager *audio = AudioManager::Instance())
        audio->output().setLooping(AUDIO::SEARCHING_PLAYER, true);
    connect(p->tournamentEnd(), &TournyWinDialogController::opened, this, [] { AudioManager::PlayIfLive(AUDIO::WIN_PLAYER); });
    // The searching sound runs while the matchmaking panel searches with its sound on.
    connect(p->searching(), &SearchingPanelController::soundChanged, this, [p] {
        if (AudioManager *audio = AudioManager::Instance()) {
            const bool wanted = p->searching()->searchingSoundPlaying();
            // The signal can come while the sound already runs, so Play is called only when it is
            // silent and the loop is not started over.
            if (wanted && !audio->output().isPlaying(AUDIO::SEARCHING_PLAYER))
                audio->Play(AUDIO::SEARCHING_PLAYER);
            else if (!wanted)
                audio->Stop(AUDIO::SEARCHING_PLAYER);
        }
    });
    // Returns a handler that owns a copy of the id, so it stays valid after this function and its
    // local helper are gone.
    const auto playing = [](AUDIO id) { return [id] { AudioManager::PlayIfLive(id); }; };
    connect(p->searching(), &SearchingPanelController::collectionStarted, this, playing(AUDIO::COLLECT_BET));
    connect(p->searching(), &SearchingPanelController::clockTicked, this, playing(AUDIO::CLOCK_TICK));
    connect(p->privateWaiting(), &PrivateRoomInfoDialogController::clockTicked, this, playing(AUDIO::CLOCK_TICK));
    connect(p->clock(), &GameClockController::timeOut, this, playing(AUDIO::WARNING));
}

// Called for the first record and again on each change, so its steps must bear repeating. It uses
// m_panels unchecked, which holds because it is reached only through connectTable. Just the turbo
// panel is switched by mode here; the others receive the whole record.
void OnlineTableBinding::applyTable(const TableInfoModel &table)
{
    m_panels->evenOdd()->applyTable(table);
    m_panels->scores()->applyTable(table);
    m_panels->turbo()->setVisible(table.gameMode == GameMode::TURBO);
    m_panels->tournament()->applyTable(table);
}

void OnlineTableBinding::showToast(const QString &text)
{
    if (m_toast && !text.isEmpty())
        m_toast->ShowToast(text, true);
}

bool OnlineTableBinding::isMine(int pos) const
{
    // A destroyed table or a seat without a player counts as not the local one's, so callers need
    // no check of their own.
    const LPlayerController *seat = m_table ? m_table->GetPlayer(QString(), pos) : nullptr;
    return seat && seat->IsMine();
}

} // namespace ludo
