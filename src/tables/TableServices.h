#pragma once

#include <QString>

#include <functional>

namespace ludo {

class ApplicationDialogManager;
class ApplicationManager;
class SceneManager;
namespace net {
class RpcController;
}

// What the table set-up dialogs need from the rest of the application. Each seam is optional: a
// dialog without the request layer shows no list, without the application no toast.
struct TableServices
{
    net::RpcController *rpc = nullptr;
    SceneManager *scenes = nullptr;
    ApplicationManager *application = nullptr;   // toasts and offline mode
    ApplicationDialogManager *dialogs = nullptr; // the loaders
    std::function<void()> clickSound;
    // Opens the game table for the online record just stored under PK_GAME_DATA; the composition
    // root signs the user in on the game server first where needed. Empty: the game scene loads.
    std::function<void()> openOnlineTable;
    // The shop (short balance on the online dialog); empty: the shop entry of ScreenEntries.
    std::function<void()> openShop;
};

} // namespace ludo
