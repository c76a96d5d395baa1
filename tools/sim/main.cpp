// ludo-sim: plays many games with every seat a computer seat and reports throughput and statistics.
//
//   ludo-sim [--rules-only] [--games N] [--players 2|3|4] [--seed S] [--json] [--turn-cap T]
//   ludo-sim --online [--games N] [--variant V] [--players 2|3|4[,...]] [--tables T] [--bots] [--faults]
//            [--seed S] [--pace P] [--bet RUPEES] [--processes K] [--json]
//
// --online plays against a ludo-server started as a child process on a free loopback port: every
// player is a real client table (the game table, its event controller and table session over the
// real network stack, headless), and every screen's board is compared before each table event with
// the board its events give by the rules, and with the other screens' boards before each move. Exit
// status there: 0 without mismatches, 1 with mismatches or a stuck run. --bet plays paid tables and
// checks each game's ledger rows; --variant TOURNAMENT plays solo tournament tables, each game an
// entry bought (fee --bet, 10 when 0) and its score, entries left and fee checked; --processes shares the tables and games out over K processes,
// each with its own ludo-server child (process i plays with the seed + i and the i-th of a list of
// player counts, round robin).
//
// Without --rules-only the games are played through the game table (LGameController, its seats,
// dice and pawns) on the manual scheduler; with the same seed both modes play the same games.
//
// Exit status: 0 when every game ended with a winner, 1 when some did not, 2 on bad options.

#include "GameTableSimulation.h"
#include "OnlineSimulation.h"
#include "RulesOnlySimulation.h"
#include "Simulation.h"

#include "game/session/OnlineTableRecord.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

using ludo::sim::SimulationOptions;
using ludo::sim::SimulationResult;

// How the games are played: straight through the rules, or through the game table component.
enum class Mode { RulesOnly, GameTable };

int fail(const QString &message)
{
    QTextStream(stderr) << "ludo-sim: " << message << Qt::endl;
    return 2;
}

void report(const SimulationResult &result, bool json)
{
    QTextStream out(stdout);
    out << "games: " << result.games << Qt::endl;
    out << "games with a winner: " << result.gamesWithWinner << Qt::endl;
    out << "games per second: " << qRound64(result.gamesPerSecond()) << Qt::endl;
    out << "turns per game: " << QString::number(result.turnsPerGame(), 'f', 2) << Qt::endl;
    out << "share of sixes: " << QString::number(result.sixShare() * 100, 'f', 2) << " %" << Qt::endl;
    out << "wins by seat:";
    for (qint64 wins : result.winsBySeat)
        out << ' ' << wins;
    out << Qt::endl;
    if (!json)
        return;
    QJsonArray wins;
    for (qint64 count : result.winsBySeat)
        wins.append(count);
    const QJsonObject summary{{QStringLiteral("games"), result.games},
                              {QStringLiteral("gamesWithWinner"), result.gamesWithWinner},
                              {QStringLiteral("gamesPerSecond"), result.gamesPerSecond()},
                              {QStringLiteral("turnsPerGame"), result.turnsPerGame()},
                              {QStringLiteral("sixShare"), result.sixShare()},
                              {QStringLiteral("winsBySeat"), wins}};
    out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << Qt::endl;
}

