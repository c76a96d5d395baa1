/*
 * Expands the settings into the tables a player can join, and answers lookups by lobby name or by
 * lobby key. The constructor builds the online tables once, keyed by the text lobbyName() makes,
 * so a lookup matches only that exact spelling. Private and tournament tables are not stored: they
 * are made on request through the same configFor(), which lays the settings over the variant's own
 * values. Amounts are whole paise until amountText() writes them into a name.
 */
#include "referee/LobbyCatalog.h"

#include <QMetaEnum>

#include <algorithm>

namespace ludo::server {

namespace {

template <class T> QString nameOf(T value)
{
    return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(int(value)));
}

} // namespace

LobbyCatalog::LobbyCatalog(const TableSettings &settings) : m_settings(settings)
{
    const std::pair<GameMode, QString> variants[] = {
        {GameMode::CLASSIC, settings.ClassicBets},       {GameMode::QUICK, settings.QuickBets},
        {GameMode::TWOGOTI, settings.TwoGotiBets},       {GameMode::TURBO, settings.TurboBets},
        {GameMode::CLASSICFIXTIME, settings.ClassicFixTimeBets}, {GameMode::DICE_TURBO, settings.DiceTurboBets},
    };
    for (const auto &[mode, text] : variants) {
        // Where betsOf gives no value, the empty list leaves the variant without lobbies instead
        // of failing the whole catalog.
        for (qint64 bet : TableSettings::betsOf(text).value_or(QList<qint64>{})) {
            for (int players : settings.playerCounts())
                m_tables.insert(lobbyName(GameType::ONLINE, mode, players, bet), configFor(GameType::ONLINE, mode, players, bet));
        }
    }
    m_privateBets = TableSettings::betsOf(settings.PrivateBets).value_or(QList<qint64>{});
}

QString LobbyCatalog::amountText(qint64 paise)
{
    // The plain invariant form without trailing zeros: 10, 12.5, 0.5.
    return QString::number(double(paise) / 100.0, 'g', 15);
}

QString LobbyCatalog::lobbyName(GameType type, GameMode mode, int players, qint64 betPaise)
{
    return QStringLiteral("%1_%2_%3_%4").arg(nameOf(type), nameOf(mode)).arg(players).arg(amountText(betPaise));
}

TableConfig LobbyCatalog::configFor(GameType type, GameMode mode, int players, qint64 betPaise) const
{
    // Multiplying first keeps the integer division exact to the paisa: 1000 paise, 2 players and
    // 90 percent give 2000 * 90 / 100 = 1800. A fraction of a paisa is dropped.
    const qint64 prize = betPaise * players * m_settings.PrizePercent / 100;
    TableConfig c = TableConfig::forVariant(type, mode, players, betPaise, prize);
    c.rollTime = m_settings.RollTime;
    // DICE_TURBO keeps its own select time when that is shorter: 5 from the variant against 8 in
    // the settings stays 5, where another mode would get 8.
    c.selectTime = mode == GameMode::DICE_TURBO ? std::min(c.selectTime, m_settings.SelectTime) : m_settings.SelectTime;
    c.turboTime = m_settings.SelectTime;
    c.grace = m_settings.Grace;
    c.gameLength = m_settings.GameLength;
    // A tournament keeps the skip limit forVariant() gave it; elsewhere the setting is held within
    // 0 to 5.
    if (mode != GameMode::TOURNAMENT)
        c.maxTurnSkip = std::clamp(m_settings.MaxTurnSkip, 0, 5);
    // The setting can switch this off, but cannot switch it on for a variant that lacks it.
    c.evenOddEnabled = c.evenOddEnabled && m_settings.EvenOdd;
    c.pace = m_settings.Pace;
    c.matchDeadline = m_settings.MatchmakingWait;
    c.matchDeadlineWithBots = m_settings.MatchmakingWaitWithBots;
    c.botsEnabled = type == GameType::ONLINE && m_settings.Bots && (betPaise == 0 || m_settings.BotsOnPaidTables);
    // Private tables of every size and bet share one lobby name; roomName still tells mode and
    // amount apart.
    c.lobbyName = type == GameType::PRIVATE ? QString::fromLatin1(PrivateLobby) : lobbyName(type, mode, players, betPaise);
    c.roomName = QStringLiteral("%1_%2_%3").arg(nameOf(type), nameOf(mode), amountText(betPaise));
    return c;
}

