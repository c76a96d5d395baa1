#pragma once

#include "platform/Random.h"
#include "records/EventVocabulary.h"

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

// The table's dice: a number in [low, high]. Production draws from the system's secure source;
// tests and the simulator replay a seed.
class DiceSource
{
public:
    virtual ~DiceSource() = default;
    virtual int between(int low, int high) = 0;
};

class SystemDice final : public DiceSource
{
public:
    int between(int low, int high) override { return int(QRandomGenerator::system()->bounded(low, high + 1)); }
};

class SeededDice final : public DiceSource
{
public:
    explicit SeededDice(quint64 seed) : m_random(seed) {}
    int between(int low, int high) override { return m_random.range(low, high + 1); }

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

} // namespace ludo::server
