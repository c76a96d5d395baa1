#pragma once

#include "services/audio/SoundOutput.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class QMediaDevices;
class QSoundEffect;

namespace ludo {

// Plays the bundled clips through one QSoundEffect per clip, created (and its clip decoded) the
// first time the clip is asked for. The audio devices are looked up only when first needed, or
// when prepare() asks for it: finding them starts the media backend, which a program should not
// wait for before it shows anything. Without an audio output device (headless machines, CI) every
// request is accepted and counted but nothing is loaded or played, so nothing waits on a device or
// warns per sound; the output wakes up when a device appears.
class SoundEffectOutput : public QObject, public SoundOutput
{
    Q_OBJECT
public:
    explicit SoundEffectOutput(QObject *parent = nullptr);
    ~SoundEffectOutput() override;

    // Looks the devices up now rather than at the first sound.
    void prepare() { devices(); }
    // Where the diagnostic lines go (the log of the program, when this output is in a module);
    // LUDO_LOG when unset.
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    void play(AUDIO id) override;
    void stop(AUDIO id) override;
    bool isPlaying(AUDIO id) const override;
    void setLooping(AUDIO id, bool looping) override;

    // True while no audio output device is present.
    bool isSilent()
    {
        devices();
        return m_silent;
    }
    int playRequestCount(AUDIO id) const { return m_requests.value(id, 0); }
    int loadedClipCount() const { return int(m_effects.size()); }

private:
    QSoundEffect *effect(AUDIO id);
    QMediaDevices *devices();
    void updateDevices();
    void log(const QString &line) const;

    QMediaDevices *m_devices = nullptr;
    bool m_silent = true;
    QHash<AUDIO, QSoundEffect *> m_effects;
    QHash<AUDIO, bool> m_looping;
    QHash<AUDIO, int> m_requests;
    std::function<void(const QString &)> m_log;
};

} // namespace ludo
