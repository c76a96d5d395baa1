/*
 * Runs the matchmaking panel from the search to the start of the game. open() must come first,
 * since a hidden panel ignores player records. applyPlayers() and applyStandUp() track in
 * m_entries which home index each opponent holds, placeOf() turns that index into a slot, and the
 * slot animates itself through its one tween, m_move. applyGameStart() then plays the coin
 * collection, hides the panel and emits collected(). Scheduler handles hold 0 while nothing is
 * pending.
 */
#include "game/online/SearchingPanelController.h"

#include "game/table/Avatar.h"
#include "services/localization/LocalizationManager.h"
#include "services/text/Extensions.h"

#include <QMetaEnum>

namespace ludo {

SearchingSlot::SearchingSlot(int index, QObject *parent)
    : QObject(parent), m_index(index), m_avatar(new Avatar(this))
{
    // applyGameStart() writes coins by index, so the list needs its CoinCount entries from the
    // start.
    for (int i = 0; i < CoinCount; ++i)
        m_coins.append(0.0);
}

QObject *SearchingSlot::avatarObject() const
{
    return m_avatar;
}

void SearchingSlot::hide()
{
    stopMoving();
    m_shown = m_searching = m_filled = false;
    Q_EMIT changed();
}

void SearchingSlot::startSearching()
{
    // The old tween goes first: a settle left over from fill() would otherwise set m_filled while
    // the place is searching.
    stopMoving();
    m_shown = true;
    m_searching = true;
    m_filled = false;
    m_name = QStringLiteral("???");
    m_avatar->setSource({});
    m_avatar->setName({});
    Q_EMIT changed();
    setRoll(0, 0, false);
    roll();
}

void SearchingSlot::fill(const QString &name, const QString &picUrl)
{
    stopMoving();
    m_shown = true;
    m_searching = false;
    m_filled = false;
    m_name = Extensions::ToShortner(name, 10);
    m_avatar->setName(name);
    m_avatar->setSource(picUrl);
    Q_EMIT changed();
    // The settle goes on from where the roll stood, so the avatar does not jump: from phase 0.4,
    // half the tween gives 0.4 + 0.6 * 0.5 = 0.7.
    const double from = m_rollPhase;
    m_move = Tween::custom(this, SettleTime, [this, from](double t) { setRoll(m_rollAvatar, from + (1 - from) * t, m_rolled); })
                 .onComplete([this] {
                     m_filled = true;
                     Q_EMIT changed();
                 })
                 .start();
}

void SearchingSlot::setCoins(const QVariantList &coins)
{
    m_coins = coins;
    Q_EMIT coinsChanged();
}

void SearchingSlot::roll()
{
    // The avatar coming in reaches the centre in 0.3 s while the one before goes on to the end;
    // then the next one starts. A loop that decides nothing: it runs at the decorative cadence.
    m_move = Tween::custom(this, RollStep, [this](double t) { setRoll(m_rollAvatar, t, m_rolled); })
                 .decorative()
                 .onComplete([this] {
                     if (!m_searching)
                         return;
                     // The index wraps, so of 11 avatars number 10 is followed by 0.
                     // setAvatarCount() keeps the count at 1 or more, so the modulo never divides
                     // by zero.
                     setRoll((m_rollAvatar + 1) % m_avatarCount, 0, true);
                     roll();
                 })
                 .start();
}

void SearchingSlot::setRoll(int avatar, double phase, bool rolled)
{
    if (m_rollAvatar == avatar && m_rollPhase == phase && m_rolled == rolled)
        return;
    m_rollAvatar = avatar;
    m_rollPhase = phase;
    m_rolled = rolled;
    Q_EMIT rollChanged();
}

void SearchingSlot::stopMoving()
{
    m_move.kill();
}

SearchingPanelController::SearchingPanelController(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < 4; ++i) {
        auto *place = new SearchingSlot(i, this);
        place->setAvatarCount(AvatarCount);
        m_slots.append(place);
    }
}

SearchingPanelController::~SearchingPanelController()
{
    // Both scheduled callbacks use this object, so they are cancelled before its members go.
    stopTimer();
    if (m_finish && Scheduler::Instance())
        Scheduler::Instance()->cancel(m_finish);
    m_collect.kill();
}

