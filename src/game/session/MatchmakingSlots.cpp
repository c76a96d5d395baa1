/*
 * Hands out and frees the opponents' slots; an empty string marks a free one, so an empty opponent
 * id is refused.
 */
#include "game/session/MatchmakingSlots.h"

namespace ludo {

int MatchmakingSlots::join(const QString &userId, bool isLocalUser)
{
    if (isLocalUser)
        return 0;
    if (userId.isEmpty())
        return -1;
    // Holders are searched before free slots: after A leaves slot 1, B joining again still gets 2.
    for (int i = 0; i < Slots; ++i) {
        if (m_holders[i] == userId)
            return i + 1;
    }
    for (int i = 0; i < Slots; ++i) {
        if (m_holders[i].isEmpty()) {
            m_holders[i] = userId;
            return i + 1;
        }
    }
    return -1;
}

int MatchmakingSlots::leave(const QString &userId)
{
    if (userId.isEmpty())
        return -1;
    for (int i = 0; i < Slots; ++i) {
        if (m_holders[i] == userId) {
            m_holders[i].clear();
            return i + 1;
        }
    }
    return -1;
}

} // namespace ludo