void reportOnline(const ludo::sim::OnlineResult &result, bool json)
{
    QTextStream out(stdout);
    out << "games: " << result.games << Qt::endl;
    out << "boards compared: " << result.boardsCompared << Qt::endl;
    out << "mismatches: " << result.mismatches << Qt::endl;
    out << "screens compared with each other: " << result.crossCompared << Qt::endl;
    out << "moves: " << result.moves << Qt::endl;
    out << "faults injected: " << result.faults << Qt::endl;
    for (auto it = result.faultsByKind.cbegin(); it != result.faultsByKind.cend(); ++it)
        out << "  " << it.key() << ": " << it.value() << ", resynced after: " << result.recovered.value(it.key())
            << ", game over first: " << result.overFirst.value(it.key())
            << ", put out: " << result.putOut.value(it.key()) << ", table given up: " << result.gaveUp.value(it.key())
            << Qt::endl;
    out << "tables given up: " << result.tablesGivenUp << Qt::endl;
    out << "boards that differed between a fault and its resync: " << result.differedWhileRecovering << Qt::endl;
    out << "server restarts between games: " << result.serverRestarts << Qt::endl;
    out << "moves that came while a walk ran: " << result.walkingAtMove << Qt::endl;
    out << "resyncs no fault asked for: " << result.unplannedResyncs << Qt::endl;
    out << "fair dice, screens verified: " << result.fairVerified << ", failed: " << result.fairMismatches
        << ", nothing to check: " << result.fairUnchecked << Qt::endl;
    out << "paid games checked on the ledger: " << result.moneyChecked << ", money mismatches: " << result.moneyMismatches
        << Qt::endl;
    if (result.scoresChecked > 0 || result.entriesRefused > 0)
        out << "tournament ends checked: " << result.scoresChecked << ", score mismatches: " << result.scoreMismatches
            << ", entries refused: " << result.entriesRefused << Qt::endl;
    out << "seconds: " << QString::number(result.seconds, 'f', 1) << Qt::endl;
    out << "games per second: " << QString::number(result.seconds > 0 ? double(result.games) / result.seconds : 0, 'f', 2)
        << Qt::endl;
    if (result.stuck)
        out << "stuck: no table event for too long" << Qt::endl;
    for (const QString &line : result.givenUpWhy)
        out << "given up: " << line << Qt::endl;
    for (const QString &line : result.details)
        out << "mismatch: " << line << Qt::endl;
    if (!json)
        return;
    out << QJsonDocument(ludo::sim::onlineResultJson(result)).toJson(QJsonDocument::Compact) << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ludo-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays local games with computer seats only."));
    parser.addHelpOption();
    const QCommandLineOption gamesOption(QStringLiteral("games"), QStringLiteral("Games to play."),
                                         QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption playersOption(QStringLiteral("players"), QStringLiteral("Seats: 2, 3 or 4."),
                                           QStringLiteral("2|3|4"), QStringLiteral("4"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the dice."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption turnCapOption(QStringLiteral("turn-cap"),
                                           QStringLiteral("Turns after which a game counts as without winner."),
                                           QStringLiteral("T"), QStringLiteral("10000"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("End with one JSON line of the figures."));
    const QCommandLineOption rulesOnlyOption(QStringLiteral("rules-only"),
                                             QStringLiteral("Play through the rules alone."));
    const QCommandLineOption onlineOption(QStringLiteral("online"),
                                          QStringLiteral("Play online tables against a ludo-server child process."));
    const QCommandLineOption variantOption(QStringLiteral("variant"), QStringLiteral("Online: the variant."),
                                           QStringLiteral("V"), QStringLiteral("CLASSIC"));
    const QCommandLineOption tablesOption(QStringLiteral("tables"), QStringLiteral("Online: tables at once."),
                                          QStringLiteral("T"), QStringLiteral("4"));
    const QCommandLineOption botsOption(QStringLiteral("bots"), QStringLiteral("Online: one seat per table for a bot."));
    const QCommandLineOption faultsOption(QStringLiteral("faults"),
                                          QStringLiteral("Online: drops, background pauses, resyncs and restarts."));
    const QCommandLineOption paceOption(QStringLiteral("pace"), QStringLiteral("Online: the server's pace, 0.05 to 1."),
                                        QStringLiteral("P"), QStringLiteral("0.1"));
    const QCommandLineOption betOption(QStringLiteral("bet"), QStringLiteral("Online: the tables' entry in rupees."),
                                       QStringLiteral("RUPEES"), QStringLiteral("0"));
    const QCommandLineOption processesOption(QStringLiteral("processes"),
                                             QStringLiteral("Online: processes sharing the run, each with its own server."),
                                             QStringLiteral("K"), QStringLiteral("1"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("Online: the ludo-server to start."),
                                          QStringLiteral("PATH"), QStringLiteral(LUDO_SERVER_EXE));
    parser.addOptions({gamesOption, playersOption, seedOption, turnCapOption, jsonOption, rulesOnlyOption, onlineOption,
                       variantOption, tablesOption, botsOption, faultsOption, paceOption, betOption, processesOption, serverOption});
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    SimulationOptions options;
    bool ok = false;
    options.games = parser.value(gamesOption).toLongLong(&ok);
    if (!ok || options.games < 1)
        return fail(QStringLiteral("--games needs a positive number"));
    // A list of player counts is for the processes of an online run.
    QList<int> playerCounts;
    for (const QString &part : parser.value(playersOption).split(QLatin1Char(','))) {
        const int count = part.trimmed().toInt(&ok);
        if (!ok || count < 2 || count > 4)
            return fail(QStringLiteral("--players must be 2, 3 or 4 (online: or a list of them)"));
        playerCounts << count;
    }
    options.players = playerCounts.first();
    if (playerCounts.size() > 1 && !parser.isSet(onlineOption))
        return fail(QStringLiteral("--players takes one count here"));
    options.seed = parser.value(seedOption).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed needs a number from 0 to 4294967295"));

    options.turnCap = parser.value(turnCapOption).toInt(&ok);
    if (!ok || options.turnCap < 1)
        return fail(QStringLiteral("--turn-cap needs a positive number"));

    if (parser.isSet(onlineOption)) {
        ludo::sim::OnlineOptions online;
        online.games = options.games == 1000 && !parser.isSet(gamesOption) ? 10 : options.games;
        online.players = options.players;
        online.seed = options.seed;
        // TOURNAMENT: solo tables, each game an entry bought with jointournament.
        const QString variantName = parser.value(variantOption).trimmed();
        const std::optional<ludo::GameMode> variant =
            variantName.compare(QLatin1String("TOURNAMENT"), Qt::CaseInsensitive) == 0 ? ludo::GameMode::TOURNAMENT
                                                                                      : ludo::onlineVariantNamed(variantName);
        if (!variant)
            return fail(QStringLiteral("--variant must name an online variant (CLASSIC, QUICK, ..., TOURNAMENT)"));
        online.variant = *variant;
        // Up to 500 tables in each process.
        const int processes = parser.value(processesOption).toInt(&ok);
        if (!ok || processes < 1 || processes > 64)
            return fail(QStringLiteral("--processes must be 1 to 64"));
        online.tables = parser.value(tablesOption).toInt(&ok);
        if (!ok || online.tables < 1 || online.tables > 500 * processes)
            return fail(QStringLiteral("--tables must be 1 to 500 for each process"));
        online.pace = parser.value(paceOption).toDouble(&ok);
        if (!ok || online.pace < 0.05 || online.pace > 1)
            return fail(QStringLiteral("--pace must be 0.05 to 1"));
        online.bots = parser.isSet(botsOption);
        online.faults = parser.isSet(faultsOption);
        online.serverExecutable = parser.value(serverOption);
        online.bet = parser.value(betOption).toDouble(&ok);
        if (!ok || online.bet < 0 || online.bet > 10000 || qRound64(online.bet * 100) != online.bet * 100)
            return fail(QStringLiteral("--bet must be an amount in rupees from 0 to 10000"));
        if (online.bet > 0 && online.bots)
            return fail(QStringLiteral("--bots are for free tables only"));
        if (online.variant == ludo::GameMode::TOURNAMENT && (online.bots || online.faults))
            return fail(QStringLiteral("tournament tables are solo and played without --bots or --faults"));
        if (playerCounts.size() > processes)
            return fail(QStringLiteral("a list of player counts needs a process for each"));
        const ludo::sim::OnlineResult result =
            processes > 1 ? ludo::sim::runOnlineProcesses(online, processes, playerCounts, QCoreApplication::applicationFilePath())
                          : ludo::sim::runOnline(online);
        if (!result.error.isEmpty())
            return fail(result.error);
        reportOnline(result, parser.isSet(jsonOption));
        return result.mismatches == 0 && result.fairMismatches == 0 && result.moneyMismatches == 0 &&
                       result.scoreMismatches == 0 && !result.stuck &&
                       result.games >= online.games
                   ? 0
                   : 1;
    }

    const Mode mode = parser.isSet(rulesOnlyOption) ? Mode::RulesOnly : Mode::GameTable;
    SimulationResult result;
    switch (mode) {
    case Mode::RulesOnly:
        result = ludo::sim::runRulesOnly(options);
        break;
    case Mode::GameTable:
        result = ludo::sim::runGameTable(options);
        break;
    }
    report(result, parser.isSet(jsonOption));
    return result.gamesWithWinner == result.games ? 0 : 1;
}
