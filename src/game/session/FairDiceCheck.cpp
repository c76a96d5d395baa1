/*
 * Logs the dice shown during a hand and, at its end, compares them with the server's reveal.
 * committed opens the hand and supplies this side's seed, the turn and roll calls fill m_seen, and
 * check turns user ids into seats and lets rules::fair judge the list. While m_seedHash is empty
 * no roll is logged and check returns None.
 */
#include "game/session/FairDiceCheck.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace ludo {

QString FairDiceCheck::committed(const QString &handId, const QString &seedHash)
{
    const QByteArray hash = QByteArray::fromHex(seedHash.toLatin1());
    // A new hand starts an empty log and a new seed; seats are kept. The same hand returns the
    // seed it had, so a repeated announcement does not change the answer.
    if (handId != m_handId) {
        m_handId = handId;
        m_seen.clear();
        m_turnSeq.clear();
        m_mySeed.clear();
    }
    // A hash is accepted at 32 bytes, that is 64 hex digits; another length counts as no
    // commitment.
    m_seedHash = hash.size() == 32 ? hash : QByteArray();
    if (m_seedHash.isEmpty())
        return {};
    if (m_mySeed.isEmpty()) {
        m_mySeed.resize(rules::fair::ServerSeedSize);
        for (char &c : m_mySeed)
            c = char(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(m_mySeed.toHex());
}

void FairDiceCheck::turnGiven(const QString &userId, int pos, int seq)
{
    seat(userId, pos);
    m_turnSeq.insert(userId, seq);
}

void FairDiceCheck::rolledHere(const QString &userId, int number)
{
    if (m_seedHash.isEmpty())
        return;
    // An unknown turn gives 0, which switches the repeat test off. In turn 7 a second tap of 4 is
    // dropped, while a tap of 5 is logged.
    const int seq = m_turnSeq.value(userId);
    // Nothing shown since the last tap, in the same turn: the turn came back without its roll.
    if (seq > 0 && !m_seen.isEmpty()) {
        const Seen &last = m_seen.last();
        if (last.tapped && last.userId == userId && last.seq == seq && last.number == number)
            return;
    }
    m_seen << Seen{userId, number, true, seq};
}

void FairDiceCheck::rollShown(const QString &userId, int pos, int number)
{
    seat(userId, pos);
    if (m_seedHash.isEmpty())
        return;
    if (!m_seen.isEmpty() && m_seen.last().tapped && m_seen.last().userId == userId) {
        // A tap of 3 answered with 5 leaves just the 5, no longer marked as tapped, so the next
        // answer adds an entry.
        m_seen.last() = Seen{userId, number, false};
        return;
    }
    m_seen << Seen{userId, number, false};
}

FairDiceCheck::Result FairDiceCheck::check(const QJsonValue &reveal) const
{
    Result result;
    if (m_seedHash.isEmpty())
        return result;
    result.handId = m_handId;
    result.hash = QString::fromLatin1(m_seedHash.toHex());
    // Set early so that the returns below report a mismatch.
    result.state = Result::Mismatch;
    rules::fair::HandRecord record;
    QString error;
    if (!reveal.isObject()) {
        result.problem = QStringLiteral("the server did not reveal its seed");
        return result;
    }
    if (!rules::fair::HandRecord::fromJson(reveal.toObject(), &record, &error)) {
        result.problem = QStringLiteral("the reveal is not readable: %1").arg(error);
        return result;
    }
    result.seed = QString::fromLatin1(record.serverSeed.toHex());
    if (record.handId != m_handId || record.seedHash != m_seedHash) {
        result.problem = QStringLiteral("the reveal is for another commitment than the one sent before the game");
        return result;
    }
    QList<std::pair<int, int>> seen;
    for (const Seen &s : m_seen) {
        const auto pos = m_pos.constFind(s.userId);
        if (pos != m_pos.constEnd())
            seen << std::pair{*pos, s.number};
    }
    rules::fair::Verdict verdict = rules::fair::verifySeen(record, seen);
    if (!verdict.ok && !m_seen.isEmpty() && m_seen.last().tapped && !seen.isEmpty()) {
        // The own tap of the game's last moment, which the server never answers: when the game
        // ended before the roll reached it (the clock ran out, the turn timed out) it is in no
        // record. Every roll before it must still be there.
        seen.removeLast();
        const rules::fair::Verdict before = rules::fair::verifySeen(record, seen);
        // The shorter list counts only if it passes; otherwise the verdict on the full list
        // stands.
        if (before.ok)
            verdict = before;
    }
    result.rolls = verdict.rolls;
    result.problem = verdict.problem;
    result.state = verdict.ok ? Result::Verified : Result::Mismatch;
    return result;
}

} // namespace ludo
