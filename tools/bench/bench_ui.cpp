// ludo-bench-ui: what the client costs on screen, as ratios to the smallest animating Qt Quick
// program (ludo-bench-minimal) measured in the same run, because this machine is shared and its
// absolute figures drift. For each state - the minimal program, the client's idle start-up
// screen, the client at a table against the computer waiting for the local player's roll - it
// reports the CPU share of one core, frames per second, the time from process start to the first
// frame (and the processor time spent to it, which a loaded machine stretches less), the shared
// objects mapped by then and the peak resident memory. The programs run one after another, the
// order reversed on every second run; each figure is the median over the runs, and the spread
// (the middle half of the runs) follows, with the ratios to the minimal program taken run by run
// (each run's programs ran next to each other, so a drift of the machine falls out of them).
//
//   ludo-bench-ui [--seconds N] [--runs R] [--settle S] [--starts K] [--json] [--client PATH]
//                 [--minimal PATH] [--against PATH]
//
// --starts adds K rounds of starts only (each program started, its first frame taken, ended at
// once), so the start-up figures rest on many more starts than the runs give.
// --against measures a second client (an earlier build, say) in the same runs, as the states
// "idle-b" and "table-b", so a change is judged on figures taken side by side.
//
// Exit status: 0 when every program ran and reported, 1 when one did not, 2 on bad options.

#include "UiProbe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <vector>

using ludo::bench::ProbeOptions;
using ludo::bench::ProbeResult;
using ludo::bench::ProbeTarget;

namespace {

struct State
{
    QString name;
    ProbeTarget target;
    std::vector<ProbeResult> results; // the full runs
    std::vector<ProbeResult> starts;  // the first frames of the runs and of the start rounds
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The value below which a share q of the values lies (linear between neighbours).
double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

std::vector<double> field(const std::vector<ProbeResult> &results, double ProbeResult::*member)
{
    std::vector<double> values;
    for (const ProbeResult &r : results)
        values.push_back(r.*member);
    return values;
}

// Sample by sample: the client's figure over the minimal program's of the same run or round.
std::vector<double> paired(const std::vector<ProbeResult> &results, const std::vector<ProbeResult> &base,
                           double ProbeResult::*member)
{
    std::vector<double> values;
    for (size_t i = 0; i < results.size() && i < base.size(); ++i)
        if (base[i].*member > 0)
            values.push_back(results[i].*member / (base[i].*member));
    return values;
}

ProbeResult medianOf(const State &state)
{
    auto of = [](const std::vector<ProbeResult> &from, double ProbeResult::*member) {
        return median(field(from, member));
    };
    ProbeResult m;
    m.cpuPercent = of(state.results, &ProbeResult::cpuPercent);
    m.fps = of(state.results, &ProbeResult::fps);
    m.peakMB = of(state.results, &ProbeResult::peakMB);
    m.firstFrameMs = of(state.starts, &ProbeResult::firstFrameMs);
    m.firstFrameCpuMs = of(state.starts, &ProbeResult::firstFrameCpuMs);
    m.mapped = of(state.starts, &ProbeResult::mapped);
    return m;
}

double ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

struct Spread
{
    double low = 0, high = 0;
};

Spread spreadOf(const std::vector<double> &values)
{
    return {quantile(values, 0.25), quantile(values, 0.75)};
}

QString range(const Spread &spread, int decimals)
{
    return fixed(spread.low, decimals) + QLatin1Char('-') + fixed(spread.high, decimals);
}

QJsonArray pair(const Spread &spread)
{
    return QJsonArray{spread.low, spread.high};
}

void report(const std::vector<State> &states, const ProbeOptions &options, int runs, int startRounds, bool json)
{
    QTextStream out(stdout);
    const State &baseline = states.front();
    const ProbeResult base = medianOf(baseline);
    out << "ludo-bench-ui: offscreen, software renderer; " << options.seconds << " s per state after "
        << options.settleSeconds << " s, " << runs << (runs == 1 ? " run" : " runs") << ", "
        << baseline.starts.size() << " starts, medians" << Qt::endl;
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 | %8 %9 %10 %11")
               .arg(QStringLiteral("state"), -8)
               .arg(QStringLiteral("CPU %"), 7)
               .arg(QStringLiteral("fps"), 7)
               .arg(QStringLiteral("start ms"), 9)
               .arg(QStringLiteral("cpu ms"), 7)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("libs"), 5)
               .arg(QStringLiteral("CPU x"), 6)
               .arg(QStringLiteral("fps x"), 6)
               .arg(QStringLiteral("start x"), 7)
               .arg(QStringLiteral("memory x"), 8)
        << Qt::endl;
    QJsonArray rows;
    for (const State &state : states) {
        const ProbeResult m = medianOf(state);
        const double cpuX = ratio(m.cpuPercent, base.cpuPercent), fpsX = ratio(m.fps, base.fps);
        const double startX = ratio(m.firstFrameMs, base.firstFrameMs), memX = ratio(m.peakMB, base.peakMB);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 | %8 %9 %10 %11")
                   .arg(state.name, -8)
                   .arg(fixed(m.cpuPercent, 1), 7)
                   .arg(fixed(m.fps, 1), 7)
                   .arg(fixed(m.firstFrameMs, 0), 9)
                   .arg(fixed(m.firstFrameCpuMs, 0), 7)
                   .arg(fixed(m.peakMB, 1), 8)
                   .arg(fixed(m.mapped, 0), 5)
                   .arg(fixed(cpuX, 2), 6)
                   .arg(fixed(fpsX, 2), 6)
                   .arg(fixed(startX, 2), 7)
                   .arg(fixed(memX, 2), 8)
            << Qt::endl;
        rows.append(
            QJsonObject{{QStringLiteral("state"), state.name},
                        {QStringLiteral("cpuPercent"), m.cpuPercent},
                        {QStringLiteral("fps"), m.fps},
                        {QStringLiteral("firstFrameMs"), m.firstFrameMs},
                        {QStringLiteral("firstFrameCpuMs"), m.firstFrameCpuMs},
                        {QStringLiteral("peakMB"), m.peakMB},
                        {QStringLiteral("mappedSharedObjects"), m.mapped},
                        {QStringLiteral("ratio"), QJsonObject{{QStringLiteral("cpu"), cpuX},
                                                              {QStringLiteral("fps"), fpsX},
                                                              {QStringLiteral("firstFrame"), startX},
                                                              {QStringLiteral("peakMemory"), memX}}}});
    }

