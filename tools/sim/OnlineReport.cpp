// The online simulation's figures as JSON, and a run shared out over several processes.
#include "OnlineSimulation.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QProcess>

#include <memory>
#include <vector>

namespace ludo::sim {

namespace {

QJsonObject mapJson(const QMap<QString, qint64> &map)
{
    QJsonObject o;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Reverses mapJson(). A missing key or a value that is no object gives an empty map, and a count
// that is no integer reads as 0.
QMap<QString, qint64> mapOf(const QJsonValue &value)
{
    QMap<QString, qint64> map;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), it.value().toInteger());
    return map;
}

QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &v : value.toArray())
        texts << v.toString();
    return texts;
}

// A key that into lacks starts from 0: {"short drop": 2} plus {"short drop": 1, "app restart": 1}
// gives 3 and 1.
void addMap(QMap<QString, qint64> &into, const QMap<QString, qint64> &from)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        into[it.key()] += it.value();
}

} // namespace

// The keys must match those in onlineResultFromJson(), since a worker process hands its figures to
// its parent in this form. gamesPerSecond is derived here, with 0 for a run without measured time,
// and is not read back. The error text is not written.
QJsonObject onlineResultJson(const OnlineResult &r)
{
    return QJsonObject{{QStringLiteral("games"), r.games},
                       {QStringLiteral("boardsCompared"), r.boardsCompared},
                       {QStringLiteral("mismatches"), r.mismatches},
                       {QStringLiteral("crossCompared"), r.crossCompared},
                       {QStringLiteral("moves"), r.moves},
                       {QStringLiteral("faults"), r.faults},
                       {QStringLiteral("faultsByKind"), mapJson(r.faultsByKind)},
                       {QStringLiteral("recovered"), mapJson(r.recovered)},
                       {QStringLiteral("overFirst"), mapJson(r.overFirst)},
                       {QStringLiteral("putOut"), mapJson(r.putOut)},
                       {QStringLiteral("gaveUp"), mapJson(r.gaveUp)},
                       {QStringLiteral("serverRestarts"), r.serverRestarts},
                       {QStringLiteral("tablesGivenUp"), r.tablesGivenUp},
                       {QStringLiteral("differedWhileRecovering"), r.differedWhileRecovering},
                       {QStringLiteral("walkingAtMove"), r.walkingAtMove},
                       {QStringLiteral("unplannedResyncs"), r.unplannedResyncs},
                       {QStringLiteral("fairVerified"), r.fairVerified},
                       {QStringLiteral("fairMismatches"), r.fairMismatches},
                       {QStringLiteral("fairUnchecked"), r.fairUnchecked},
                       {QStringLiteral("moneyChecked"), r.moneyChecked},
                       {QStringLiteral("moneyMismatches"), r.moneyMismatches},
                       {QStringLiteral("scoresChecked"), r.scoresChecked},
                       {QStringLiteral("scoreMismatches"), r.scoreMismatches},
                       {QStringLiteral("entriesRefused"), r.entriesRefused},
                       {QStringLiteral("seconds"), r.seconds},
                       {QStringLiteral("gamesPerSecond"), r.seconds > 0 ? double(r.games) / r.seconds : 0.0},
                       {QStringLiteral("stuck"), r.stuck},
                       {QStringLiteral("details"), QJsonArray::fromStringList(r.details)},
                       {QStringLiteral("givenUpWhy"), QJsonArray::fromStringList(r.givenUpWhy)}};
}

OnlineResult onlineResultFromJson(const QJsonObject &o)
{
    OnlineResult r;
    // A key that is absent counts as 0, so a new figure missing on the writing side shows up as a
    // zero and not as a failure.
    const auto n = [&o](const char *key) { return o.value(QLatin1String(key)).toInteger(); };
    r.games = n("games");
    r.boardsCompared = n("boardsCompared");
    r.mismatches = n("mismatches");
    r.crossCompared = n("crossCompared");
    r.moves = n("moves");
    r.faults = n("faults");
    r.faultsByKind = mapOf(o.value(QLatin1String("faultsByKind")));
    r.recovered = mapOf(o.value(QLatin1String("recovered")));
    r.overFirst = mapOf(o.value(QLatin1String("overFirst")));
    r.putOut = mapOf(o.value(QLatin1String("putOut")));
    r.gaveUp = mapOf(o.value(QLatin1String("gaveUp")));
    r.serverRestarts = n("serverRestarts");
    r.tablesGivenUp = n("tablesGivenUp");
    r.differedWhileRecovering = n("differedWhileRecovering");
    r.walkingAtMove = n("walkingAtMove");
    r.unplannedResyncs = n("unplannedResyncs");
    r.fairVerified = n("fairVerified");
    r.fairMismatches = n("fairMismatches");
    r.fairUnchecked = n("fairUnchecked");
    r.moneyChecked = n("moneyChecked");
    r.moneyMismatches = n("moneyMismatches");
    r.scoresChecked = n("scoresChecked");
    r.scoreMismatches = n("scoreMismatches");
    r.entriesRefused = n("entriesRefused");
    r.seconds = o.value(QLatin1String("seconds")).toDouble();
    r.stuck = o.value(QLatin1String("stuck")).toBool();
    r.details = textsOf(o.value(QLatin1String("details")));
    r.givenUpWhy = textsOf(o.value(QLatin1String("givenUpWhy")));
    return r;
}

