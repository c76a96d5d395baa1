/*
 * Turns a server seed, a hand id, four player seeds and a turn's sequence and purpose into numbers
 * that can be recomputed later. FairDice hashes its seed on construction, takes player seeds until
 * the first draw, then logs draws and rolls in a HandRecord. That record travels as JSON, without
 * the server seed until it is revealed. Drawing and checking both go through derive(), so verify()
 * can repeat each logged draw and match the rolls to them, and verifySeen() adds a comparison with
 * what one screen showed.
 */
#include "rules/FairDice.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <algorithm>
#include <cctype>

namespace ludo::rules::fair {

namespace {

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// The length in front keeps neighbouring fields apart: "ab" then "c" gives 00 02 61 62 00 01 63,
// while "a" then "bc" gives 00 01 61 00 02 62 63. Without it both would feed the same bytes to the
// HMAC.
void appendField(QByteArray &out, QByteArrayView field)
{
    appendU16(out, quint16(field.size()));
    out.append(field);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Strict hex reading: maxSize counts decoded bytes, and on failure *out is left untouched. An
// empty string passes and gives empty bytes, which lets a seat without a seed survive the trip
// through toJson() and fromJson().
bool unhex(const QJsonValue &value, QByteArray *out, int maxSize)
{
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toLatin1();
    if (text.size() % 2 != 0 || text.size() > 2 * maxSize)
        return false;
    // QByteArray::fromHex() skips characters that are not hex digits instead of failing, so they
    // have to be caught beforehand.
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    *out = QByteArray::fromHex(text);
    return true;
}

} // namespace

QByteArray commitment(QByteArrayView serverSeed)
{
    return QCryptographicHash::hash(serverSeed, QCryptographicHash::Sha256);
}

QByteArray message(const QString &handId, const PlayerSeeds &seeds, quint32 seq, QByteArrayView purpose,
                   quint32 block)
{
    QByteArray out;
    appendField(out, handId.toUtf8());
    // A seat without a seed still adds its zero length, so the later seeds keep their places. The
    // cut matches the one in setPlayerSeed().
    for (const QByteArray &seed : seeds)
        appendField(out, seed.left(MaxPlayerSeedSize));
    appendU32(out, seq);
    appendField(out, purpose);
    appendU32(out, block);
    return out;
}

int derive(QByteArrayView serverSeed, const QString &handId, const PlayerSeeds &seeds, quint32 seq,
           QByteArrayView purpose, int low, int high)
{
    // A range of one value needs no hash. FairDice::draw() still logs such a draw, and that seals
    // the seeds too.
    if (high <= low)
        return low;
    // Widened before subtracting, because high - low can exceed an int.
    const quint64 n = quint64(qint64(high) - qint64(low)) + 1;
    // The largest multiple of n that fits in 2^32, so each remainder is equally likely. For a die
    // n is 6 and 2^32 mod 6 is 4, giving 4294967292: the top four words are rejected, where a bare
    // modulo would favour remainders 0 to 3.
    const quint64 limit = (quint64(1) << 32) - ((quint64(1) << 32) % n);
    for (quint32 block = 0;; ++block) {
        const QByteArray mac = QMessageAuthenticationCode::hash(message(handId, seeds, seq, purpose, block),
                                                                serverSeed.toByteArray(),
                                                                QCryptographicHash::Sha256);
        for (int i = 0; i + 4 <= mac.size(); i += 4) {
            const quint64 word = qFromBigEndian<quint32>(mac.constData() + i);
            if (word < limit)
                return low + int(word % n);
        }
    }
}

// Rolls hold faces while draws hold raw values, so verify() needs this to compare them: an n_odd
// draw of 2 shows a 3, an n_even draw of 2 shows a 4.
int shownNumber(const Draw &draw)
{
    if (draw.purpose == "n_even")
        return 2 * draw.value;
    if (draw.purpose == "n_odd")
        return 2 * draw.value - 1;
    return draw.value;
}

QJsonObject HandRecord::toJson() const
{
    QJsonArray seeds;
    for (const QByteArray &seed : playerSeeds)
        seeds << hex(seed);
    QJsonArray drawList;
    for (const Draw &d : draws) {
        drawList << QJsonObject{{QStringLiteral("Seq"), qint64(d.seq)},
                                {QStringLiteral("Purpose"), QString::fromLatin1(d.purpose)},
                                {QStringLiteral("Low"), d.low},
                                {QStringLiteral("High"), d.high},
                                {QStringLiteral("Value"), d.value}};
    }
    QJsonArray rollList;
    for (const Roll &r : rolls) {
        rollList << QJsonObject{{QStringLiteral("Seq"), qint64(r.seq)},
                                {QStringLiteral("Pos"), r.pos},
                                {QStringLiteral("Number"), r.number}};
    }
    QJsonObject out{{QStringLiteral("HandId"), handId},
                    {QStringLiteral("SeedHash"), hex(seedHash)},
                    {QStringLiteral("PlayerSeeds"), seeds},
                    {QStringLiteral("Draws"), drawList},
                    {QStringLiteral("Rolls"), rollList}};
    // The key is left out rather than written empty; fromJson() accepts its absence, and verify()
    // then reports the seed as not revealed.
    if (!serverSeed.isEmpty())
        out.insert(QStringLiteral("ServerSeed"), hex(serverSeed));
    return out;
}

// Everything is read into a local record and moved to *out only at the end, so a failure leaves
// *out as it was. Missing Draws or Rolls read as empty lists, but PlayerSeeds must have four
// entries.
bool HandRecord::fromJson(const QJsonObject &object, HandRecord *out, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    HandRecord record;
    if (!object.value(QLatin1String("HandId")).isString())
        return fail(QStringLiteral("no HandId"));
    record.handId = object.value(QLatin1String("HandId")).toString();
    // unhex() only caps the size, so a shorter hash needs the second test.
    if (!unhex(object.value(QLatin1String("SeedHash")), &record.seedHash, 32) || record.seedHash.size() != 32)
        return fail(QStringLiteral("no SeedHash"));
    if (object.contains(QLatin1String("ServerSeed")) &&
        !unhex(object.value(QLatin1String("ServerSeed")), &record.serverSeed, 1024))
        return fail(QStringLiteral("a ServerSeed that is not hex"));
    const QJsonArray seeds = object.value(QLatin1String("PlayerSeeds")).toArray();
    if (seeds.size() != Seats)
        return fail(QStringLiteral("PlayerSeeds is not four seeds"));
    for (int pos = 0; pos < Seats; ++pos) {
        if (!unhex(seeds[pos], &record.playerSeeds[pos], MaxPlayerSeedSize))
            return fail(QStringLiteral("player seed %1 is not hex").arg(pos));
    }
    const auto integer = [](const QJsonObject &o, const char *key, qint64 *value) {
        const QJsonValue v = o.value(QLatin1String(key));
        // JSON numbers arrive as doubles. The round trip through qint64 rejects fractions: 2.5
        // becomes 2, which differs.
        if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())))
            return false;
        *value = qint64(v.toDouble());
        return true;
    };
    for (const QJsonValue &entry : object.value(QLatin1String("Draws")).toArray()) {
        const QJsonObject o = entry.toObject();
        qint64 seq, low, high, value;
        // The limits on seq, low and high are tested while the values are still 64 bits wide, so
        // narrowing them below loses nothing.
        if (!integer(o, "Seq", &seq) || !integer(o, "Low", &low) || !integer(o, "High", &high) ||
            !integer(o, "Value", &value) || !o.value(QLatin1String("Purpose")).isString() || seq < 0 ||
            seq > 0xffffffffLL || low > high || low < -1000000 || high > 1000000)
            return fail(QStringLiteral("a malformed draw"));
        record.draws << Draw{quint32(seq), o.value(QLatin1String("Purpose")).toString().toLatin1(), int(low),
                             int(high), int(value)};
    }
    for (const QJsonValue &entry : object.value(QLatin1String("Rolls")).toArray()) {
        const QJsonObject o = entry.toObject();
        qint64 seq, pos, number;
        if (!integer(o, "Seq", &seq) || !integer(o, "Pos", &pos) || !integer(o, "Number", &number) || seq < 0 ||
            seq > 0xffffffffLL)
            return fail(QStringLiteral("a malformed roll"));
        record.rolls << Roll{quint32(seq), int(pos), int(number)};
    }
    *out = std::move(record);
    return true;
}

