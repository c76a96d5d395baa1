#pragma once

#include "records/Vocabulary.h"

#include <QObject>
#include <QString>

namespace ludo {

// The game table's menu: close, settings, game rules, exit. Every button hides the menu first.
class GameMenuController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)           // the menu is shown
    Q_PROPERTY(ludo::GameType gameType READ gameType NOTIFY visibleChanged) // table kind stored when shown

public:
    explicit GameMenuController(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    GameType gameType() const { return m_gameType; }

    Q_INVOKABLE void Show(ludo::GameType gameType);
    Q_INVOKABLE void Hide();
    // Local tables leave at once; online tables ask first (ExitConfirmation).
    void LeaveGame();

    Q_INVOKABLE void close();
    Q_INVOKABLE void settings();
    Q_INVOKABLE void gameRules();
    Q_INVOKABLE void exit();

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
    QString title() const { return QStringLiteral("Exit to Lobby"); }
    QString message() const { return QStringLiteral("Are you sure you want to leave the game?"); }
    QString yesText() const { return QStringLiteral("Yes"); }
    QString noText() const { return QStringLiteral("No"); }

    void Show();
    Q_INVOKABLE void yes();
    Q_INVOKABLE void no();

Q_SIGNALS:
    void visibleChanged();
    void accepted();

private:
    bool m_visible = false;
};

} // namespace ludo
