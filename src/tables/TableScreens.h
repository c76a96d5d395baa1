#pragma once

#include "tables/TableServices.h"

#include "records/Vocabulary.h"

#include <QObject>

namespace ludo {

class OnlineGameSettingsController;
class OnlineTurboTimerController;
class PlayOfflineSettingsController;
class PlayVsComputerGameSettingsController;
class PrivateGameSettingsController;

// The table set-up dialogs, made once by the composition root and drawn by the module's
// TablesLayer above the scenes: online classic / one goti, turbo and timer, private tables,
// against the computer and pass-and-play. The lobby opens them through ScreenEntries, the developer menu directly.
class TableScreens : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *online READ onlineObject CONSTANT)
    Q_PROPERTY(QObject *turboTimer READ turboTimerObject CONSTANT)
    Q_PROPERTY(QObject *computer READ computerObject CONSTANT)
    Q_PROPERTY(QObject *offline READ offlineObject CONSTANT)
    Q_PROPERTY(QObject *privateTable READ privateObject CONSTANT)
public:
    explicit TableScreens(const TableServices &services, QObject *parent = nullptr);
    ~TableScreens() override;

    OnlineGameSettingsController &online() const { return *m_online; }
    OnlineTurboTimerController &turboTimer() const { return *m_turboTimer; }
    PlayVsComputerGameSettingsController &computer() const { return *m_computer; }
    PlayOfflineSettingsController &offline() const { return *m_offline; }
    PrivateGameSettingsController &privateTable() const { return *m_private; }

    QObject *onlineObject() const;
    QObject *turboTimerObject() const;
    QObject *computerObject() const;
    QObject *offlineObject() const;
    QObject *privateObject() const;

    // The entries of ScreenEntries, for its implementation.
    void OpenOnlineGameSettings(int players);
    void OpenTurboTimerSettings(GameMode mode);
    void OpenComputerGameSettings();
    void OpenOfflineGameSettings();
    void OpenPrivateGameSettings();

private:
    OnlineGameSettingsController *m_online;
    OnlineTurboTimerController *m_turboTimer;
    PlayVsComputerGameSettingsController *m_computer;
    PlayOfflineSettingsController *m_offline;
    PrivateGameSettingsController *m_private;
};

} // namespace ludo
