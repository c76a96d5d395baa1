// ludo-verify HAND.json: checks a game's dice record offline, as GET /fair/<HandId> serves it or as
// SET_GAME_OVER carried it (the record itself, an object with it under "Fair", or a whole event
// envelope). Exit status 0 when SHA-256(server seed) is the commitment and every number recomputes.
#include "rules/FairDice.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace ludo::rules::fair;

namespace {

QJsonObject recordIn(QJsonObject object)
{
    if (object.value(QLatin1String("Data")).isObject())
        object = object.value(QLatin1String("Data")).toObject();
    if (object.value(QLatin1String("Fair")).isObject())
        object = object.value(QLatin1String("Fair")).toObject();
    return object;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: ludo-verify HAND.json\n";
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args[1] << "\n";
        return 2;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    HandRecord record;
    QString problem;
    if (!doc.isObject() || !HandRecord::fromJson(recordIn(doc.object()), &record, &problem)) {
        err << "not a hand record: " << (problem.isEmpty() ? parse.errorString() : problem) << "\n";
        return 2;
    }
    out << "hand       " << record.handId << "\n";
    out << "commitment " << record.seedHash.toHex() << "\n";
    out << "seed       " << (record.serverSeed.isEmpty() ? QByteArray("(not revealed)") : record.serverSeed.toHex()) << "\n";
    for (int pos = 0; pos < Seats; ++pos)
        out << "seat " << pos << "     " << (record.playerSeeds[pos].isEmpty() ? QByteArray("-") : record.playerSeeds[pos].toHex()) << "\n";
    const Verdict verdict = verify(record);
    if (!verdict.ok) {
        out << "NOT FAIR: " << verdict.problem << "\n";
        return 1;
    }
    out << "verified: " << record.draws.size() << " numbers, " << verdict.rolls << " rolls\n";
    return 0;
}
