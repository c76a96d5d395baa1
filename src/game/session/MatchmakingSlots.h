#pragma once

#include <QString>

#include <array>

namespace ludo {

// The matchmaking panel's slots while an online table waits for players: slot 0 is always the
// local user's, slots 1 to 3 go to the others in the order they are seated, and a player keeps
// the slot it was given for as long as it stays.
class MatchmakingSlots
{
public:
    static constexpr int Slots = 3;

    // Every opponent slot free again.
    void reset() { m_holders.fill(QString()); }
    // The slot of a seated player: 0 for the local user, the slot already holding userId, else the
    // first free one, which it then holds; -1 when every slot is taken.
    int join(const QString &userId, bool isLocalUser);
    // Frees the slot holding userId: its number, or -1 when no slot holds the user.
    int leave(const QString &userId);

private:
    std::array<QString, Slots> m_holders; // slot 1 + i, empty when free
};

} // namespace ludo
