#pragma once

#include "info/InfoDialog.h"

namespace ludo {

// The web page screen (payment, ledger, rules pages). No web engine is shipped on the desktop, so
// the page opens in the system browser and this panel stays with its title, its address, "Open
// again" and "Close". Only an allowed address is opened. Closing always asks the server for the
// profile once, so that a payment or a ledger change made on the page shows at once.
class BrowserController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(bool refused READ isRefused NOTIFY addressChanged)
public:
    BrowserController(InfoServices services, QObject *parent = nullptr);

    Q_INVOKABLE void LoadPage(const QString &url, const QString &title);
    Q_INVOKABLE void openAgain();
    Q_INVOKABLE void close();

    // The address without its query and fragment: payment pages carry tokens there.
    QString address() const { return m_shown; }
    bool isRefused() const { return m_refused; }

Q_SIGNALS:
    void addressChanged();

private:
    void open();
    QUrl m_url;
    QString m_shown;
    bool m_refused = false;
    bool m_open = false;
};

} // namespace ludo
