/*
 * Holds one share request and drives the dialog that shows it. Share stores the request, announces
 * it and opens the panel; CopyText and ShowFile then act on what is stored, and HideDialog closes
 * the panel. The click sound, copying and URL opening come from the callbacks in Services, each
 * checked before it is called.
 */
#include "services/share/ShareDialogController.h"

#include "platform/Log.h"
#include "services/animation/AnimationController.h"
#include "services/animation/DialogPanel.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace ludo {

ShareDialogController::ShareDialogController(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_panel(new DialogPanel(true, this))
{
    connect(m_panel, &DialogPanel::visibleChanged, this, &ShareDialogController::visibleChanged);
}

bool ShareDialogController::isVisible() const { return m_panel->isVisible(); }

QObject *ShareDialogController::panelObject() const { return m_panel; }

QUrl ShareDialogController::fileUrl() const
{
    // The file is looked up on every call, so one deleted after Share gives an empty URL.
    return m_request.file.isEmpty() || !QFileInfo::exists(m_request.file) ? QUrl() : QUrl::fromLocalFile(m_request.file);
}

QString ShareDialogController::fileName() const { return QFileInfo(m_request.file).fileName(); }

void ShareDialogController::Share(const QString &file, const QString &subject, const QString &text)
{
    // Stored before contentChanged is emitted, because listeners read the new content back through
    // the getters.
    m_request = {file, subject, text};
    setCopied(false);
    Q_EMIT contentChanged();
    LUDO_LOG(QStringLiteral("ShareDialogController::Share %1 (%2 characters, file %3)")
                 .arg(subject)
                 .arg(text.size())
                 .arg(fileName()));
    // The callback may run after this controller and its child panel are gone; the QPointer is
    // null by then.
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::OpenAnimate(m_panel, AnimationController::Pop, [panel] {
        if (!panel)
            return;
        panel->bringToFront();
        panel->setVisible(true);
    });
}

void ShareDialogController::click() const
{
    if (m_services.clickSound)
        m_services.clickSound();
}

void ShareDialogController::setCopied(bool copied)
{
    // Signals only real changes, so copying twice emits copiedChanged once until the next Share
    // resets the flag.
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged();
}

void ShareDialogController::CopyText()
{
    click();
    // The subject goes first, as a mail or a chat message would show it.
    const QString whole = m_request.subject.isEmpty() ? m_request.text : m_request.subject + QLatin1Char('\n') + m_request.text;
    // An installed copyText replaces the system clipboard. For subject "Hi" and text "Join",
    // either one receives "Hi", a line break and "Join".
    if (m_services.copyText)
        m_services.copyText(whole);
    else if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(whole);
    setCopied(true);
}

void ShareDialogController::ShowFile()
{
    click();
    const QUrl url = fileUrl();
    if (url.isEmpty() || !m_services.openUrl)
        return;
    m_services.openUrl(url);
}

void ShareDialogController::HideDialog()
{
    // A hidden dialog neither clicks nor animates. The panel is hidden only in the callback given
    // to CloseAnimate, so it can stay visible while closing.
    if (!isVisible())
        return;
    click();
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::CloseAnimate(m_panel, AnimationController::Pop, [panel] {
        if (panel)
            panel->setVisible(false);
    });
}

} // namespace ludo
