/*
 * Checks a page's address, shows it in the panel and hands it to the system's URL opener. LoadPage
 * sets the address state that open() and openAgain() later use, and close() ends the visit with a
 * profile request.
 */
#include "info/BrowserController.h"

#include "net/rpc/RpcController.h"
#include "platform/Log.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo {

BrowserController::BrowserController(InfoServices services, QObject *parent) : InfoDialog(std::move(services), parent) {}

void BrowserController::LoadPage(const QString &url, const QString &title)
{
    setTitle(title);
    const auto allowed = allowedUrl(url, services().allowHttp);
    // A refused address becomes an empty QUrl, so a later openAgain() has nothing to open.
    m_url = allowed.value_or(QUrl());
    m_refused = !allowed;
    // Only this shortened form is shown and logged; the user info part is cut as well, while m_url
    // keeps the full address for opening.
    m_shown = allowed ? allowed->adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()
                      : QString();
    Q_EMIT addressChanged();
    m_open = true;
    openPanel();
    if (m_refused) {
        LUDO_LOG(QStringLiteral("BrowserController::an address that is not allowed was not opened"));
        return;
    }
    LUDO_LOG(QStringLiteral("URL changed: ") + m_shown);
    open();
}

void BrowserController::open()
{
    if (!m_url.isEmpty() && services().openUrl)
        services().openUrl(m_url);
}

void BrowserController::openAgain()
{
    playClick();
    open();
}

void BrowserController::close()
{
    // A second close without a new LoadPage stops here, so it neither clicks nor asks the server
    // again.
    if (!m_open)
        return;
    m_open = false;
    playClick();
    closePanel();
    if (services().rpc) {
        const auto profile = PreferenceManager::GetUserProfile();
        // The answer refreshes the stored profile and balance in the request layer.
        services().rpc->GetUserData(profile ? profile->UserId : QString(), [](const UserProfileModel &) {});
    }
}

} // namespace ludo
