#pragma once

#include "records/StartupRecords.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ludo {

class ApplicationDialogManager;
class ApplicationManager;
class SceneManager;
class Scheduler;
namespace net {
class RpcController;
class ServerManager;
} // namespace net

// The start-up screen: decides, every time the application starts, whether this build may run
// (maintenance, forced update), connects the hub, asks for the operator's contact record and signs
// the user in again with the stored credentials; then it leaves for the lobby or the login screen.
//
// Every dead end of the flow (the check cannot be made, its answer carries nothing, the game
// server refuses the user after a successful sign-in, the hub cannot be reached) hides the loader
// and offers "Retry" in a "Tips" dialog that runs the failed step again, instead of leaving the
// screen stuck.
class StartupController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(bool footerVisible READ footerVisible NOTIFY footerVisibleChanged)
    Q_PROPERTY(bool offline READ offline CONSTANT)
    Q_PROPERTY(QString stepName READ stepName NOTIFY stepChanged)
public:
    enum class Step {
        Idle,
        WaitingForNetwork,
        Checking,
        Maintenance,
        Update,
        Connecting,
        SigningIn,
        Left,
        DeadEnd
    };
    Q_ENUM(Step)

    struct Dependencies
    {
        net::RpcController *rpc = nullptr; // null: no server configured, the screen stays offline
        net::ServerManager *server = nullptr;
        ApplicationDialogManager *dialogs = nullptr;
        ApplicationManager *application = nullptr;
        SceneManager *scenes = nullptr;
        Scheduler *scheduler = nullptr;
        QString guestAccountNumber;              // the free-play guest's configured number
        QString buildVersion;                    // the build's version text; the application's when empty
        std::function<void()> requestPermission; // asked once; the answer is not awaited
        std::function<void(const QString &)> openUrl;
        std::function<void()> quit;
    };

    explicit StartupController(Dependencies dependencies, QObject *parent = nullptr);
    ~StartupController() override;

    // The screen became active: runs the flow from its start.
    Q_INVOKABLE void start();
    // The screen went away: nothing it started answers any more.
    void stop();

    Step step() const { return m_step; }
    QString stepName() const;
    QString versionText() const;
    bool footerVisible() const { return m_footerVisible; }
    bool offline() const { return !m_deps.rpc || !m_deps.server; }

    // True when announced names a later version than own. Both are dot-separated integers
    // ("1.10" is later than "1.9"); a text that is not one is never later.
    static bool isNewer(const QString &announced, const QString &own);

Q_SIGNALS:
    void footerVisibleChanged();
    void versionTextChanged();
    void stepChanged();

private:
    void setStep(Step step);
    void runCheck();
    void onCheck(const std::optional<MaintenanceUpdateModel> &check);
    void connectHub();
    void signIn();
    void deadEnd(const QString &message, void (StartupController::*retry)());
    void toLogin(bool clearSession);
    // The network or the hub is back: a waiting or stuck start goes on by itself.
    void resume();
    bool internet() const;
    // Wraps an answer so that it does nothing once the screen has gone or restarted.
    template <class Fn> auto guarded(Fn fn);

    Dependencies m_deps;
    Step m_step = Step::Idle;
    bool m_footerVisible = false;
    bool m_permissionAsked = false;
    quint64 m_generation = 0;
    // The step a dead end offers to run again.
    void (StartupController::*m_retry)() = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ludo