std::optional<TableConfig> LobbyCatalog::table(const QString &lobbyName) const
{
    const auto it = m_tables.constFind(lobbyName);
    if (it == m_tables.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<TableConfig> LobbyCatalog::privateTable(GameMode mode, int players, qint64 betPaise) const
{
    // Only these two modes are offered privately, and the bet must match a configured level to the
    // paisa.
    if ((mode != GameMode::CLASSIC && mode != GameMode::QUICK) || players < 2 || players > 4 ||
        !m_privateBets.contains(betPaise))
        return std::nullopt;
    return configFor(GameType::PRIVATE, mode, players, betPaise);
}

QList<TableConfig> LobbyCatalog::betLevels(const QString &lobbyKey) const
{
    // TYPE_MODE_PLAYERS, where the mode may hold an underscore itself (DICE_TURBO).
    const QStringList parts = lobbyKey.split(QLatin1Char('_'));
    if (parts.size() < 3)
        return {};
    bool known = false;
    const auto type = GameType(QMetaEnum::fromType<GameType>().keyToValue(parts.first().toLatin1().constData(), &known));
    if (!known)
        return {};
    // Everything between the first and last part is the mode: ONLINE_DICE_TURBO_2 splits into four
    // parts, and the middle two are joined again. This call also overwrites known, so the type had
    // to be checked before it.
    const auto mode = GameMode(QMetaEnum::fromType<GameMode>().keyToValue(
        parts.mid(1, parts.size() - 2).join(QLatin1Char('_')).toLatin1().constData(), &known));
    bool number = false;
    const int players = parts.last().toInt(&number);
    if (!known || !number)
        return {};
    QList<TableConfig> levels;
    if (type == GameType::PRIVATE) {
        for (qint64 bet : m_privateBets) {
            if (const auto table = privateTable(mode, players, bet))
                levels << *table;
        }
    } else if (type == GameType::ONLINE) {
        for (const TableConfig &table : m_tables) {
            if (table.mode == mode && table.maxPlayer == players)
                levels << table;
        }
    }
    // The hash yields its tables in no fixed order, so the order by bet is made here.
    std::sort(levels.begin(), levels.end(), [](const TableConfig &a, const TableConfig &b) { return a.betPaise < b.betPaise; });
    return levels;
}

QString LobbyCatalog::tournamentLobby(const QString &tournamentId)
{
    return QStringLiteral("TOURNAMENT_") + tournamentId;
}

TableConfig LobbyCatalog::tournamentTable(const QString &tournamentId, qint64 feePaise, qint64 prizePoolPaise,
                                          int rolls) const
{
    // One player, because the entrant plays alone. The prize and lobby name computed from the fee
    // are replaced below, while betPaise keeps the fee.
    TableConfig c = configFor(GameType::ONLINE, GameMode::TOURNAMENT, 1, feePaise);
    c.prizePaise = prizePoolPaise; // shown as the table's WinAmount; paid by the tournament, not the table
    c.botsEnabled = false;
    c.tournamentId = tournamentId;
    c.tournamentRolls = rolls;
    c.lobbyName = tournamentLobby(tournamentId);
    return c;
}

bool LobbyCatalog::isLobby(const QString &lobbyName) const
{
    // The private lobby is known here although table() finds nothing under its name, as private
    // tables are never put in m_tables.
    return m_tables.contains(lobbyName) || lobbyName == QLatin1String(PrivateLobby);
}

} // namespace ludo::server
