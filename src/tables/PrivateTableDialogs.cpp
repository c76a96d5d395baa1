/*
 * Creates a private table or joins one by code, ending both ways in a stored record and an open
 * game table. On the create side the toggles edit m_table, each change of variant or count fetches
 * a new list, and create() stores the record once the server returns a room id. On the join side
 * the keypad gathers the code, the server describes the room, and a Yes in the confirmation stores
 * a record. Both then run opened(), so the record has to be in the preferences before that call.
 */
#include "tables/PrivateTableDialogs.h"

#include "tables/BetList.h"

#include "net/rpc/RpcController.h"
#include "platform/Log.h"
#include "services/core/SceneManager.h"
#include "services/core/ScreenEntries.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

namespace ludo {

namespace {

TableInfoModel privateRecord()
{
    TableInfoModel t;
    t.gameType = GameType::PRIVATE;
    t.gameMode = GameMode::CLASSIC;
    t.pinColor = PinColor::red;
    t.BetAmount = 0;
    t.MaxPlayer = 2;
    t.LobbyName = QStringLiteral("PRIVATE");
    // Needs gameMode set first, since the plugin is chosen by it.
    t.Plugin = pluginFor(t.gameMode, t.Plugin);
    return t;
}

void openTable(const TableServices &services)
{
    if (services.openOnlineTable)
        services.openOnlineTable();
    else if (services.scenes)
        services.scenes->LoadScene(Constant::SCENE_GAME);
}

// The supplied manager wins over the global instance; the result can be null, so callers check it.
ApplicationDialogManager *dialogsOf(const TableServices &services)
{
    return services.dialogs ? services.dialogs : ApplicationDialogManager::Instance();
}

QString userId() { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId.trimmed(); }

} // namespace

// ---- the join keypad

JoinPrivateTableDialogController::JoinPrivateTableDialogController(TableDialog &owner, std::function<void()> opened,
                                                                   QObject *parent)
    : QObject(parent), m_owner(owner), m_opened(std::move(opened))
{
}

void JoinPrivateTableDialogController::InitDialog()
{
    clear();
    if (!m_visible) {
        m_visible = true;
        Q_EMIT visibleChanged();
    }
}

void JoinPrivateTableDialogController::HideDialog()
{
    clear();
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
}

void JoinPrivateTableDialogController::key(int digit)
{
    if (digit < 0 || digit > 9)
        return;
    m_owner.playClick();
    if (m_code.size() >= MaxDigits)
        return;
    // Digits are kept as text, so leading zeros survive: keys 0, 0, 7 give "007".
    m_code += QChar(u'0' + digit);
    Q_EMIT codeChanged();
}

void JoinPrivateTableDialogController::clear()
{
    if (m_code.isEmpty())
        return;
    m_code.clear();
    Q_EMIT codeChanged();
}

void JoinPrivateTableDialogController::backspace()
{
    m_owner.playClick();
    if (m_code.isEmpty())
        return;
    m_code.chop(1);
    Q_EMIT codeChanged();
}

QString JoinPrivateTableDialogController::gameInfoText(const PvtTblInfoModel &info)
{
    // The four values go in with one arg() call, which fills all markers in a single pass; chained
    // calls would also replace a "%2" that stands inside the server's text. A translation has to
    // keep the markers %1 to %4.
    return TableDialog::text(QStringLiteral("tables.private.game_info_text"),
                             QStringLiteral("Do you want to join game?\nRoom Name: %1\nGame Mode: %2\nMax Player: %3\nBet Amount: %4"))
        .arg(info.TblId, info.GameMode, info.Players, info.BetAmount);
}

void JoinPrivateTableDialogController::join()
{
    const QString code = m_code.trimmed();
    if (code.isEmpty()) {
        m_owner.toast(EmptyCode);
        return;
    }
    m_owner.playClick();
    net::RpcController *rpc = m_owner.services().rpc;
    if (!rpc)
        return;
    QPointer<JoinPrivateTableDialogController> self(this);
    // An unknown or closed code is refused by the server; the request layer toasts its message.
    rpc->GetPrivateGameInfo(code, [self, code](const PvtTblInfoModel &info) {
        // Closing the keypad while the server is asked drops the answer, so no confirmation
        // appears over another panel.
        if (!self || !self->m_visible)
            return;
        ApplicationDialogManager *dialogs = dialogsOf(self->m_owner.services());
        if (!dialogs)
            return;
        dialogs->ShowConfirmationDialog(
            TableDialog::text(QStringLiteral("tables.private.game_info"), QStringLiteral("Game Info")), gameInfoText(info),
            QStringLiteral("Yes"), QStringLiteral("No"),
            [self, code] {
                // The code is the one the server described, not what the keypad holds by now, and
                // the controller may be gone when Yes is pressed.
                if (self)
                    self->confirmed(code);
            },
            {});
    });
}

void JoinPrivateTableDialogController::confirmed(const QString &code)
{
    m_owner.showLoader(QStringLiteral("Connecting"));
    // The friend's record names the room by its code alone: the server finds the room, its
    // variant, size and stake, and checks the balance at the join.
    TableInfoModel table = privateRecord();
    // The mode, size and bet of this record are the defaults of privateRecord(), not the values
    // the confirmation showed.
    table.RoomName = code;
    table.IsJoinRoom = true;
    table.LobbyId.clear();
    table.RoomId.clear();
    PreferenceManager::SetTableInfo(table);
    LUDO_LOG(QStringLiteral("JoinPrivateTableDialogController::joining the private table %1").arg(code));
    // Called after the record is stored, because it closes the dialog and opens the table at once.
    if (m_opened)
        m_opened();
}

// ---- the private table dialog

PrivateGameSettingsController::PrivateGameSettingsController(TableServices services, QObject *parent)
    : TableDialog(std::move(services), parent),
      m_keypad(new JoinPrivateTableDialogController(*this, [this] { opened(); }, this))
{
    // No rows are held here: bets() builds them on each read, so the signal alone brings in the
    // new language.
    if (LocalizationManager *manager = LocalizationManager::Instance())
        connect(manager, &LocalizationManager::languageChanged, this, &PrivateGameSettingsController::betsChanged);
}

QObject *PrivateGameSettingsController::keypadObject() const { return m_keypad; }

void PrivateGameSettingsController::InitDialog()
{
    // The whole record is reset before the signals and the request, which rely on its mode, count
    // and amount.
    m_table = privateRecord();
    m_creating = true;
    m_keypad->HideDialog();
    m_bets.clear();
    Q_EMIT changed();
    Q_EMIT betsChanged();
    openPanel();
    requestBets();
}

QVariantList PrivateGameSettingsController::bets() const
{
    QVariantList rows;
    for (const OnlineGameBetResModel &entry : m_bets) {
        ItemBet row = ItemBet::of(entry);
        // Zero means no choice, and the match is by amount, so two entries of the same amount
        // would both be marked.
        row.selected = m_table.BetAmount > 0 && entry.BetAmt == m_table.BetAmount;
        rows << QVariant::fromValue(row);
    }
    return rows;
}

void PrivateGameSettingsController::selectCreate()
{
    playClick();
    if (m_creating)
        return;
    m_creating = true;
    m_keypad->HideDialog();
    Q_EMIT changed();
}

void PrivateGameSettingsController::selectJoin()
{
    playClick();
    if (!m_creating)
        return;
    m_creating = false;
    m_keypad->InitDialog();
    Q_EMIT changed();
}

void PrivateGameSettingsController::selectClassic()
{
    playClick();
    if (m_table.gameMode == GameMode::CLASSIC)
        return;
    m_table.gameMode = GameMode::CLASSIC;
    Q_EMIT changed();
    requestBets();
}

void PrivateGameSettingsController::selectOneGoti()
{
    playClick();
    if (m_table.gameMode == GameMode::QUICK)
        return;
    m_table.gameMode = GameMode::QUICK;
    Q_EMIT changed();
    requestBets();
}

void PrivateGameSettingsController::selectPlayers(int players)
{
    if (players < 2 || players > 4)
        return;
    playClick();
    if (players == m_table.MaxPlayer)
        return;
    m_table.MaxPlayer = players;
    Q_EMIT changed();
    requestBets();
}

void PrivateGameSettingsController::requestBets()
{
    if (!services().rpc)
        return;
    OnlineGameBetReqModel request;
    request.UserId = userId();
    request.Lobby = betListKey(GameType::PRIVATE, m_table.gameMode, m_table.MaxPlayer);
    request.Players = m_table.MaxPlayer;
    QPointer<PrivateGameSettingsController> self(this);
    services().rpc->GetOnlineGameBetlist(request, [self, request](const QList<OnlineGameBetResModel> &bets) {
        // With a request for two players out, a press on 4 changes the key, so the late two-player
        // answer is dropped and only the four-player list is shown.
        if (self && self->isOpen() &&
            betListKey(GameType::PRIVATE, self->m_table.gameMode, self->m_table.MaxPlayer) == request.Lobby)
            self->showBets(bets);
    });
}

void PrivateGameSettingsController::showBets(const QList<OnlineGameBetResModel> &bets)
{
    // The server's order; free levels are not offered for private tables.
    m_bets.clear();
    for (const OnlineGameBetResModel &entry : bets) {
        if (entry.BetAmt > 0)
            m_bets << entry;
    }
    // An amount is kept only while the new list still offers it (and so shows it chosen).
    const bool kept = std::any_of(m_bets.cbegin(), m_bets.cend(),
                                  [this](const OnlineGameBetResModel &e) { return e.BetAmt == m_table.BetAmount; });
    // With 500 chosen and a new list of 100 and 1000, the amount falls back to 0 and create() asks
    // for a choice again.
    if (!kept)
        m_table.BetAmount = 0;
    Q_EMIT betsChanged();
}

void PrivateGameSettingsController::chooseAmount(int index)
{
    if (index < 0 || index >= m_bets.size())
        return;
    playClick();
    // bets() makes one row per entry in the same order, so a row's index fits m_bets directly. The
    // choice is held as an amount, which lets it survive a new list with other positions.
    m_table.BetAmount = m_bets.at(index).BetAmt;
    Q_EMIT betsChanged();
}

void PrivateGameSettingsController::create()
{
    playClick();
    if (m_table.BetAmount <= 0) {
        toast(NoAmount);
        return;
    }
    const double coins = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).Coins;
    // A balance equal to the amount passes; a smaller one opens the shop and sends nothing to the
    // server.
    if (m_table.BetAmount > coins) {
        if (services().openShop)
            services().openShop();
        else if (ScreenEntries *entries = ScreenEntries::Instance())
            entries->OpenShop();
        toast(QStringLiteral("Insufficient coin to play game!"));
        return;
    }
    if (!services().rpc)
        return;
    CreatePvtTblReqModel request;
    request.UserId = userId();
    request.BetAmount = m_table.BetAmount;
    request.Players = m_table.MaxPlayer;
    request.Game = QStringLiteral("Ludo");
    // The variant travels in the table record the creator's room opens with.
    request.GameMode = QStringLiteral("Classic");
    QPointer<PrivateGameSettingsController> self(this);
    // A copy of the record as requested: toggles pressed while the server works change m_table but
    // not the table that gets stored.
    const TableInfoModel chosen = m_table;
    // The request layer's data loader shows while it waits; a refusal is its toast.
    services().rpc->CreatePvtTable(request, [self, chosen](const CreatePvtTblResModel &answer) {
        // A blank room id counts as no table, so the dialog stays open and nothing is stored.
        if (!self || !self->isOpen() || answer.TblId.trimmed().isEmpty())
            return;
        self->showLoader(QStringLiteral("Connecting"));
        TableInfoModel table = chosen;
        table.LobbyName = QStringLiteral("PRIVATE");
        table.RoomName = answer.TblId.trimmed();
        table.IsJoinRoom = false;
        // Worked out again, because privateRecord() chose the plugin for CLASSIC and the variant
        // may have changed since.
        table.Plugin = pluginFor(table.gameMode, table.Plugin);
        PreferenceManager::SetTableInfo(table);
        LUDO_LOG(QStringLiteral("PrivateGameSettingsController::created the private table %1").arg(table.RoomName));
        self->opened();
    });
}

void PrivateGameSettingsController::opened()
{
    closePanel();
    openTable(services());
}

void PrivateGameSettingsController::back()
{
    playClick();
    hideDataLoader();
    HideDialog();
}

void PrivateGameSettingsController::closing()
{
    // Hiding the keypad also makes join() discard an answer still on its way.
    m_keypad->HideDialog();
    m_bets.clear();
    Q_EMIT betsChanged();
}

} // namespace ludo
