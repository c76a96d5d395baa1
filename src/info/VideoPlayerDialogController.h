#pragma once

#include "info/InfoDialog.h"

namespace ludo {

// The how-to-play video: the data loader until playback starts, skip to stop and close. The view
// plays `source` while `playing` and reports back when playback started or failed; a failure hides
// the loader, says so and closes, so the loader never covers the skip button for good.
class VideoPlayerDialogController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
public:
    VideoPlayerDialogController(InfoServices services, QObject *parent = nullptr);

    Q_INVOKABLE void InitDialog(const QString &url);
    Q_INVOKABLE void skip();
    Q_INVOKABLE void playbackStarted();
    Q_INVOKABLE void playbackFailed(const QString &why);

    QUrl source() const { return m_source; }
    bool isPlaying() const { return m_playing; }

    static inline const QString FailedMessage = QStringLiteral("The video could not be played.");

Q_SIGNALS:
    void sourceChanged();
    void playingChanged();

protected:
    void closing() override;

private:
    void setPlaying(bool playing);
    QUrl m_source;
    bool m_playing = false;
};

} // namespace ludo
