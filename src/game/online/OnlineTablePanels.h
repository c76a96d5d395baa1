#pragma once

#include "records/EventRecords.h"
#include "records/TableInfoModel.h"

#include <QObject>
#include <QString>

namespace ludo {

class ChatPanelController;
class EvenOddController;
class GameClockController;
class PrivateRoomInfoDialogController;
class ReadyButtonController;
class ScoreBoardController;
class SearchingPanelController;
class TurboNumberPanelController;
class TournamentPanelController;
class TournyWinDialogController;

// The automatic roll toggle of an online table: shown when the table allows it (never on turbo
// tables) once the hand identifier arrives, off when the table opens; each change asks the server.
class AutoRollToggleController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool on READ isOn NOTIFY changed)

public:
    using QObject::QObject;

    bool isVisible() const { return m_visible; }
    bool isOn() const { return m_on; }

    // GAME_HAND_ID on this table.
    void applyHandId(const TableInfoModel &table, const HandIdDataModel &hand);
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void changed();
    void autoRollRequested(bool on);

private:
    bool m_visible = false;
    bool m_on = false;
};

// The panels an online table shows around the board, in one place for the table screen and the
// table session: each is a component of its own that takes its records and reports its taps.
class OnlineTablePanels : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *searching READ searchingObject CONSTANT)
    Q_PROPERTY(QObject *privateWaiting READ privateWaitingObject CONSTANT)
    Q_PROPERTY(QObject *readyButton READ readyButtonObject CONSTANT)
    Q_PROPERTY(QObject *chat READ chatObject CONSTANT)
    Q_PROPERTY(QObject *evenOdd READ evenOddObject CONSTANT)
    Q_PROPERTY(QObject *clock READ clockObject CONSTANT)
    Q_PROPERTY(QObject *turbo READ turboObject CONSTANT)
    Q_PROPERTY(QObject *scores READ scoresObject CONSTANT)
    Q_PROPERTY(QObject *autoRoll READ autoRollObject CONSTANT)
    Q_PROPERTY(QObject *tournament READ tournamentObject CONSTANT)
    Q_PROPERTY(QObject *tournamentEnd READ tournamentEndObject CONSTANT)

public:
    explicit OnlineTablePanels(QObject *parent = nullptr);

    void setLocalUserId(const QString &userId);

    SearchingPanelController *searching() const { return m_searching; }
    PrivateRoomInfoDialogController *privateWaiting() const { return m_privateWaiting; }
    ReadyButtonController *readyButton() const { return m_readyButton; }
    ChatPanelController *chat() const { return m_chat; }
    EvenOddController *evenOdd() const { return m_evenOdd; }
    GameClockController *clock() const { return m_clock; }
    TurboNumberPanelController *turbo() const { return m_turbo; }
    ScoreBoardController *scores() const { return m_scores; }
    AutoRollToggleController *autoRoll() const { return m_autoRoll; }
    TournamentPanelController *tournament() const { return m_tournament; }
    TournyWinDialogController *tournamentEnd() const { return m_tournamentEnd; }

    QObject *searchingObject() const;
    QObject *privateWaitingObject() const;
    QObject *readyButtonObject() const;
    QObject *chatObject() const;
    QObject *evenOddObject() const;
    QObject *clockObject() const;
    QObject *turboObject() const;
    QObject *scoresObject() const;
    QObject *autoRollObject() const;
    QObject *tournamentObject() const;
    QObject *tournamentEndObject() const;

private:
    SearchingPanelController *m_searching;
    PrivateRoomInfoDialogController *m_privateWaiting;
    ReadyButtonController *m_readyButton;
    ChatPanelController *m_chat;
    EvenOddController *m_evenOdd;
    GameClockController *m_clock;
    TurboNumberPanelController *m_turbo;
    ScoreBoardController *m_scores;
    AutoRollToggleController *m_autoRoll;
    TournamentPanelController *m_tournament;
    TournyWinDialogController *m_tournamentEnd;
};

} // namespace ludo
