#pragma once

#include "records/Vocabulary.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

namespace ludo {

// The rows of the game menu, top to bottom. Roles: `kind` ("close", "settings", "rules", "exit")
// names the row's icon and what a tap on it does (GameMenuController::choose), `label` is its
// text, `iconColor` the colour of its icon as "#rrggbb".
class GameMenuRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, IconColorRole };

    explicit GameMenuRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The game table's menu: close, settings, game rules, exit. Every button hides the menu first.
class GameMenuController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)           // the menu is shown
    Q_PROPERTY(ludo::GameType gameType READ gameType NOTIFY visibleChanged) // table kind stored when shown
    Q_PROPERTY(QAbstractListModel *rows READ rows CONSTANT)                 // the GameMenuRows, top to bottom

public:
    explicit GameMenuController(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    GameType gameType() const { return m_gameType; }
    QAbstractListModel *rows() const { return m_rows; }

    Q_INVOKABLE void Show(ludo::GameType gameType);
    Q_INVOKABLE void Hide();
    // Local tables leave at once; online tables ask first (ExitConfirmation).
    void LeaveGame();

    // A tap on the row of that kind; a kind the menu has no row for does nothing.
    Q_INVOKABLE void choose(const QString &kind);
    // Also a tap beside the menu.
    Q_INVOKABLE void close();
    void settings();
    void gameRules();
    void exit();

Q_SIGNALS:
    void visibleChanged();
    void settingsRequested();   // open the in-game settings dialog
    void gameRulesRequested();  // the table shows the rules page (or the offline toast)
    void leaveRequested();      // a local table leaves now
    void confirmLeaveRequested(); // an online table asks "Exit to Lobby" first

private:
    void clickAndHide();

    bool m_visible = false;
    GameType m_gameType = GameType::ONLINE;
    GameMenuRows *m_rows;
};

// The "Exit to Lobby" question of online tables.
class ExitConfirmation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged) // the question is shown
    Q_PROPERTY(QString title READ title CONSTANT)                 // "Exit to Lobby"
    Q_PROPERTY(QString message READ message CONSTANT)             // "Are you sure you want to leave the game?"
    Q_PROPERTY(QString yesText READ yesText CONSTANT)             // "Yes"
    Q_PROPERTY(QString noText READ noText CONSTANT)               // "No"

public:
    explicit ExitConfirmation(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    QString title() const { return tr("Exit to Lobby"); }
    QString message() const { return tr("Are you sure you want to leave the game?"); }
    QString yesText() const { return tr("Yes"); }
    QString noText() const { return tr("No"); }

    void Show();
    // Closed without an answer (the game ended under it).
    void Hide();
    Q_INVOKABLE void yes();
    Q_INVOKABLE void no();

Q_SIGNALS:
    void visibleChanged();
    void accepted();

private:
    bool m_visible = false;
};

} // namespace ludo
