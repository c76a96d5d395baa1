#pragma once

#include "services/core/AllowedUrl.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ludo {

class DialogPanel;
namespace net {
class RpcController;
}

// What the information screens need from the rest of the application: the request layer, the
// click sound, the system's URL opener and whether plain http addresses are allowed (development).
struct InfoServices
{
    net::RpcController *rpc = nullptr;
    std::function<void()> clickSound;
    std::function<bool(const QUrl &)> openUrl;
    bool allowHttp = false;
};

// What every information screen shares: a title, a panel that slides in from the left and out
// again, and the close buttons (click sound, slide out, the data loader hidden).
class InfoDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QObject *panel READ panelObject CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    InfoDialog(InfoServices services, QObject *parent);

    DialogPanel *panel() const { return m_panel; }
    QObject *panelObject() const;
    bool isVisible() const;
    QString title() const { return m_title; }

    // BtnOff and BtnClose.
    Q_INVOKABLE void HideDialog();

Q_SIGNALS:
    void visibleChanged();
    void titleChanged();

protected:
    void setTitle(const QString &title);
    void openPanel();
    void closePanel();
    void playClick() const;
    const InfoServices &services() const { return m_services; }
    // Runs when a closing has begun: a screen stops what it started.
    virtual void closing() {}

private:
    InfoServices m_services;
    DialogPanel *m_panel;
    QString m_title;
};

} // namespace ludo
