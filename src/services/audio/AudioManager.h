#pragma once

#include "services/audio/Audio.h"
#include "services/audio/SoundOutput.h"

#include <QObject>

#include <functional>
#include <memory>

namespace ludo {

// Plays the short sounds and the background music, each only while the user has it switched on.
//
// One manager serves the whole run (the composition root makes it and it outlives every scene).
// A manager made while another is the instance is redundant: it never becomes the instance, stays
// silent and deletes itself from the event loop. Code that may make such a second manager must
// create it on the heap and not delete it itself (a parent is fine).
class AudioManager : public QObject
{
    Q_OBJECT
public:
    // The user's switches, read at the moment of each request. The defaults read the stored
    // settings (sound effects, background music).
    struct Gates
    {
        std::function<bool()> soundEffects;
        std::function<bool()> backgroundMusic;
    };
    static Gates preferenceGates();

    explicit AudioManager(std::unique_ptr<SoundOutput> output, QObject *parent = nullptr);
    AudioManager(std::unique_ptr<SoundOutput> output, Gates gates, QObject *parent = nullptr);
    ~AudioManager() override;

    static AudioManager *Instance();
    bool isInstance() const { return Instance() == this; }
    // Plays id through the live AudioManager; nothing when there is none (headless programs).
    static void PlayIfLive(ludo::app::AUDIO id);

    // Effects 0..17 when sound effects are on; BACKGROUND_MUSIC and EXTRA_ROLL play nothing.
    Q_INVOKABLE void Play(ludo::app::AUDIO id);
    // Stops an effect whatever the setting, so switching sounds off never leaves one running.
    Q_INVOKABLE void Stop(ludo::app::AUDIO id);
    // Starts the looping music when background music is on; a playing loop continues.
    Q_INVOKABLE void PlayBackgroundSound();
    Q_INVOKABLE void StopBackgroundSound();

    SoundOutput &output() { return *m_output; }

private:
    std::unique_ptr<SoundOutput> m_output;
    Gates m_gates;
};

} // namespace ludo
