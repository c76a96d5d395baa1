/*
 * Creates the five table set-up controllers once, all from the same services, and turns each
 * opening request into a call of the matching controller's InitDialog. The turn and timer dialogs
 * share one controller, told apart by the game mode; the online one takes the number of players.
 */
#include "tables/TableScreens.h"

#include "tables/LocalTableDialogs.h"
#include "tables/OnlineGameSettingsController.h"
#include "tables/OnlineTurboTimerController.h"
#include "tables/PrivateTableDialogs.h"

namespace ludo {

TableScreens::TableScreens(const TableServices &services, QObject *parent)
    : QObject(parent),
      m_online(new OnlineGameSettingsController(services, this)),
      m_turboTimer(new OnlineTurboTimerController(services, this)),
      m_computer(new PlayVsComputerGameSettingsController(services, this)),
      m_offline(new PlayOfflineSettingsController(services, this)),
      m_private(new PrivateGameSettingsController(services, this))
{
}

// Deletes nothing by hand, as the controllers were given this object as their QObject parent.
TableScreens::~TableScreens() = default;

// These conversions to QObject need the full controller classes, which the header only
// forward-declares.
QObject *TableScreens::onlineObject() const { return m_online; }
QObject *TableScreens::turboTimerObject() const { return m_turboTimer; }
QObject *TableScreens::computerObject() const { return m_computer; }
QObject *TableScreens::offlineObject() const { return m_offline; }
QObject *TableScreens::privateObject() const { return m_private; }

void TableScreens::OpenOnlineGameSettings(int players) { m_online->InitDialog(players); }
void TableScreens::OpenTurboTimerSettings(GameMode mode) { m_turboTimer->InitDialog(mode); }
void TableScreens::OpenComputerGameSettings() { m_computer->InitDialog(); }
void TableScreens::OpenOfflineGameSettings() { m_offline->InitDialog(); }
void TableScreens::OpenPrivateGameSettings() { m_private->InitDialog(); }

} // namespace ludo
