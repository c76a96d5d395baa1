/*
 * Fetches the entry levels for two variants of an online table and keeps them in step with the
 * toggles. Opening, a variant change or the base's player-count change ends in requestBets(), and
 * its answer goes to the base's showBets(). The base's chooseBet() later asks chosenMode() which
 * variant to store, so m_classic and the record's mode have to change together, as selectVariant()
 * does.
 */
#include "tables/OnlineGameSettingsController.h"

#include "net/rpc/RpcController.h"
#include "services/core/ScreenEntries.h"

#include <QPointer>

namespace ludo {

OnlineGameSettingsController::OnlineGameSettingsController(TableServices services, QObject *parent)
    : OnlineTableDialog(std::move(services), parent)
{
}

void OnlineGameSettingsController::InitDialog(int playersCount)
{
    // Counts other than 4 become 2, so 3 opens a two-player table.
    const int players = playersCount == 4 ? 4 : 2;
    m_classic = true;
    resetTable(GameMode::CLASSIC, PinColor::red, players);
    showBets({});
    openPanel();
    requestBets();
}

void OnlineGameSettingsController::selectClassic() { selectVariant(true); }

void OnlineGameSettingsController::selectOneGoti() { selectVariant(false); }

void OnlineGameSettingsController::selectVariant(bool classic)
{
    playClick();
    if (m_classic == classic)
        return;
    m_classic = classic;
    setMode(classic ? GameMode::CLASSIC : GameMode::QUICK);
    // Asked for last, because the lobby key is built from the mode just set.
    requestBets();
}

void OnlineGameSettingsController::requestBets()
{
    if (!services().rpc)
        return;
    QPointer<OnlineGameSettingsController> self(this);
    const OnlineGameBetReqModel request = betRequest();
    // A refusal is the request layer's toast and leaves the list as it was.
    services().rpc->GetOnlineGameBetlist(request, [self, request](const QList<OnlineGameBetResModel> &bets) {
        // Only the answer for what the toggles show now.
        if (self && self->isOpen() && self->betRequest().Lobby == request.Lobby)
            self->showBets(bets);
    });
}

void OnlineGameSettingsController::shortBalance()
{
    OnlineTableDialog::shortBalance();
    if (services().openShop)
        services().openShop();
    else if (ScreenEntries *entries = ScreenEntries::Instance())
        entries->OpenShop();
}

} // namespace ludo