QString SearchingPanelController::avatarColor(int i) const
{
    // The double modulo brings negative indices into 0..10 too: -1 gives -1 + 11 = 10, and 12
    // gives 1.
    return Avatar::backgroundOf(QStringLiteral("searching avatar %1").arg(((i % AvatarCount) + AvatarCount) % AvatarCount));
}

QString SearchingPanelController::timerTextOf(int seconds)
{
    const int s = qMax(0, seconds);
    return QStringLiteral("%1:%2").arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString SearchingPanelController::titleOf(const TableInfoModel &table)
{
    // CLASSICFIXTIME gets a translated name; the other modes show their enum key as it is spelt in
    // the code.
    const QString mode = table.gameMode == GameMode::CLASSICFIXTIME
        ? LocalizationManager::Text(QStringLiteral("table.searching.timer"))
        : QString::fromLatin1(QMetaEnum::fromType<GameMode>().valueToKey(int(table.gameMode)));
    return LocalizationManager::Text(QStringLiteral("table.searching.title")).arg(mode, QString::number(table.BetAmount, 'g', 15));
}

QList<QObject *> SearchingPanelController::placeObjects() const
{
    return {m_slots.begin(), m_slots.end()};
}

SearchingSlot *SearchingPanelController::slotAt(int index) const
{
    return index >= 0 && index < m_slots.size() ? m_slots[index] : nullptr;
}

void SearchingPanelController::setSoundOn(bool on)
{
    if (m_soundOn == on)
        return;
    m_soundOn = on;
    Q_EMIT soundChanged();
}

// Only the toggle emits soundSettingChosen(); setSoundOn() does not, so loading the stored setting
// does not ask for it to be stored again.
void SearchingPanelController::toggleSound()
{
    setSoundOn(!m_soundOn);
    Q_EMIT soundSettingChosen(m_soundOn);
}

void SearchingPanelController::open(const TableInfoModel &table)
{
    // A collection still pending from the last game is dropped, or its callback would hide the
    // newly opened panel and emit collected().
    m_collect.kill();
    if (m_finish)
        Scheduler::Instance()->cancel(m_finish);
    m_finish = 0;
    m_collecting = false;
    m_boxScale = 0.5;
    Q_EMIT collectChanged();
    m_title = titleOf(table);
    m_maxPlayer = qBound(2, table.MaxPlayer, 4);
    Q_EMIT tableChanged();
    for (Entry &entry : m_entries)
        entry = {};
    for (SearchingSlot *place : std::as_const(m_slots))
        place->hide();
    // Two players: the opponent's place searches at once; four: each place starts searching when
    // the one before it is taken.
    if (m_maxPlayer == 2)
        m_slots[1]->startSearching();
    // Shown last, so listeners to visibleChanged() find the title and the places already set.
    setVisible(true);
}

void SearchingPanelController::applyPlayers(const QList<LPlayerData> &players)
{
    if (!m_visible || m_collecting)
        return;
    for (const LPlayerData &player : players) {
        if (player.Pos < 0 || player.Pos > 3)
            continue;
        if (player.UserId == m_localUserId) {
            join(0, player);
            continue;
        }
        // The player's own entry is looked for before a free one. If A held 1 and B held 2 and A
        // left, a new record of B must stay at 2 and not move into 1. With entries 1 to 3 all
        // taken, the player is skipped.
        int index = -1;
        for (int i = 1; i < 4 && index < 0; ++i) {
            if (m_entries[i].active && m_entries[i].userId == player.UserId)
                index = i;
        }
        for (int i = 1; i < 4 && index < 0; ++i) {
            if (!m_entries[i].active)
                index = i;
        }
        if (index < 0)
            continue;
        m_entries[index] = {player.UserId, true};
        join(index, player);
    }
}

void SearchingPanelController::applyStandUp(const PlayerInfoModel &data)
{
    if (!m_visible || m_collecting || data.UserId == m_localUserId)
        return;
    for (int i = 1; i < 4; ++i) {
        if (m_entries[i].active && m_entries[i].userId == data.UserId) {
            m_entries[i] = {};
            if (SearchingSlot *place = slotAt(placeOf(i)))
                place->startSearching();
            return;
        }
    }
}

void SearchingPanelController::applyPrivateGameInfo(const PrivateGameDataModel &data)
{
    startTimer(data.ActionTime);
}

void SearchingPanelController::applyGameStart()
{
    // The countdown stops even when the panel is hidden or a collection is already running.
    stopTimer();
    if (!m_visible || m_collecting)
        return;
    m_collecting = true;
    m_boxScale = 0.5;
    Q_EMIT collectChanged();
    // searchingSoundPlaying also depends on m_collecting, so its change has to be announced here.
    Q_EMIT soundChanged();
    Q_EMIT collectionStarted();
    m_collect = Sequence(this);
    m_collect.append(Tween::custom(this, 0.2, [this](double t) {
                         m_boxScale = 0.5 + 0.5 * t;
                         Q_EMIT collectChanged();
                     }).ease(QEasingCurve::OutBounce));
    // Every filled place sends its coins, one after another.
    double delay = 0;
    for (SearchingSlot *place : std::as_const(m_slots)) {
        // The test is for searching and not for filled(), so a player whose avatar is still
        // settling sends coins too.
        if (!place->shown() || place->searching())
            continue;
        // The delay runs on across places: two players send 6 coins with delays of 0 to 0.25 s,
        // four send 12 with delays up to 0.55 s. The flights overlap, so each tween reads the list
        // afresh and changes just its own entry.
        for (int k = 0; k < SearchingSlot::CoinCount; ++k) {
            m_collect.join(Tween::custom(place, CoinFlight, [place, k](double t) {
                               QVariantList coins = place->coins();
                               coins[k] = t;
                               place->setCoins(coins);
                           })
                               .ease(QEasingCurve::InOutQuad)
                               .delay(delay));
            delay += CoinStagger;
        }
    }
    m_collect.start();
    // The game goes on 2 s after the collection began, whatever the coins still do.
    m_finish = Scheduler::Instance()->after(CollectTime, [this] {
        // This handle has fired, so it is cleared and open() has nothing left to cancel.
        m_finish = 0;
        m_collect.kill();
        m_collecting = false;
        Q_EMIT collectChanged();
        for (SearchingSlot *place : std::as_const(m_slots))
            place->setCoins(QVariantList(SearchingSlot::CoinCount, 0.0));
        // Hidden before collected() is emitted, so its listeners find the panel closed.
        hide();
        Q_EMIT collected();
    }, this);
}

void SearchingPanelController::resumeFromBackground()
{
    for (SearchingSlot *place : std::as_const(m_slots)) {
        if (place->searching())
            place->startSearching();
    }
}

void SearchingPanelController::hide()
{
    stopTimer();
    for (SearchingSlot *place : std::as_const(m_slots))
        place->hide();
    setVisible(false);
}

int SearchingPanelController::placeOf(int homeIndex) const
{
    // With two players, home indices 1 to 3 share place 1, so the opponent shows there whichever
    // entry holds them.
    if (m_maxPlayer == 2)
        return homeIndex > 0 ? 1 : 0;
    return homeIndex;
}

void SearchingPanelController::join(int homeIndex, const LPlayerData &player)
{
    const int index = placeOf(homeIndex);
    SearchingSlot *place = slotAt(index);
    if (!place)
        return;
    place->fill(player.Name, player.PicUrl);
    // Taking a place opens the next: of four, 0 opens 1, 1 opens 2 and 2 opens 3; with three
    // players, 2 opens none. A next place already shown is left alone, so a repeated record does
    // not reset the player there.
    if (m_maxPlayer > 2 && index <= 2 && index + 1 < m_maxPlayer) {
        SearchingSlot *next = slotAt(index + 1);
        if (!next->shown())
            next->startSearching();
    }
}

void SearchingPanelController::startTimer(int seconds)
{
    stopTimer();
    // From the total down to 0, once a second, then it stops.
    m_seconds = qMax(0, seconds);
    m_timer = Scheduler::Instance()->every(1.0, 1.0, [this] {
        // A countdown started at 0 has nothing to take off, so its first call just stops it.
        if (m_seconds <= 0) {
            stopTimer();
            return;
        }
        --m_seconds;
        Q_EMIT clockTicked();
        if (m_seconds == 0)
            stopTimer();
        Q_EMIT timerChanged();
    }, this);
    Q_EMIT clockTicked();
    Q_EMIT timerChanged();
}

// m_seconds is kept, so the text stays at the last value.
void SearchingPanelController::stopTimer()
{
    if (!m_timer)
        return;
    if (Scheduler::Instance())
        Scheduler::Instance()->cancel(m_timer);
    m_timer = 0;
    Q_EMIT timerChanged();
}

void SearchingPanelController::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
    Q_EMIT soundChanged();
}

} // namespace ludo
