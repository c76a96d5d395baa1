#pragma once

#include "services/audio/Audio.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace ludo {

// Where sounds end up. AudioManager decides what to play; an output only plays it.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Starts the clip from its beginning, restarting it when it already plays.
    virtual void play(AUDIO id) = 0;
    virtual void stop(AUDIO id) = 0;
    virtual bool isPlaying(AUDIO id) const = 0;
    virtual void setLooping(AUDIO id, bool looping) = 0;
};

// Keeps what was asked of it instead of making a sound. A clip counts as playing from play()
// until stop() or finish() (clips have no length here).
class RecordingSoundOutput : public SoundOutput
{
public:
    enum class Action { Play, Stop };
    struct Event
    {
        Action action;
        AUDIO id;
        bool operator==(const Event &) const = default;
    };

    void play(AUDIO id) override;
    void stop(AUDIO id) override;
    bool isPlaying(AUDIO id) const override { return m_playing.contains(id); }
    void setLooping(AUDIO id, bool looping) override { m_looping[id] = looping; }

    bool isLooping(AUDIO id) const { return m_looping.value(id, false); }
    // The clip ran to its end by itself.
    void finish(AUDIO id) { m_playing.remove(id); }

    const QList<Event> &events() const { return m_events; }
    int playCount(AUDIO id) const;
    void clear() { m_events.clear(); }

private:
    QList<Event> m_events;
    QSet<AUDIO> m_playing;
    QHash<AUDIO, bool> m_looping;
};

} // namespace ludo
