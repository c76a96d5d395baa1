/*
 * Creates the panels of an online table and hands each one out twice, as its own type for C++
 * callers and as a plain QObject for the property system. The panels are not told about one
 * another: the one link between them is a signal connection made in the constructor. The local
 * user's id is passed on from here to the panels that take it. The automatic roll toggle is
 * written out here too; it keeps its own state and reports each tap as a request.
 */
#include "game/online/OnlineTablePanels.h"

#include "game/online/ChatPanelController.h"
#include "game/online/EvenOddController.h"
#include "game/online/GameClockController.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/online/ScoreBoardController.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TournamentPanelController.h"
#include "game/online/TournyWinDialogController.h"
#include "game/online/TurboNumberPanelController.h"

namespace ludo {

void AutoRollToggleController::applyHandId(const TableInfoModel &table, const HandIdDataModel &)
{
    // The hand record itself is not read; its arrival is only the moment at which the table's
    // settings are looked at.
    const bool visible = table.IsEnableAutoDiceRoll && table.gameMode != GameMode::TURBO;
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void AutoRollToggleController::toggle()
{
    // A tap on a hidden toggle changes nothing and sends no request.
    if (!m_visible)
        return;
    // The state flips at once, without waiting for an answer, and is set before both signals so
    // their slots read the new value.
    m_on = !m_on;
    Q_EMIT changed();
    Q_EMIT autoRollRequested(m_on);
}

// Each panel is a child of this object, so Qt deletes it along with its parent, and the pointers
// behind the CONSTANT properties do not change in between.
OnlineTablePanels::OnlineTablePanels(QObject *parent)
    : QObject(parent),
      m_searching(new SearchingPanelController(this)),
      m_privateWaiting(new PrivateRoomInfoDialogController(this)),
      m_readyButton(new ReadyButtonController(this)),
      m_chat(new ChatPanelController(this)),
      m_evenOdd(new EvenOddController(this)),
      m_clock(new GameClockController(this)),
      m_turbo(new TurboNumberPanelController(this)),
      m_scores(new ScoreBoardController(this)),
      m_autoRoll(new AutoRollToggleController(this)),
      m_tournament(new TournamentPanelController(this)),
      m_tournamentEnd(new TournyWinDialogController(this))
{
    // A turbo turn without a number from the list is an extra one: the seat shows it.
    connect(m_turbo, &TurboNumberPanelController::extraTurn, m_scores, &ScoreBoardController::playExtraRoll);
}

void OnlineTablePanels::setLocalUserId(const QString &userId)
{
    // Set this before the records arrive: the ready button, for one, compares user ids on arrival
    // and does not look at old records again.
    m_searching->setLocalUserId(userId);
    m_readyButton->setLocalUserId(userId);
    m_chat->setLocalUserId(userId);
    m_evenOdd->setLocalUserId(userId);
    m_turbo->setLocalUserId(userId);
    m_tournament->setLocalUserId(userId);
}

// These getters are defined here because the header only forward-declares the panels, and turning
// a pointer into QObject * needs the full class.
QObject *OnlineTablePanels::searchingObject() const { return m_searching; }
QObject *OnlineTablePanels::tournamentEndObject() const { return m_tournamentEnd; }
QObject *OnlineTablePanels::tournamentObject() const { return m_tournament; }
QObject *OnlineTablePanels::privateWaitingObject() const { return m_privateWaiting; }
QObject *OnlineTablePanels::readyButtonObject() const { return m_readyButton; }
QObject *OnlineTablePanels::chatObject() const { return m_chat; }
QObject *OnlineTablePanels::evenOddObject() const { return m_evenOdd; }
QObject *OnlineTablePanels::clockObject() const { return m_clock; }
QObject *OnlineTablePanels::turboObject() const { return m_turbo; }
QObject *OnlineTablePanels::scoresObject() const { return m_scores; }
QObject *OnlineTablePanels::autoRollObject() const { return m_autoRoll; }

} // namespace ludo
