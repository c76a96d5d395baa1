/*
 * Runs the table dialog for one fixed online mode, which also decides its title. InitDialog()
 * resets the base's record before asking for the list, because betRequest() reads mode and count
 * from it. The reply is either shown through showBets() or answered with a toast, and a chosen row
 * is then handled by the base alone.
 */
#include "tables/OnlineTurboTimerController.h"

#include "net/rpc/RpcController.h"
#include "platform/Log.h"

#include <QPointer>

namespace ludo {

OnlineTurboTimerController::OnlineTurboTimerController(TableServices services, QObject *parent)
    : OnlineTableDialog(std::move(services), parent)
{
}

QString OnlineTurboTimerController::titleOf(GameMode mode)
{
    // QUICK has no title of its own and falls to the default, like CLASSIC.
    switch (mode) {
    case GameMode::TWOGOTI: return text(QStringLiteral("tables.title.two_goti"), QStringLiteral("Two Goti"));
    case GameMode::TURBO: return text(QStringLiteral("tables.title.rapid"), QStringLiteral("Rapid"));
    case GameMode::CLASSICFIXTIME: return text(QStringLiteral("tables.title.timer"), QStringLiteral("Timer"));
    default: return text(QStringLiteral("tables.title.online_classic"), QStringLiteral("Online Classic"));
    }
}

QString OnlineTurboTimerController::title() const { return titleOf(table().gameMode); }

void OnlineTurboTimerController::InitDialog(GameMode gameMode)
{
    resetTable(gameMode, PinColor::yellow, 2);
    showBets({});
    openPanel();
    requestBets();
}

void OnlineTurboTimerController::requestBets()
{
    if (!services().rpc)
        return;
    QPointer<OnlineTurboTimerController> self(this);
    const OnlineGameBetReqModel request = betRequest();
    // The request layer shows "Loading Data..." and hides it on every outcome; a failure, a
    // refusal or an answer without a list is told, and the list stays as it was.
    services().rpc->BetListApi(
        request,
        [self, request](const RpcResponseModel &response, const std::optional<GameBetDataModel> &data) {
            // This comes before the failure check, so a refusal for a mode or count no longer
            // shown raises no toast.
            if (!self || !self->isOpen() || self->betRequest().Lobby != request.Lobby)
                return;
            if (!response.Status || !data) {
                LUDO_LOG(QStringLiteral("OnlineTurboTimerController::no list for %1: %2").arg(request.Lobby, response.Message));
                // The server's own words are used only for a refusal that has some; a success
                // without data gives ListFailed even when Message is filled.
                self->toast(!response.Status && !response.Message.trimmed().isEmpty() ? response.Message : ListFailed);
                return;
            }
            self->showBets(data->betList);
        },
        [self, request](const QString &error) {
            LUDO_LOG(QStringLiteral("OnlineTurboTimerController::list for %1 failed: %2").arg(request.Lobby, error));
            if (self && self->isOpen())
                self->toast(ListFailed);
        });
}

} // namespace ludo
