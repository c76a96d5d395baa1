/*
 * Fills one table record from the toggles and turns a pressed entry level into the stored game
 * table. A subclass calls resetTable() and then requestBets(); the answer comes back through
 * showBets(), which keeps the sorted list and its display rows. chooseBet() checks lock and
 * balance, builds a complete record, stores it in the preferences and closes the dialog before the
 * table opens. Late answers are matched by the lobby key of betRequest(), which depends on game
 * type, mode and player count but not on colour.
 */
#include "tables/OnlineTableDialog.h"

#include "tables/BetList.h"

#include "game/session/OnlineTableRecord.h"
#include "net/rpc/RpcController.h"
#include "platform/Log.h"
#include "services/core/InformationScreens.h"
#include "services/core/SceneManager.h"
#include "services/core/ScreenEntries.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QMetaEnum>

namespace ludo {

namespace {

// valueToKey() returns null for a value the enum does not declare, and the name is then an empty
// string.
template <class E> QString nameOf(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

OnlineTableDialog::OnlineTableDialog(TableServices services, QObject *parent) : TableDialog(std::move(services), parent)
{
    if (LocalizationManager *manager = LocalizationManager::Instance()) {
        connect(manager, &LocalizationManager::languageChanged, this, [this] {
            // The rows are rebuilt from the list already held, so a language change needs no new
            // request.
            m_rows = betRows(m_bets);
            Q_EMIT betsChanged();
        });
    }
}

QString OnlineTableDialog::colorName() const { return nameOf(m_table.pinColor); }

QString OnlineTableDialog::modeName() const { return nameOf(m_table.gameMode); }

QStringList OnlineTableDialog::colorChoices() const
{
    return {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("yellow")};
}

void OnlineTableDialog::resetTable(GameMode mode, PinColor color, int players)
{
    // Starts from a default record so that nothing a previous bet filled in, such as the lobby
    // name, is carried over.
    m_table = TableInfoModel{};
    m_table.gameType = GameType::ONLINE;
    m_table.gameMode = mode;
    m_table.BetAmount = 0;
    m_table.pinColor = color;
    m_table.MaxPlayer = players;
    Q_EMIT tableChanged();
}

void OnlineTableDialog::setMode(GameMode mode)
{
    m_table.gameMode = mode;
    Q_EMIT tableChanged();
}

void OnlineTableDialog::selectPlayers(int players)
{
    if (players != 2 && players != 4)
        return;
    playClick();
    if (players == m_table.MaxPlayer)
        return;
    m_table.MaxPlayer = players;
    Q_EMIT tableChanged();
    requestBets();
}

void OnlineTableDialog::selectColor(const QString &color)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<PinColor>().keyToValue(color.toLatin1().constData(), &ok);
    // keyToValue() also accepts a key with its enum scope in front, so the list check holds the
    // input to the four plain names.
    if (!ok || !colorChoices().contains(color))
        return;
    playClick();
    m_table.pinColor = PinColor(value);
    Q_EMIT tableChanged();
}

OnlineGameBetReqModel OnlineTableDialog::betRequest() const
{
    OnlineGameBetReqModel request;
    request.UserId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId.trimmed();
    request.Lobby = betListKey(m_table.gameType, m_table.gameMode, m_table.MaxPlayer);
    request.Players = m_table.MaxPlayer;
    return request;
}

void OnlineTableDialog::showBets(const QList<OnlineGameBetResModel> &bets)
{
    // A pressed row's index is looked up in m_bets, so the rows are built from the sorted list and
    // not from the argument.
    m_bets = sortedBets(bets);
    m_rows = betRows(m_bets);
    Q_EMIT betsChanged();
}

void OnlineTableDialog::shortBalance() { toast(InsufficientCoins); }

void OnlineTableDialog::chooseBet(int index)
{
    if (index < 0 || index >= m_bets.size())
        return;
    playClick();
    const OnlineGameBetResModel bet = m_bets.at(index);
    // The server refuses a locked level and a short balance at the join whatever the screen
    // allows; the screen says so before anything is stored.
    if (bet.IsLocked) {
        toast(LockedLevel);
        return;
    }
    const double coins = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).Coins;
    // A balance equal to the entry amount is enough: 500 coins pay for 500, while 499 end in
    // shortBalance().
    if (bet.BetAmt > coins) {
        shortBalance();
        return;
    }
    const std::optional<TableInfoModel> record =
        onlineTableRecord(chosenMode(), bet.BetAmt, m_table.MaxPlayer, m_table.pinColor);
    if (!record) {
        LUDO_LOG(QStringLiteral("OnlineTableDialog::no table for %1 at %2").arg(modeName(), plainAmount(bet.BetAmt)));
        return;
    }
    showLoader(QStringLiteral("Connecting"));
    // The record is replaced only now that a complete one exists, and it is in the preferences
    // before the table opens.
    m_table = *record;
    Q_EMIT tableChanged();
    PreferenceManager::SetTableInfo(m_table);
    LUDO_LOG(QStringLiteral("OnlineTableDialog::table %1 stored").arg(m_table.LobbyName));
    // The dialog gives way to the table.
    closePanel();
    if (services().openOnlineTable)
        services().openOnlineTable();
    else if (services().scenes)
        services().scenes->LoadScene(Constant::SCENE_GAME);
}

bool OnlineTableDialog::hasVideo() const
{
    const ContactModel contact = PreferenceManager::GetContactUsData();
    // howToPlay() picks its clip by the same three modes; a mode added to one switch has to be
    // added to the other, or the button and the clip disagree.
    switch (m_table.gameMode) {
    case GameMode::CLASSIC: return !contact.ClassicVideoUrl.trimmed().isEmpty();
    case GameMode::TURBO: return !contact.TurboVideoUrl.trimmed().isEmpty();
    case GameMode::CLASSICFIXTIME: return !contact.TimerVideoUrl.trimmed().isEmpty();
    default: return false;
    }
}

void OnlineTableDialog::howToPlay()
{
    playClick();
    const ContactModel contact = PreferenceManager::GetContactUsData();
    QString url;
    switch (m_table.gameMode) {
    case GameMode::CLASSIC: url = contact.ClassicVideoUrl; break;
    case GameMode::TURBO: url = contact.TurboVideoUrl; break;
    case GameMode::CLASSICFIXTIME: url = contact.TimerVideoUrl; break;
    default: return;
    }
    if (url.trimmed().isEmpty())
        return;
    if (InformationScreens *screens = InformationScreens::Instance())
        screens->OpenVideo(url.trimmed());
}

void OnlineTableDialog::rules()
{
    playClick();
    if (InformationScreens *screens = InformationScreens::Instance())
        screens->OpenGameRules(m_table.gameMode);
}

void OnlineTableDialog::back()
{
    playClick();
    hideDataLoader();
    if (services().rpc)
        services().rpc->GetOnlinePlayers();
    HideDialog();
}

void OnlineTableDialog::closing()
{
    // The record goes with the dialog unless a bet stored it.
    m_bets.clear();
    // Both lists are emptied together, so no row is left whose index m_bets lacks.
    m_rows.clear();
    Q_EMIT betsChanged();
}

} // namespace ludo
