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
    // SET_PLAYER_TURN: the seat's turn and its number in the fair dice (0 from a server without it).
    void turnGiven(const QString &userId, int pos, int seq);
    // The player's own tap: its die rolls here, the server sends no echo. A second tap of the same
    // number in the same turn (the turn offered again by a resync after a drop lost the first tap)
    // is that turn's one roll shown again, not another: the server takes one roll a turn.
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
        int seq = 0; // the own tap's turn, 0 when unknown
    };
    QString m_handId;
    QByteArray m_seedHash;
    QByteArray m_mySeed;
    QHash<QString, int> m_pos;
    QHash<QString, int> m_turnSeq; // the turn each seat was given last
    QList<Seen> m_seen;
};

} // namespace ludo
