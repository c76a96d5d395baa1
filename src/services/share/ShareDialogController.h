#pragma once

#include "platform/services/ShareSheet.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace ludo {

class DialogPanel;

// The desktop's share sheet: a "Share" dialog showing the subject, the text and a preview of the
// attached picture, with "Copy text" (the system clipboard), "Show file" (the system's file
// viewer, through the URL opener) and "Close". What a phone would hand to another application is
// left for the person to take from here.
class ShareDialogController : public QObject, public ShareSheet
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QObject *panel READ panelObject CONSTANT)
    Q_PROPERTY(QString subject READ subject NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY contentChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY contentChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
public:
    struct Services
    {
        std::function<void()> clickSound;
        std::function<bool(const QUrl &)> openUrl; // the system's opener of a local file
        std::function<void(const QString &)> copyText; // empty: the application's clipboard
    };

    explicit ShareDialogController(Services services, QObject *parent = nullptr);

    void Share(const QString &file, const QString &subject, const QString &text) override;

    Q_INVOKABLE void CopyText();
    Q_INVOKABLE void ShowFile();
    Q_INVOKABLE void HideDialog();

    bool isVisible() const;
    QObject *panelObject() const;
    DialogPanel *panel() const { return m_panel; }
    QString subject() const { return m_request.subject; }
    QString text() const { return m_request.text; }
    QString file() const { return m_request.file; }
    QUrl fileUrl() const;
    QString fileName() const;
    bool copied() const { return m_copied; }

Q_SIGNALS:
    void visibleChanged();
    void contentChanged();
    void copiedChanged();

private:
    void click() const;
    void setCopied(bool copied);

    Services m_services;
    DialogPanel *m_panel;
    ShareRequest m_request;
    bool m_copied = false;
};

} // namespace ludo
