/*
 * Holds the choices of the two dialogs that open a table on this device, against the computer or
 * pass-and-play. `InitDialog` resets the choices before the panel opens, the select methods change
 * them and signal the view, and `start` hands them to the shared `startTable`. The dialog hides
 * only when the table was opened; after a failure it stays with its choices.
 */
#include "tables/LocalTableDialogs.h"

#include "game/table/LocalTable.h"
#include "platform/Log.h"

#include <QMetaEnum>

namespace ludo {

namespace {

// The order is just the order of the choices: a colour is selected by name, so it need not follow
// the enum's values.
QStringList colorNames()
{
    return {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("yellow")};
}

bool startTable(const TableServices &services, GameType type, int players, PinColor color, const QStringList &names)
{
    // `startLocalTable` takes the scene manager by reference, so a missing one must be caught
    // before the call.
    if (!services.scenes) {
        LUDO_LOG(QStringLiteral("LocalTableDialogs::no scenes to open the table on"));
        return false;
    }
    return startLocalTable(type, players, color, names, *services.scenes, services.application);
}

} // namespace

// ---- against the computer

PlayVsComputerGameSettingsController::PlayVsComputerGameSettingsController(TableServices services, QObject *parent)
    : TableDialog(std::move(services), parent)
{
}

void PlayVsComputerGameSettingsController::InitDialog()
{
    m_players = 2;
    m_color = PinColor::red;
    Q_EMIT changed();
    openPanel();
}

QString PlayVsComputerGameSettingsController::colorName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<PinColor>().valueToKey(int(m_color)));
}

QStringList PlayVsComputerGameSettingsController::colorChoices() const { return colorNames(); }

void PlayVsComputerGameSettingsController::selectPlayers(int players)
{
    // A refused count leaves the choice as it is, with no click and no signal.
    if (players != 2 && players != 4)
        return;
    playClick();
    m_players = players;
    Q_EMIT changed();
}

void PlayVsComputerGameSettingsController::selectColor(const QString &color)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<PinColor>().keyToValue(color.toLatin1().constData(), &ok);
    // The name must be a key of the enum and also one of the offered choices, so another key of
    // `PinColor` would be refused.
    if (!ok || !colorNames().contains(color))
        return;
    playClick();
    m_color = PinColor(value);
    Q_EMIT changed();
}

bool PlayVsComputerGameSettingsController::start()
{
    playClick();
    if (!startTable(services(), GameType::COMPUTER, m_players, m_color, {}))
        return false;
    HideDialog();
    return true;
}

void PlayVsComputerGameSettingsController::back()
{
    playClick();
    HideDialog();
}

// ---- pass-and-play

PlayOfflineSettingsController::PlayOfflineSettingsController(TableServices services, QObject *parent)
    : TableDialog(std::move(services), parent)
{
}

QStringList PlayOfflineSettingsController::rowColors()
{
    return {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("yellow"), QStringLiteral("blue")};
}

void PlayOfflineSettingsController::InitDialog()
{
    // The names are not touched here; `closing()` empties them.
    m_players = 2;
    Q_EMIT changed();
    openPanel();
}

// The entries line up with `rowColors()`: three players give true, true, true, false.
QList<bool> PlayOfflineSettingsController::rowsShown() const
{
    // Red and yellow always; green from three players; blue with four.
    return {true, m_players >= 3, true, m_players == 4};
}

void PlayOfflineSettingsController::selectPlayers(int players)
{
    // The group cannot be emptied: a count that is no toggle leaves the one that is on.
    if (players < 2 || players > 4)
        return;
    playClick();
    m_players = players;
    Q_EMIT changed();
}

void PlayOfflineSettingsController::setName(int row, const QString &name)
{
    if (row < 0 || row >= m_names.size())
        return;
    // The cut text is what gets compared, so typing past the limit changes nothing and emits
    // nothing.
    const QString cut = name.left(MaxNameLength);
    if (m_names[row] == cut)
        return;
    m_names[row] = cut;
    Q_EMIT namesChanged();
}

bool PlayOfflineSettingsController::start()
{
    playClick();
    // The seats in list order take the rows red, green, yellow, blue; two players sit red and
    // yellow, opposite each other.
    const QString red = m_names[0], green = m_names[1], yellow = m_names[2], blue = m_names[3];
    // A name typed into a row that is now hidden is left out: with two players, green and blue are
    // dropped.
    QStringList seatNames;
    if (m_players == 2)
        seatNames = {red, yellow};
    else if (m_players == 3)
        seatNames = {red, green, yellow};
    else
        seatNames = {red, green, yellow, blue};
    if (!startTable(services(), GameType::LOCAL, m_players, PinColor::red, seatNames))
        return false;
    HideDialog();
    return true;
}

void PlayOfflineSettingsController::back()
{
    playClick();
    HideDialog();
}

void PlayOfflineSettingsController::closing()
{
    // Four entries must remain, since `start()` reads indexes 0 to 3 unchecked.
    m_names = QStringList{{}, {}, {}, {}};
    Q_EMIT namesChanged();
}

} // namespace ludo
