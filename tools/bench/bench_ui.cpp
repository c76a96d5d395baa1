// ludo-bench-ui: what the client costs on screen, as ratios to the smallest animating Qt Quick
// program (ludo-bench-minimal) measured in the same run, because this machine is shared and its
// absolute figures drift. For each state - the minimal program, the client's idle start-up
// screen, the client at a table against the computer waiting for the local player's roll - it
// reports the CPU share of one core, frames per second, the time from process start to the first
// frame, the shared objects mapped by then and the peak resident memory. The programs run one
// after another, the order reversed on every second run; each figure is the median over the runs.
//
//   ludo-bench-ui [--seconds N] [--runs R] [--settle S] [--json] [--client PATH] [--minimal PATH]
//                 [--against PATH]
//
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
    std::vector<ProbeResult> results;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

ProbeResult medianOf(const std::vector<ProbeResult> &results)
{
    auto of = [&](double ProbeResult::*field) {
        std::vector<double> values;
        for (const ProbeResult &r : results)
            values.push_back(r.*field);
        return median(values);
    };
    return {of(&ProbeResult::cpuPercent), of(&ProbeResult::fps), of(&ProbeResult::firstFrameMs),
            of(&ProbeResult::peakMB), of(&ProbeResult::mapped)};
}

double ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

void report(const std::vector<State> &states, const ProbeOptions &options, int runs, bool json)
{
    QTextStream out(stdout);
    const ProbeResult base = medianOf(states.front().results);
    out << "ludo-bench-ui: offscreen, software renderer; " << options.seconds << " s per state after "
        << options.settleSeconds << " s, " << runs << (runs == 1 ? " run" : " runs") << ", medians"
        << Qt::endl;
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 | %7 %8 %9 %10")
               .arg(QStringLiteral("state"), -8)
               .arg(QStringLiteral("CPU %"), 7)
               .arg(QStringLiteral("fps"), 7)
               .arg(QStringLiteral("start ms"), 9)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("libs"), 5)
               .arg(QStringLiteral("CPU x"), 6)
               .arg(QStringLiteral("fps x"), 6)
               .arg(QStringLiteral("start x"), 7)
               .arg(QStringLiteral("memory x"), 8)
        << Qt::endl;
    QJsonArray rows;
    for (const State &state : states) {
        const ProbeResult m = medianOf(state.results);
        const double cpuX = ratio(m.cpuPercent, base.cpuPercent), fpsX = ratio(m.fps, base.fps);
        const double startX = ratio(m.firstFrameMs, base.firstFrameMs), memX = ratio(m.peakMB, base.peakMB);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 | %7 %8 %9 %10")
                   .arg(state.name, -8)
                   .arg(fixed(m.cpuPercent, 1), 7)
                   .arg(fixed(m.fps, 1), 7)
                   .arg(fixed(m.firstFrameMs, 0), 9)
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
                        {QStringLiteral("peakMB"), m.peakMB},
                        {QStringLiteral("mappedSharedObjects"), m.mapped},
                        {QStringLiteral("ratio"), QJsonObject{{QStringLiteral("cpu"), cpuX},
                                                              {QStringLiteral("fps"), fpsX},
                                                              {QStringLiteral("firstFrame"), startX},
                                                              {QStringLiteral("peakMemory"), memX}}}});
    }
    if (!json)
        return;
    const QJsonObject summary{{QStringLiteral("tool"), QStringLiteral("ludo-bench-ui")},
                              {QStringLiteral("seconds"), options.seconds},
                              {QStringLiteral("settleSeconds"), options.settleSeconds},
                              {QStringLiteral("runs"), runs},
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
    parser.addOptions({secondsOption, runsOption, settleOption, jsonOption, verboseOption, clientOption,
                       minimalOption, againstOption});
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
    options.verbose = parser.isSet(verboseOption);

    const QString client = parser.value(clientOption);
    std::vector<State> states{
        {QStringLiteral("minimal"), {parser.value(minimalOption), {}, false}, {}},
        {QStringLiteral("idle"), {client, {}, true}, {}},
        {QStringLiteral("table"),
         {client, {QStringLiteral("--table"), QStringLiteral("computer")}, true},
         {}},
    };
    if (parser.isSet(againstOption)) {
        const QString other = parser.value(againstOption);
        states.push_back({QStringLiteral("idle-b"), {other, {}, true}, {}});
        states.push_back(
            {QStringLiteral("table-b"), {other, {QStringLiteral("--table"), QStringLiteral("computer")}, true}, {}});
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
        }
    }
    report(states, options, runs, parser.isSet(jsonOption));
    return 0;
}
