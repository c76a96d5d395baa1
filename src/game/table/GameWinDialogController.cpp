/*
 * Runs the standings dialog at the end of a game. InitDialog builds a WinnerItem for each result,
 * picks the banner and starts a one-second countdown; the buttons and the countdown all end in
 * returnToLobby, which m_left lets through once per InitDialog. The dice check is kept apart from
 * the standings: setFairDice stores it, InitDialog leaves it alone and Hide clears it. User id,
 * entry amount and dice result therefore belong before InitDialog, and after any Hide.
 */
#include "game/table/GameWinDialogController.h"

#include "game/table/Avatar.h"
#include "game/table/LocalTable.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "services/audio/AudioManager.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo {

namespace {

void click()
{
    AudioManager::PlayIfLive(AUDIO::BUTTON_CLICK);
}

// The rupee sign of the "en-IN" culture.
const QString RupeeSign = QStringLiteral("\u20B9");

} // namespace

// Turns one result into fixed display texts. An online amount of 25 becomes "+25", while 0 stays
// "0" and counts as negative; a local table leaves the amount empty.
WinnerItem::WinnerItem(const LWinningDataModel &data, GameMode gameMode, bool isLocalGame, QObject *parent)
    : QObject(parent), m_rank(data.Rank), m_rankText(QString::number(data.Rank)), m_nameText(data.Name),
      m_userId(data.UserId), m_avatar(new Avatar(this))
{
    if (!isLocalGame) {
        if (data.WinAmt > 0) {
            m_amountText = QStringLiteral("+") + QString::number(data.WinAmt);
        } else {
            m_amountText = QString::number(data.WinAmt);
            m_amountNegative = true;
        }
    }
    m_scoreText = gameMode == GameMode::TURBO || gameMode == GameMode::CLASSICFIXTIME
                      ? QStringLiteral("(%1)").arg(data.Points)
                      : QStringLiteral("-");
    // The length decides what PicUrl means: up to six characters, including none, it is looked up
    // as a built-in picture, and longer text is used as the address itself.
    m_picture = data.PicUrl.size() <= 6 ? builtInPicture(data.PicUrl) : data.PicUrl;
    m_avatar->setSource(m_picture);
    m_avatar->setName(m_nameText);
}

QObject *WinnerItem::avatarObject() const { return m_avatar; }

// m_bannerKey exists only as the target of the banner's tweens, so they can be killed without
// touching others. The fair text is stored already translated, so a language change rebuilds it
// from the stored result and roll count; an empty text means there is no result and stays empty.
GameWinDialogController::GameWinDialogController(QObject *parent) : QObject(parent), m_bannerKey(new QObject(this))
{
    LocalizationManager::OnLanguageChanged(this, [this] {
        if (m_fairText.isEmpty())
            return;
        m_fairText = fairTextOf(m_fairVerified, m_fairRolls);
        Q_EMIT fairChanged();
    });
}

QString GameWinDialogController::fairTextOf(bool verified, int rolls)
{
    return verified ? LocalizationManager::Text(QStringLiteral("table.win.fair_verified")).arg(rolls) : LocalizationManager::Text(QStringLiteral("table.win.fair_unverified"));
}

GameWinDialogController::~GameWinDialogController() { stopTimer(); }

QList<QObject *> GameWinDialogController::rowObjects() const
{
    QList<QObject *> list;
    for (WinnerItem *item : m_items)
        list.append(item);
    return list;
}

// Emits nothing itself: entryAmountText is announced by visibleChanged, so a value set before
// InitDialog is picked up when the dialog shows.
void GameWinDialogController::setEntryAmount(double betAmount)
{
    m_entryAmountText = QStringLiteral("%1%2").arg(RupeeSign, QString::number(betAmount));
}

void GameWinDialogController::ClearItem()
{
    if (m_items.isEmpty())
        return;
    qDeleteAll(m_items);
    m_items.clear();
    Q_EMIT rowsChanged();
}

void GameWinDialogController::InitDialog(const QList<LWinningDataModel> &dataList, std::function<void()> onBackToLobby,
                                         GameMode gameMode, bool isLocalGame)
{
    // Clearing m_left opens the ways out again for these standings.
    m_visible = true;
    m_left = false;
    m_dataList = dataList;
    m_onBackToLobby = std::move(onBackToLobby);
    qDeleteAll(m_items);
    m_items.clear();
    m_myRank = 0;
    // The user's rank is settled in a pass of its own because the rows below are compared with it.
    // Without a user id, or with one that is not in the list, it stays 0 and no row is marked.
    for (const LWinningDataModel &data : dataList) {
        if (!m_myUserId.isEmpty() && data.UserId == m_myUserId)
            m_myRank = data.Rank;
    }
    for (const LWinningDataModel &data : dataList) {
        auto *item = new WinnerItem(data, gameMode, isLocalGame, this);
        item->setMine(m_myRank > 0 && data.Rank == m_myRank);
        m_items.append(item);
    }
    // Emitted only after the rows are marked: `mine` is a CONSTANT property, so a later change
    // would not be noticed.
    Q_EMIT rowsChanged();
    Q_EMIT visibleChanged();

    // A local table has no single user to judge, so it shows the victory banner whatever the
    // ranks. Online, any rank but 1 loses, including 0 for a user who is absent.
    if (isLocalGame) {
        showBanner(Victory);
    } else if (m_myRank == 1) {
        showBanner(Win);
        m_particles = true;
        Q_EMIT particlesChanged();
    } else {
        showBanner(Lose);
    }

    stopTimer();
    // Only the first row decides the wait: a nonzero WinAmt there gives 30 seconds, zero or an
    // empty list gives 40.
    const bool prize = !dataList.isEmpty() && dataList.first().WinAmt != 0;
    m_secondsLeft = prize ? ReturnWithPrize : ReturnWithoutPrize;
    Q_EMIT secondsLeftChanged();
    // The clock is remembered so that stopTimer cancels on the same Scheduler that issued the
    // timer id.
    m_timerClock = Scheduler::Instance();
    m_timer = m_timerClock->every(
        1.0, 1.0,
        [this] {
            --m_secondsLeft;
            Q_EMIT secondsLeftChanged();
            if (m_secondsLeft <= 0)
                returnToLobby();
        },
        this);
}

