#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>

namespace ludo::rules {

// Provably fair numbers for an online game. The referee commits to a secret server seed (its
// SHA-256 goes out with the hand id), each player adds a seed of its own, and every number of the
// game is derived from them; at the end the server seed is revealed and anyone can recompute every
// number. docs/fair-dice.md is the public description of the bytes below; keep the two in step.
namespace fair {

inline constexpr int ServerSeedSize = 32;
inline constexpr int MaxPlayerSeedSize = 64;
inline constexpr int Seats = 4;

using PlayerSeeds = std::array<QByteArray, Seats>;

QByteArray commitment(QByteArrayView serverSeed); // SHA-256

// The HMAC input of one block of one draw:
//   u16 length | hand id (UTF-8) | 4 x (u16 length | player seed), seat 0 first |
//   u32 turn sequence | u16 length | purpose (ASCII) | u32 block counter
// all integers big-endian.
QByteArray message(const QString &handId, const PlayerSeeds &seeds, quint32 seq, QByteArrayView purpose,
                   quint32 block);

// A number in [low, high], by rejection sampling over the big-endian 32-bit words of
// HMAC-SHA256(server seed, message): the first word below 2^32 - (2^32 mod n) gives low + word mod n,
// n = high - low + 1; when all eight words of a block are rejected the next block is used.
int derive(QByteArrayView serverSeed, const QString &handId, const PlayerSeeds &seeds, quint32 seq,
           QByteArrayView purpose, int low, int high);

// One number of a game as the server drew it.
struct Draw
{
    quint32 seq = 0;
    QByteArray purpose;
    int low = 0;
    int high = 0;
    int value = 0;
    bool operator==(const Draw &) const = default;
};

// The die face a draw stands for: the even/odd picks draw the index of the face (n_even: 1..3 for
// 2, 4, 6; n_odd: 1..3 for 1, 3, 5), every other purpose the number itself.
int shownNumber(const Draw &draw);

// One die the players saw roll (ON_DICE_ROLL_RESPONSE): the turn and the seat.
struct Roll
{
    quint32 seq = 0;
    int pos = 0;
    int number = 0;
    bool operator==(const Roll &) const = default;
};

// The whole record of a game's chance: what the server reveals at the end and serves afterwards.
struct HandRecord
{
    QString handId;
    QByteArray seedHash;   // the commitment sent before the game
    QByteArray serverSeed; // empty until the game is over
    PlayerSeeds playerSeeds;
    QList<Draw> draws;
    QList<Roll> rolls;

    QJsonObject toJson() const;
    static bool fromJson(const QJsonObject &object, HandRecord *out, QString *error = nullptr);
};

// The dice of one game: draws through derive() and keeps the record.
class FairDice
{
public:
    FairDice() = default;
    FairDice(QByteArray serverSeed, QString handId);

    // A player's seed, by seat. The seeds are sealed by the first draw: one set later is ignored.
    void setPlayerSeed(int pos, QByteArray seed);
    bool sealed() const { return !m_record.draws.isEmpty(); }
    int draw(quint32 seq, QByteArrayView purpose, int low, int high);
    void rolled(quint32 seq, int pos, int number) { m_record.rolls << Roll{seq, pos, number}; }

    const HandRecord &record() const { return m_record; }
    // The record with the server seed: for the end of the game only.
    HandRecord revealed() const;
    // The record without it: safe at any time.
    HandRecord committed() const;

private:
    HandRecord m_record;
    QByteArray m_serverSeed;
};

// What a check of a record found. rolls counts the dice checked.
struct Verdict
{
    bool ok = false;
    int rolls = 0;
    QString problem; // the first mismatch, for the log and the warning
};

// Checks SHA-256(server seed) = commitment, recomputes every draw, and that every roll shown was a
// number the server drew for that turn.
Verdict verify(const HandRecord &record);
// The same, and that the rolls one screen saw (by seat and number, in order) are the record's.
Verdict verifySeen(const HandRecord &record, const QList<std::pair<int, int>> &seen);

} // namespace fair
} // namespace ludo::rules
