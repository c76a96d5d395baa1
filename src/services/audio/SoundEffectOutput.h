#pragma once

#include "services/audio/SoundOutput.h"

#include <QHash>
#include <QObject>

#include <memory>

class QMediaDevices;
class QSoundEffect;

namespace ludo {

// Plays the bundled clips through one QSoundEffect per clip, created the first time the clip is
// asked for. Without an audio output device (headless machines, CI) every request is accepted and
// counted but nothing is loaded or played, so nothing waits on a device or warns per sound; the
// output wakes up when a device appears.
class SoundEffectOutput : public QObject, public SoundOutput
{
    Q_OBJECT
public:
    explicit SoundEffectOutput(QObject *parent = nullptr);
    ~SoundEffectOutput() override;

    void play(AUDIO id) override;
    void stop(AUDIO id) override;
    bool isPlaying(AUDIO id) const override;
    void setLooping(AUDIO id, bool looping) override;

    // True while no audio output device is present.
    bool isSilent() const { return m_silent; }
    int playRequestCount(AUDIO id) const { return m_requests.value(id, 0); }
    int loadedClipCount() const { return int(m_effects.size()); }

private:
    QSoundEffect *effect(AUDIO id);
    void updateDevices();

    QMediaDevices *m_devices = nullptr;
    bool m_silent = true;
    QHash<AUDIO, QSoundEffect *> m_effects;
    QHash<AUDIO, bool> m_looping;
    QHash<AUDIO, int> m_requests;
};

} // namespace ludo
