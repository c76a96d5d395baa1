// ludo-fair-stats [COUNT]: the faces of COUNT (100000) dice derived as the referee derives them,
// under one server seed over consecutive turns. Prints each face's share, its distance from 1/6 and
// the chi-square statistic against the uniform distribution (5 degrees of freedom; 15.086 is the
// 1 % critical value). Exit status 0 when every face is within 0.5 points and chi-square passes.
#include "rules/FairDice.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTextStream>

#include <array>
#include <cmath>

using namespace ludo::rules::fair;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 100000;
    if (count <= 0)
        return 2;
    constexpr double Critical1Percent = 15.086;
    const QByteArray seed = QCryptographicHash::hash("ludo-fair-stats", QCryptographicHash::Sha256);
    const QString hand = QStringLiteral("7d3f0a52-9c1e-4b6a-8f21-0e5d4c3b2a19");
    PlayerSeeds players{QByteArray::fromHex("a1b2c3d4"), QByteArray(), QByteArray(32, '\x42'), QByteArray()};
    std::array<int, 6> faces{};
    for (int i = 0; i < count; ++i)
        ++faces[derive(seed, hand, players, quint32(i + 1), "n_all", 1, 6) - 1];
    QTextStream out(stdout);
    const double expected = count / 6.0;
    double chi = 0;
    double worst = 0;
    out << "dice " << count << "\n";
    for (int f = 0; f < 6; ++f) {
        const double share = 100.0 * faces[f] / count;
        const double off = share - 100.0 / 6.0;
        worst = std::max(worst, std::abs(off));
        chi += (faces[f] - expected) * (faces[f] - expected) / expected;
        out << "face " << f + 1 << "  " << faces[f] << "  " << QString::number(share, 'f', 3) << " %  ("
            << (off >= 0 ? "+" : "") << QString::number(off, 'f', 3) << " points)\n";
    }
    const bool ok = worst <= 0.5 && chi < Critical1Percent;
    out << "largest deviation " << QString::number(worst, 'f', 3) << " points (limit 0.5)\n";
    out << "chi-square " << QString::number(chi, 'f', 3) << " with 5 degrees of freedom (1 % critical value "
        << Critical1Percent << "): " << (ok ? "pass" : "FAIL") << "\n";
    return ok ? 0 : 1;
}
