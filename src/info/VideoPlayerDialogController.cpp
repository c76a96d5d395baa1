/*
 * Drives the how-to-play video panel around a player that lives in the view. InitDialog publishes
 * the address, opens the panel and raises the data loader; the view then reports through
 * playbackStarted or playbackFailed, and closing() stops playback and lowers the loader again.
 */
#include "info/VideoPlayerDialogController.h"

#include "platform/Log.h"
#include "services/core/ApplicationManager.h"
#include "services/feedback/ApplicationDialogManager.h"

namespace ludo {

namespace {

void dataLoader(bool shown)
{
    if (auto *dialogs = ApplicationDialogManager::Instance())
        shown ? dialogs->ShowDataLoader() : dialogs->HideDataLoader();
}

} // namespace

VideoPlayerDialogController::VideoPlayerDialogController(InfoServices services, QObject *parent)
    : InfoDialog(std::move(services), parent)
{
    setTitle(QStringLiteral("How to Play"));
}

void VideoPlayerDialogController::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void VideoPlayerDialogController::InitDialog(const QString &url)
{
    const auto allowed = allowedUrl(url, services().allowHttp);
    m_source = allowed.value_or(QUrl());
    Q_EMIT sourceChanged();
    openPanel();
    dataLoader(true);
    // A refused address has already cleared the source and opened the panel, so this takes the
    // ordinary failure path: loader down, message shown, panel closed, and playing is not set.
    if (!allowed)
        return playbackFailed(QStringLiteral("address not allowed"));
    setPlaying(true);
}

void VideoPlayerDialogController::playbackStarted() { dataLoader(false); }

void VideoPlayerDialogController::playbackFailed(const QString &why)
{
    LUDO_LOG(QStringLiteral("VideoPlayerDialogController::playback failed: ") + why);
    dataLoader(false);
    if (auto *application = ApplicationManager::Instance())
        application->ShowToast(FailedMessage, true);
    closePanel();
}

void VideoPlayerDialogController::skip()
{
    playClick();
    closePanel();
}

void VideoPlayerDialogController::closing()
{
    setPlaying(false);
    dataLoader(false);
}

} // namespace ludo
