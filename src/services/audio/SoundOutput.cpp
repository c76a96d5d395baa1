/*
 * Records play and stop requests in order, while a separate set tracks which clips count as
 * playing.
 */
#include "services/audio/SoundOutput.h"

#include <algorithm>

namespace ludo {

void RecordingSoundOutput::play(AUDIO id)
{
    // A repeated play adds another event, but the set holds the id once.
    m_events.append({Action::Play, id});
    m_playing.insert(id);
}

void RecordingSoundOutput::stop(AUDIO id)
{
    m_events.append({Action::Stop, id});
    m_playing.remove(id);
}

int RecordingSoundOutput::playCount(AUDIO id) const
{
    return int(std::count(m_events.cbegin(), m_events.cend(), Event{Action::Play, id}));
}

} // namespace ludo
