#pragma once

#include "platform/Random.h"
#include "records/EventRecords.h"
#include "records/EventVocabulary.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace ludo::server {

// Where a table's events go: one payload to one seated user. The room, owner and everyone-but
// helpers of the referee come down to this, so a table runs and is tested without sockets.
class TableOutput
{
public:
    virtual ~TableOutput() = default;
    virtual void send(const QString &userId, LEventCode code, const QJsonValue &payload) = 0;
};

// Where a table's secrets come from: the server's seed for the dice, the bots' seeds and the hand
// id. Every number of the game is derived from them (rules/FairDice.h). Production reads the
// system's cryptographic source; tests and the simulator replay a seed.
class DiceSource
{
public:
    virtual ~DiceSource() = default;
    virtual QByteArray bytes(int count) = 0;
};

class SystemDice final : public DiceSource
{
public:
    QByteArray bytes(int count) override
    {
        QByteArray out(count, Qt::Uninitialized);
        for (char &c : out)
            c = char(QRandomGenerator::system()->bounded(256));
        return out;
    }
};

class SeededDice final : public DiceSource
{
public:
    explicit SeededDice(quint64 seed) : m_random(seed) {}
    QByteArray bytes(int count) override
    {
        QByteArray out(count, Qt::Uninitialized);
        for (char &c : out)
            c = char(m_random.range(0, 256));
        return out;
    }

private:
    Random m_random;
};

// The money of one table: entries at the start, the prize at the end, even/odd chances between.
// Amounts are whole paise. The referee asks; the bank writes the ledger.
class TableBank
{
public:
    virtual ~TableBank() = default;
    // The balance the user may spend, nullopt for a user the bank does not know.
    virtual std::optional<qint64> balance(const QString &userId) const = 0;
    // Debits every entry in one transaction under the hand; false (and nothing written) when any
    // user cannot pay, with those users in *short.
    virtual bool chargeEntries(const QString &handId, const QList<QString> &userIds, qint64 amount,
                               QList<QString> *shortOf) = 0;
    // One purchase of even/odd chances; false when the balance does not cover it.
    virtual bool chargeEvenOdd(const QString &handId, const QString &userId, qint64 amount) = 0;
    // Credits the prize (0: none) in one transaction and tells the players their balances.
    virtual void settle(const QString &handId, const QString &winnerId, qint64 prize,
                        const QList<QString> &players) = 0;
};

// The board of a tournament: who leads it, and where a finished entry's score is kept. The referee
// of a tournament table asks; the fee was taken when the entry was bought, never by the table.
class TournamentBoard
{
public:
    virtual ~TournamentBoard() = default;
    // The best score so far (an empty record when nobody has finished).
    virtual TournyTopPlayerInfo leader(const QString &tournamentId) const = 0;
    // Keeps the entry's score (once) and answers what the player is told: the tournament's best
    // score, this one and the entries the player has left.
    virtual TournyGameEndData finish(const QString &tournamentId, qint64 entryId, const QString &userId, int score) = 0;
};

} // namespace ludo::server
