#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace ludo {

namespace signalr {
class NetworkHttpClient;
}

// The Google user the sign-in hands to the login screen.
struct GoogleSignInUser
{
    QString DisplayName;
    QString UserId; // the account's subject
    QString Email;
    QString IdToken; // the provider's signed ID token, which the server verifies
};

// Google sign-in on the desktop, where there is no Google: a chooser over the development server's
// identity stand-in. It lists the accounts the server knows (GET BASE/dev/idp/accounts), lets the
// person pick one or add one, and fetches a signed ID token for the choice (POST
// BASE/dev/idp/token); "Cancel" and "Simulate error" end it the ways a real sign-in can end.
// One instance for the whole run.
class GoogleLoginController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY accountsChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(QStringList statusMessages READ statusMessages NOTIFY statusMessagesChanged)
public:
    using Result = std::function<void(const GoogleSignInUser &)>;
    static constexpr int MaxStatusMessages = 5;

    explicit GoogleLoginController(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~GoogleLoginController() override;
    static GoogleLoginController *Instance();

    // The development server's base address, ending in "/"; without one the sign-in fails at once.
    void setBaseUrl(const QString &base) { m_base = base; }

    // Interactive sign-in: onResult runs only for a signed-in user.
    void OnSignIn(Result onResult);
    // Signs out and runs done at once.
    void OnSignOut(std::function<void()> done);
    void OnDisconnect();

    Q_INVOKABLE void choose(const QString &sub);
    Q_INVOKABLE void addAccount(const QString &email, const QString &name);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void simulateError();

    bool visible() const { return m_visible; }
    bool busy() const { return m_busy; }
    QVariantList accounts() const { return m_accounts; }
    QString note() const { return m_note; }
    QStringList statusMessages() const { return m_status; }
    bool signedIn() const { return m_signedIn; }

Q_SIGNALS:
    void visibleChanged();
    void busyChanged();
    void accountsChanged();
    void noteChanged();
    void statusMessagesChanged();

private:
    void fetchToken(const QByteArray &form);
    void fail(const QString &code, const QString &message);
    void succeed(const GoogleSignInUser &user);
    void addStatus(const QString &message);
    void setVisible(bool visible);
    void setBusy(bool busy);
    void setNote(const QString &note);

    std::unique_ptr<signalr::NetworkHttpClient> m_http;
    QString m_base;
    Result m_pending;
    bool m_visible = false;
    bool m_busy = false;
    bool m_signedIn = false;
    quint64 m_attempt = 0;
    QVariantList m_accounts;
    QString m_note;
    QStringList m_status;
};

} // namespace ludo