QString GameWinDialogController::bannerText() const
{
    switch (m_banner) {
    case Win:
        return tr("YOU WON");
    case Lose:
        return tr("YOU LOST");
    case Victory:
        return tr("VICTORY");
    default:
        return {};
    }
}

// The banner arrives in 0.3 s while its scale bounces from 1 to 1.3, then settles back to 1 in
// another 0.2 s. Without animation it jumps straight to the end position. Earlier banner tweens
// are killed first, or they would go on writing the same values.
void GameWinDialogController::showBanner(Banner banner)
{
    Tween::killTweensOf(m_bannerKey);
    m_banner = banner;
    m_bannerProgress = 0;
    m_bannerScale = 1;
    Q_EMIT bannerChanged();
    if (!m_animated) {
        m_bannerProgress = 1;
        Q_EMIT bannerChanged();
        return;
    }
    const QEasingCurve bounce(QEasingCurve::OutBounce);
    Sequence(m_bannerKey)
        .append(Tween::custom(m_bannerKey, 0.3,
                              [this, bounce](double t) {
                                  m_bannerProgress = t;
                                  m_bannerScale = 1 + 0.3 * bounce.valueForProgress(t);
                                  Q_EMIT bannerChanged();
                              }))
        .append(Tween::custom(m_bannerKey, 0.2,
                              [this](double t) {
                                  m_bannerScale = 1.3 - 0.3 * t;
                                  Q_EMIT bannerChanged();
                              }))
        .start();
}

void GameWinDialogController::RestWinPartical()
{
    if (!m_particles)
        return;
    m_particles = false;
    Q_EMIT particlesChanged();
}

void GameWinDialogController::stopTimer()
{
    // m_timerClock is a QPointer, so it reads null once the Scheduler is destroyed and the cancel
    // is skipped, which matters when the destructor runs late.
    if (m_timer && m_timerClock)
        m_timerClock->cancel(m_timer);
    m_timer = 0;
    m_timerClock.clear();
}

void GameWinDialogController::setFairDice(bool verified, int rolls, const QString &handId, const QString &seed,
                                          const QString &hash)
{
    m_fairVerified = verified;
    m_fairRolls = rolls;
    m_fairText = fairTextOf(verified, rolls);
    m_fairHandId = handId;
    m_fairSeed = seed;
    m_fairHash = hash;
    // A new result starts with its details folded.
    m_fairDetails = false;
    Q_EMIT fairChanged();
}

void GameWinDialogController::toggleFairDetails()
{
    if (m_fairText.isEmpty())
        return;
    m_fairDetails = !m_fairDetails;
    Q_EMIT fairChanged();
}

// The dice result, timer and effects are cleared before the visibility check, so Hide also resets
// a dialog that was never shown. The rows stay until ClearItem or the next InitDialog.
void GameWinDialogController::Hide()
{
    if (!m_fairText.isEmpty()) {
        m_fairText.clear();
        m_fairHandId.clear();
        m_fairSeed.clear();
        m_fairHash.clear();
        m_fairDetails = false;
        Q_EMIT fairChanged();
    }
    stopTimer();
    Tween::killTweensOf(m_bannerKey);
    RestWinPartical();
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged();
}

void GameWinDialogController::setPlayAgainOffered(bool offered)
{
    if (m_playAgainOffered == offered)
        return;
    m_playAgainOffered = offered;
    Q_EMIT playAgainOfferedChanged();
}

void GameWinDialogController::returnToLobby()
{
    stopTimer();
    if (m_left)
        return;
    // Set before the callback runs, so a way out taken from inside it does nothing.
    m_left = true;
    RestWinPartical();
    // The callback runs from a copy, since it may lead to a new InitDialog that replaces
    // m_onBackToLobby while it is still executing.
    auto back = m_onBackToLobby;
    if (back)
        back();
}

void GameWinDialogController::backToLobby()
{
    click();
    returnToLobby();
}

void GameWinDialogController::close()
{
    click();
    returnToLobby();
}

void GameWinDialogController::playAgain()
{
    if (!m_playAgainOffered || m_left)
        return;
    click();
    stopTimer();
    // The mark is stored before the signal, so a listener reading the preferences sees it. With no
    // stored table the signal is still sent. Leaving comes last, after the listener has had its
    // turn.
    if (std::optional<TableInfoModel> table = PreferenceManager::GetTableInfo()) {
        table->IsSearchingEnable = true;
        PreferenceManager::SetTableInfo(*table);
    }
    Q_EMIT playAgainRequested();
    returnToLobby();
}

} // namespace ludo
