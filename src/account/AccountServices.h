#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;

namespace ludo {

class ApplicationDialogManager;
class ApplicationManager;
class SceneManager;
class Scheduler;
namespace net {
class RpcController;
class ServerManager;
} // namespace net

// What the sign-in screens talk to, handed in by the composition root.
struct AccountServices
{
    net::RpcController *rpc = nullptr;
    net::ServerManager *server = nullptr;
    ApplicationDialogManager *dialogs = nullptr;
    ApplicationManager *application = nullptr;
    SceneManager *scenes = nullptr;
    Scheduler *scheduler = nullptr;
    QNetworkAccessManager *network = nullptr; // the Google stand-in's requests
    QString guestAccountNumber;               // the free-play guest's configured number
    QString guestEmail;                       // its placeholder e-mail
    // The development server's base address ("http://127.0.0.1:PORT/"): its outbox shows the codes
    // it sent and it stands in for Google. Empty outside development.
    QString developmentBase;
    std::function<void(const QString &)> openUrl;
    std::function<void()> click; // the click sound

    // Where a person finds the one-time code the development server sent; empty outside development.
    QString outboxHint() const
    {
        if (developmentBase.isEmpty())
            return {};
        return QStringLiteral("Development server: the code it sent is at ") + developmentBase +
               QStringLiteral("dev/outbox");
    }
};

} // namespace ludo