FairDice::FairDice(QByteArray serverSeed, QString handId) : m_serverSeed(std::move(serverSeed))
{
    m_record.handId = std::move(handId);
    // Hashes the member, since the parameter has already been moved from.
    m_record.seedHash = commitment(m_serverSeed);
}

void FairDice::setPlayerSeed(int pos, QByteArray seed)
{
    if (pos >= 0 && pos < Seats && !sealed())
        m_record.playerSeeds[pos] = seed.left(MaxPlayerSeedSize);
}

// There is no running generator state: the same seq, purpose and bounds give the same value again,
// so different draws of a turn need different purposes.
int FairDice::draw(quint32 seq, QByteArrayView purpose, int low, int high)
{
    const int value = derive(m_serverSeed, m_record.handId, m_record.playerSeeds, seq, purpose, low, high);
    m_record.draws << Draw{seq, purpose.toByteArray(), low, high, value};
    return value;
}

HandRecord FairDice::revealed() const
{
    HandRecord out = m_record;
    out.serverSeed = m_serverSeed;
    return out;
}

HandRecord FairDice::committed() const
{
    HandRecord out = m_record;
    out.serverSeed.clear();
    return out;
}

Verdict verify(const HandRecord &record)
{
    Verdict verdict;
    const auto fail = [&verdict](const QString &why) {
        verdict.ok = false;
        verdict.problem = why;
        return verdict;
    };
    if (record.serverSeed.isEmpty())
        return fail(QStringLiteral("the server seed was not revealed"));
    // Comes before the draws, since recomputing them proves nothing unless this seed is the one
    // committed to.
    if (commitment(record.serverSeed) != record.seedHash)
        return fail(QStringLiteral("SHA-256 of the server seed is not the commitment"));
    for (const Draw &d : record.draws) {
        const int expected = derive(record.serverSeed, record.handId, record.playerSeeds, d.seq, d.purpose, d.low, d.high);
        if (expected != d.value)
            return fail(QStringLiteral("draw %1 of turn %2 is %3, the seeds give %4")
                            .arg(QString::fromLatin1(d.purpose))
                            .arg(d.seq)
                            .arg(d.value)
                            .arg(expected));
    }
    for (const Roll &r : record.rolls) {
        const bool drawn = std::any_of(record.draws.cbegin(), record.draws.cend(), [&r](const Draw &d) {
            return d.seq == r.seq && shownNumber(d) == r.number;
        });
        if (!drawn)
            return fail(QStringLiteral("the %1 rolled in turn %2 was not drawn for that turn").arg(r.number).arg(r.seq));
    }
    verdict.ok = true;
    verdict.rolls = int(record.rolls.size());
    return verdict;
}

// Walks both lists once, taking the earliest match for each seen roll. With (0,5), (1,3), (2,6)
// recorded and (0,5), (2,6) seen, the entry for seat 1 is skipped and the check passes; the seen
// rolls in reverse order would fail.
Verdict verifySeen(const HandRecord &record, const QList<std::pair<int, int>> &seen)
{
    Verdict verdict = verify(record);
    if (!verdict.ok)
        return verdict;
    // A screen that was away misses some rolls, so what it saw is an ordered part of the record.
    qsizetype next = 0;
    for (const auto &[pos, number] : seen) {
        while (next < record.rolls.size() && (record.rolls[next].pos != pos || record.rolls[next].number != number))
            ++next;
        if (next == record.rolls.size()) {
            verdict.ok = false;
            verdict.problem = QStringLiteral("seat %1 rolled a %2 on this screen, not the number in the record")
                                  .arg(pos)
                                  .arg(number);
            return verdict;
        }
        // Steps past the match so that one recorded roll cannot account for two seen ones.
        ++next;
    }
    verdict.rolls = int(seen.size());
    return verdict;
}

} // namespace ludo::rules::fair