    // The middle half of the samples, and the ratios taken run by run (start by start).
    out << "spread (25th-75th percentile); ratios paired run by run, medians and spread" << Qt::endl;
    out << QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8 %9")
               .arg(QStringLiteral("state"), -8)
               .arg(QStringLiteral("CPU %"), 11)
               .arg(QStringLiteral("start ms"), 9)
               .arg(QStringLiteral("cpu ms"), 9)
               .arg(QStringLiteral("peak MB"), 11)
               .arg(QStringLiteral("CPU x"), 16)
               .arg(QStringLiteral("start x"), 16)
               .arg(QStringLiteral("cpu ms x"), 16)
               .arg(QStringLiteral("memory x"), 16)
        << Qt::endl;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const State &state = states[size_t(i)];
        const Spread cpu = spreadOf(field(state.results, &ProbeResult::cpuPercent));
        const Spread start = spreadOf(field(state.starts, &ProbeResult::firstFrameMs));
        const Spread startCpu = spreadOf(field(state.starts, &ProbeResult::firstFrameCpuMs));
        const Spread peak = spreadOf(field(state.results, &ProbeResult::peakMB));
        const auto pairedOf = [&](const std::vector<ProbeResult> &mine, const std::vector<ProbeResult> &theirs,
                                  double ProbeResult::*member) {
            const std::vector<double> values = paired(mine, theirs, member);
            return std::pair{median(values), spreadOf(values)};
        };
        const auto cpuX = pairedOf(state.results, baseline.results, &ProbeResult::cpuPercent);
        const auto startX = pairedOf(state.starts, baseline.starts, &ProbeResult::firstFrameMs);
        const auto startCpuX = pairedOf(state.starts, baseline.starts, &ProbeResult::firstFrameCpuMs);
        const auto memX = pairedOf(state.results, baseline.results, &ProbeResult::peakMB);
        const auto withSpread = [](const std::pair<double, Spread> &x) -> QString {
            return fixed(x.first, 2) + QStringLiteral(" (") + range(x.second, 2) + QLatin1Char(')');
        };
        out << QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8 %9")
                   .arg(state.name, -8)
                   .arg(range(cpu, 1), 11)
                   .arg(range(start, 0), 9)
                   .arg(range(startCpu, 0), 9)
                   .arg(range(peak, 1), 11)
                   .arg(withSpread(cpuX), 16)
                   .arg(withSpread(startX), 16)
                   .arg(withSpread(startCpuX), 16)
                   .arg(withSpread(memX), 16)
            << Qt::endl;
        QJsonObject row = rows[i].toObject();
        row.insert(QStringLiteral("spread"),
                   QJsonObject{{QStringLiteral("cpuPercent"), pair(cpu)},
                               {QStringLiteral("firstFrameMs"), pair(start)},
                               {QStringLiteral("firstFrameCpuMs"), pair(startCpu)},
                               {QStringLiteral("peakMB"), pair(peak)}});
        const auto jsonPaired = [&](const std::pair<double, Spread> &x) {
            return QJsonObject{{QStringLiteral("median"), x.first}, {QStringLiteral("spread"), pair(x.second)}};
        };
        row.insert(QStringLiteral("pairedRatio"),
                   QJsonObject{{QStringLiteral("cpu"), jsonPaired(cpuX)},
                               {QStringLiteral("firstFrame"), jsonPaired(startX)},
                               {QStringLiteral("firstFrameCpu"), jsonPaired(startCpuX)},
                               {QStringLiteral("peakMemory"), jsonPaired(memX)}});
        rows[i] = row;
    }
    if (!json)
        return;
    const QJsonObject summary{{QStringLiteral("tool"), QStringLiteral("ludo-bench-ui")},
                              {QStringLiteral("seconds"), options.seconds},
                              {QStringLiteral("settleSeconds"), options.settleSeconds},
                              {QStringLiteral("runs"), runs},
                              {QStringLiteral("startRounds"), startRounds},
                              {QStringLiteral("baseline"), states.front().name},
                              {QStringLiteral("states"), rows}};
    out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << Qt::endl;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "ludo-bench-ui: " << message << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The client's CPU, frames, start-up and memory against a minimal Qt Quick program"));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds measured per state."), QStringLiteral("N"),
                                           QStringLiteral("5"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of every state."),
                                        QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption settleOption(
        QStringLiteral("settle"),
        QStringLiteral("Seconds from the first frame to the measurement (the table "
                       "deals and hands the first turn to the local player)."),
        QStringLiteral("S"), QStringLiteral("6"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Also print one JSON line."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Show the programs' errors."));
    const QCommandLineOption clientOption(QStringLiteral("client"), QStringLiteral("The client to measure."),
                                          QStringLiteral("path"), QStringLiteral(LUDO_BENCH_CLIENT));
    const QCommandLineOption minimalOption(QStringLiteral("minimal"), QStringLiteral("The minimal program."),
                                           QStringLiteral("path"), QStringLiteral(LUDO_BENCH_MINIMAL));
    const QCommandLineOption againstOption(QStringLiteral("against"),
                                           QStringLiteral("A second client measured in the same runs."),
                                           QStringLiteral("path"));
    const QCommandLineOption startsOption(
        QStringLiteral("starts"),
        QStringLiteral("Rounds of starts only (started, first frame taken, ended) besides the runs."),
        QStringLiteral("K"), QStringLiteral("0"));
    parser.addOptions({secondsOption, runsOption, settleOption, startsOption, jsonOption, verboseOption,
                       clientOption, minimalOption, againstOption});
    parser.process(app);

    bool ok = false;
    ProbeOptions options;
    options.seconds = parser.value(secondsOption).toDouble(&ok);
    if (!ok || options.seconds <= 0)
        return fail(QStringLiteral("--seconds takes a positive number"));
    options.settleSeconds = parser.value(settleOption).toDouble(&ok);
    if (!ok || options.settleSeconds < 0)
        return fail(QStringLiteral("--settle takes a number of seconds"));
    const int runs = parser.value(runsOption).toInt(&ok);
    if (!ok || runs < 1)
        return fail(QStringLiteral("--runs takes a positive whole number"));
    const int startRounds = parser.value(startsOption).toInt(&ok);
    if (!ok || startRounds < 0)
        return fail(QStringLiteral("--starts takes a whole number, 0 or more"));
    options.verbose = parser.isSet(verboseOption);

    const QString client = parser.value(clientOption);
    const QStringList atTable{QStringLiteral("--table"), QStringLiteral("computer")};
    std::vector<State> states{
        {QStringLiteral("minimal"), {parser.value(minimalOption), {}, false}, {}, {}},
        {QStringLiteral("idle"), {client, {}, true}, {}, {}},
        {QStringLiteral("table"), {client, atTable, true}, {}, {}},
    };
    if (parser.isSet(againstOption)) {
        const QString other = parser.value(againstOption);
        states.push_back({QStringLiteral("idle-b"), {other, {}, true}, {}, {}});
        states.push_back({QStringLiteral("table-b"), {other, atTable, true}, {}, {}});
    }
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < states.size(); ++i) {
            State &state = states[run % 2 ? states.size() - 1 - i : i];
            QString error;
            const auto result = ludo::bench::probe(state.target, options, &error);
            if (!result) {
                QTextStream(stderr) << "ludo-bench-ui: " << error << Qt::endl;
                return 1;
            }
            state.results.push_back(*result);
            state.starts.push_back(*result);
        }
    }
    for (int round = 0; round < startRounds; ++round) {
        for (size_t i = 0; i < states.size(); ++i) {
            State &state = states[round % 2 ? states.size() - 1 - i : i];
            QString error;
            const auto result = ludo::bench::probeStart(state.target, options, &error);
            if (!result) {
                QTextStream(stderr) << "ludo-bench-ui: " << error << Qt::endl;
                return 1;
            }
            state.starts.push_back(*result);
        }
    }
    report(states, options, runs, startRounds, parser.isSet(jsonOption));
    return 0;
}
