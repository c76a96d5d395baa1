#include "game/table/GameMenuController.h"

#include "services/audio/AudioManager.h"

namespace ludo {

namespace {
void click()
{
    if (auto *audio = AudioManager::Instance())
        audio->Play(AUDIO::BUTTON_CLICK);
}
} // namespace

GameMenuController::GameMenuController(QObject *parent) : QObject(parent) {}

void GameMenuController::Show(GameType gameType)
{
    m_gameType = gameType;
    m_visible = true;
    Q_EMIT visibleChanged();
}

void GameMenuController::Hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged();
}

void GameMenuController::clickAndHide()
{
    click();
    Hide();
}

void GameMenuController::close() { clickAndHide(); }

void GameMenuController::settings()
{
    clickAndHide();
    Q_EMIT settingsRequested();
}

void GameMenuController::gameRules()
{
    clickAndHide();
    Q_EMIT gameRulesRequested();
}

void GameMenuController::exit()
{
    clickAndHide();
    LeaveGame();
}

void GameMenuController::LeaveGame()
{
    if (isLocalGame(m_gameType))
        Q_EMIT leaveRequested();
    else
        Q_EMIT confirmLeaveRequested();
}

ExitConfirmation::ExitConfirmation(QObject *parent) : QObject(parent) {}

void ExitConfirmation::Show()
{
    if (m_visible)
        return;
    m_visible = true;
    Q_EMIT visibleChanged();
}

void ExitConfirmation::yes()
{
    click();
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
    Q_EMIT accepted();
}

void ExitConfirmation::no()
{
    click();
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged();
}

} // namespace ludo
