#pragma once

#include "rules/FairDice.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace ludo {

// This screen's side of the fair dice: the commitment of GAME_HAND_ID, the seed it adds, the dice
// it showed, and the check of the server's reveal at the end of the game.
class FairDiceCheck
{
public:
    struct Result
    {
        enum State { None, Verified, Mismatch };
        State state = None; // None: the server made no commitment, nothing to check
        int rolls = 0;
        QString problem;
        QString handId, seed, hash; // hex
    };

    // GAME_HAND_ID. Returns the seed (hex) to send when the server committed to its dice, empty
    // otherwise. The same hand again (a reconnect) keeps what was seen.
    QString committed(const QString &handId, const QString &seedHash);
    // Who sits where, on the server's numbering (SET_PLAYER_DATA, ON_DICE_ROLL_RESPONSE).
    void seat(const QString &userId, int pos) { m_pos.insert(userId, pos); }
    // The player's own tap: its die rolls here, the server sends no echo.
    void rolledHere(const QString &userId, int number);
    // A die ON_DICE_ROLL_RESPONSE showed; it replaces the own tap just before it when the server
    // corrected that roll.
    void rollShown(const QString &userId, int pos, int number);
    // SET_GAME_OVER's Fair record.
    Result check(const QJsonValue &reveal) const;

private:
    struct Seen
    {
        QString userId;
        int number = 0;
        bool tapped = false;
    };
    QString m_handId;
    QByteArray m_seedHash;
    QByteArray m_mySeed;
    QHash<QString, int> m_pos;
    QList<Seen> m_seen;
};

} // namespace ludo
