// ludo-sim: plays many games with every seat a computer seat and reports throughput and statistics.
//
//   ludo-sim [--rules-only] [--games N] [--players 2|3|4] [--seed S] [--json] [--turn-cap T]
//
// Without --rules-only the games are played through the game table (LGameController, its seats,
// dice and pawns) on the manual scheduler; with the same seed both modes play the same games.
//
// Exit status: 0 when every game ended with a winner, 1 when some did not, 2 on bad options.

#include "GameTableSimulation.h"
#include "RulesOnlySimulation.h"
#include "Simulation.h"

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
    parser.addOptions({gamesOption, playersOption, seedOption, turnCapOption, jsonOption, rulesOnlyOption});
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
    options.players = parser.value(playersOption).toInt(&ok);
    if (!ok || options.players < 2 || options.players > 4)
        return fail(QStringLiteral("--players must be 2, 3 or 4"));
    options.seed = parser.value(seedOption).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed needs a number from 0 to 4294967295"));

    options.turnCap = parser.value(turnCapOption).toInt(&ok);
    if (!ok || options.turnCap < 1)
        return fail(QStringLiteral("--turn-cap needs a positive number"));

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
