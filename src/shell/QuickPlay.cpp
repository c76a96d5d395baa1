/*
 * Holds the choices for a local table and starts it through startLocalTable(). The setters ignore
 * unchanged or invalid values and emit the one changed() signal, which serves every property that
 * can change. The player count is kept within playerChoices(), which depends on the opponent type.
 */
#include "shell/QuickPlay.h"

#include "game/table/LocalTable.h"
#include "services/core/SceneManager.h"

#include <QMetaEnum>

namespace ludo {

QuickPlay::QuickPlay(SceneManager &scenes, ApplicationManager *application, QObject *parent)
    : QObject(parent), m_scenes(scenes), m_application(application)
{
}

void QuickPlay::setComputer(bool computer)
{
    if (m_computer == computer)
        return;
    // Must be set before playerChoices() is asked, since that reads it. Switching to the computer
    // with 3 players finds only 2 and 4, so the count becomes 4.
    m_computer = computer;
    // A computer table has no third seat.
    if (!playerChoices().contains(m_players))
        m_players = 4;
    Q_EMIT changed();
}

void QuickPlay::setPlayers(int players)
{
    if (players == m_players || !playerChoices().contains(players))
        return;
    m_players = players;
    Q_EMIT changed();
}

QList<int> QuickPlay::playerChoices() const
{
    return m_computer ? QList<int>{2, 4} : QList<int>{2, 3, 4};
}

QString QuickPlay::colorName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<PinColor>().valueToKey(int(m_color)));
}

void QuickPlay::setColorName(const QString &name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<PinColor>().keyToValue(name.toLatin1().constData(), &ok);
    // An unknown key clears ok, so a wrong name leaves the colour as it was.
    if (!ok || PinColor(value) == m_color)
        return;
    m_color = PinColor(value);
    Q_EMIT changed();
}

QStringList QuickPlay::colorChoices() const
{
    return {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("yellow"), QStringLiteral("blue")};
}

bool QuickPlay::play()
{
    // Pass-and-play tables always start with red, whatever colour was chosen for the computer.
    const PinColor color = m_computer ? m_color : PinColor::red;
    // Only the local colour is forced to red; m_color survives for the next computer table.
    return startLocalTable(m_computer ? GameType::COMPUTER : GameType::LOCAL, m_players, color, {}, m_scenes,
                           m_application);
}

} // namespace ludo
