/*
 * Runs the in-game menu and the confirmation for leaving. The view lists the rows of one static
 * table and passes a chosen row's kind to choose(), which calls the method stored in that row. The
 * rows' actions click and hide the menu before they signal what is wanted, so the next screen
 * opens with the menu already closed.
 */
#include "game/table/GameMenuController.h"

#include "services/audio/AudioManager.h"

#include <iterator>

namespace ludo {

namespace {

void click()
{
    AudioManager::PlayIfLive(AUDIO::BUTTON_CLICK);
}

struct MenuRow
{
    const char *kind;
    const char *label;
    const char *iconColor;
    void (GameMenuController::*choose)();
};

constexpr const char *Plain = "#ffffff";
constexpr const char *Warning = "#ff8a80";

// The order here is the order on screen, and the first column is the key choose() compares. A new
// entry needs only a row here and its method.
const MenuRow Rows[] = {
    {"close", QT_TRANSLATE_NOOP("ludo::GameMenuRows", "Close"), Plain, &GameMenuController::close},
    {"settings", QT_TRANSLATE_NOOP("ludo::GameMenuRows", "Settings"), Plain, &GameMenuController::settings},
    {"rules", QT_TRANSLATE_NOOP("ludo::GameMenuRows", "Game Rules"), Plain, &GameMenuController::gameRules},
    {"exit", QT_TRANSLATE_NOOP("ludo::GameMenuRows", "Exit"), Warning, &GameMenuController::exit},
};
constexpr int RowCount = int(std::size(Rows));

} // namespace

GameMenuRows::GameMenuRows(QObject *parent) : QAbstractListModel(parent) {}

// A flat list: rows have no children, so a valid parent reports none.
int GameMenuRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : RowCount; }

QVariant GameMenuRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= RowCount)
        return {};
    const MenuRow &row = Rows[index.row()];
    switch (role) {
    case KindRole:
        return QString::fromLatin1(row.kind);
    case Qt::DisplayRole:
    case LabelRole:
        // The label is translated at each request; the context named in Rows has to match this
        // class for the lookup to succeed.
        return tr(row.label);
    case IconColorRole:
        return QString::fromLatin1(row.iconColor);
    default:
        return {};
    }
}

QHash<int, QByteArray> GameMenuRows::roleNames() const
{
    return {{KindRole, "kind"}, {LabelRole, "label"}, {IconColorRole, "iconColor"}};
}

GameMenuController::GameMenuController(QObject *parent) : QObject(parent), m_rows(new GameMenuRows(this)) {}

// A kind that matches no row does nothing.
void GameMenuController::choose(const QString &kind)
{
    for (const MenuRow &row : Rows) {
        if (kind == QLatin1String(row.kind)) {
            (this->*row.choose)();
            return;
        }
    }
}

void GameMenuController::Show(GameType gameType)
{
    // Kept for LeaveGame(), which decides by it later.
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

// A local game is left at once, while other types ask for confirmation first.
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

void ExitConfirmation::Hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged();
}

void ExitConfirmation::yes()
{
    click();
    // Hidden before accepted is emitted, so its receivers find the confirmation closed.
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
    Q_EMIT accepted();
}

// Declining only closes the confirmation; no signal besides the visibility change tells of it.
void ExitConfirmation::no()
{
    click();
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged();
}

} // namespace ludo
