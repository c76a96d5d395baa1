#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace ludo {

class ApplicationDialogManager;
class ApplicationManager;
class ImageCache;
class InformationScreens;
class SceneManager;
class Scheduler;
class ScreenEntries;
namespace net {
class RpcController;
class ServerManager;
} // namespace net

// What the lobby talks to, handed in by the composition root. Left null: the screen entries and
// the information screens are their Instance(); the rest is simply not used.
struct LobbyServices
{
    net::RpcController *rpc = nullptr;
    net::ServerManager *server = nullptr;
    ApplicationDialogManager *dialogs = nullptr;
    ApplicationManager *application = nullptr;
    SceneManager *scenes = nullptr;
    Scheduler *scheduler = nullptr;
    ImageCache *images = nullptr;
    ScreenEntries *entries = nullptr;
    InformationScreens *info = nullptr;
    bool allowHttp = false; // addresses from the server may be plain http (development)
    std::function<void()> music;                  // the background music
    std::function<void()> click;                  // the click sound
    std::function<bool()> internet;               // the device has a network; the session's view when empty
    std::function<bool()> deviceIntact;           // the integrity probe; intact when empty
    std::function<bool(const QUrl &)> openUrl;    // the platform's URL opener, after the allow-list
    QString shareFolder;                          // where capture.png is written; the temporary cache folder when empty
};

} // namespace ludo