// A new counter has to be added here as well as in both JSON functions, or it is lost when a run
// is split. seconds is left out on purpose of the sum: the processes run side by side, so
// runOnlineProcesses() sets the elapsed time itself.
void addOnlineResult(OnlineResult &into, const OnlineResult &from)
{
    into.games += from.games;
    into.boardsCompared += from.boardsCompared;
    into.mismatches += from.mismatches;
    into.crossCompared += from.crossCompared;
    into.moves += from.moves;
    into.faults += from.faults;
    addMap(into.faultsByKind, from.faultsByKind);
    addMap(into.recovered, from.recovered);
    addMap(into.overFirst, from.overFirst);
    addMap(into.putOut, from.putOut);
    addMap(into.gaveUp, from.gaveUp);
    into.tablesGivenUp += from.tablesGivenUp;
    into.differedWhileRecovering += from.differedWhileRecovering;
    into.serverRestarts += from.serverRestarts;
    into.walkingAtMove += from.walkingAtMove;
    into.unplannedResyncs += from.unplannedResyncs;
    into.fairVerified += from.fairVerified;
    into.fairMismatches += from.fairMismatches;
    into.fairUnchecked += from.fairUnchecked;
    into.moneyChecked += from.moneyChecked;
    into.moneyMismatches += from.moneyMismatches;
    into.scoresChecked += from.scoresChecked;
    into.scoreMismatches += from.scoreMismatches;
    into.entriesRefused += from.entriesRefused;
    // One stuck part marks the whole run as stuck.
    into.stuck = into.stuck || from.stuck;
    // Keeps at most 40 lines: with 35 present and 20 arriving, 5 are taken. The max() matters
    // because mid() with a negative length would take the whole list.
    into.details += from.details.mid(0, std::max<qsizetype>(0, 40 - into.details.size()));
    into.givenUpWhy += from.givenUpWhy.mid(0, std::max<qsizetype>(0, 10 - into.givenUpWhy.size()));
}

// Starts all workers first and collects them afterwards, so they play at the same time.
// playerCounts must not be empty, as its size is a divisor below; tables and games must be at
// least 1 for the clamp to have a valid range.
OnlineResult runOnlineProcesses(const OnlineOptions &options, int processes, const QList<int> &playerCounts,
                                const QString &program)
{
    OnlineResult total;
    // Each process needs at least one table and one game: 8 processes for 3 tables and 100 games
    // become 3.
    processes = int(std::clamp<qint64>(processes, 1, std::min<qint64>(options.tables, options.games)));
    const QString variant = QString::fromLatin1(QMetaEnum::fromType<GameMode>().valueToKey(int(options.variant)));
    QElapsedTimer wall;
    wall.start();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < processes; ++i) {
        // The remainder goes to the first processes, one each, so the shares add up to the total:
        // 10 games over 3 processes are 4, 3 and 3. Tables are shared out the same way.
        const qint64 games = options.games / processes + (i < options.games % processes ? 1 : 0);
        const int tables = options.tables / processes + (i < options.tables % processes ? 1 : 0);
        // Player counts are dealt in turn: 2, 3, 4 over five processes gives 2, 3, 4, 2, 3. Each
        // process gets its own seed, counting up from the run's (7, 8, 9), so the workers do not
        // all repeat one run.
        QStringList args{QStringLiteral("--online"),
                         QStringLiteral("--variant"), variant,
                         QStringLiteral("--games"), QString::number(games),
                         QStringLiteral("--players"), QString::number(playerCounts.value(i % playerCounts.size(), options.players)),
                         QStringLiteral("--tables"), QString::number(tables),
                         QStringLiteral("--seed"), QString::number(options.seed + quint32(i)),
                         QStringLiteral("--pace"), QString::number(options.pace, 'g', 10),
                         QStringLiteral("--server"), options.serverExecutable,
                         QStringLiteral("--json")};
        if (options.bet > 0)
            args << QStringLiteral("--bet") << QString::number(options.bet, 'g', 15);
        if (options.bots)
            args << QStringLiteral("--bots");
        if (options.faults)
            args << QStringLiteral("--faults");
        auto p = std::make_unique<QProcess>();
        // Workers' error output appears directly on this process's own, while standard output is
        // captured for the figures.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        if (!p->waitForStarted(10000)) {
            total.error = QStringLiteral("cannot start %1").arg(program);
            // Returning destroys the workers already started, and QProcess kills a process that
            // still runs when it is destroyed.
            return total;
        }
        workers.push_back(std::move(p));
    }
    for (size_t i = 0; i < workers.size(); ++i) {
        QProcess &p = *workers[i];
        // No time limit here: a worker that never ends holds up the whole run.
        p.waitForFinished(-1);
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        // Only the last line is parsed, so a worker may print other lines before its figures. No
        // output, or a last line that is not JSON, gives an empty object and is handled next.
        const QJsonObject json = QJsonDocument::fromJson(lines.isEmpty() ? QByteArray() : lines.last()).object();
        if (json.isEmpty()) {
            // A process that could not run counts as a stuck part of the run.
            total.stuck = true;
            if (total.details.size() < 40)
                total.details << QStringLiteral("process %1 (seed %2) ended with status %3 and no figures")
                                     .arg(i).arg(options.seed + quint32(i)).arg(p.exitCode());
            continue;
        }
        addOnlineResult(total, onlineResultFromJson(json));
    }
    // Elapsed time from before the first start to the last result, replacing any sum: two workers
    // of 60 seconds side by side count as about 60, so games per second is the rate of the whole
    // run.
    total.seconds = double(wall.nsecsElapsed()) / 1e9;
    return total;
}

} // namespace ludo::sim
