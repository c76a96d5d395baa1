#pragma once

#include "tables/OnlineTableDialog.h"

namespace ludo {

// The turbo and timer table dialog (and any other fixed online mode): the title of the mode, the
// player count and colour toggles, and the entry levels of the service call "api/bet-list" on the
// contact record's BaseUrl. A locked level or a short balance only toasts.
class OnlineTurboTimerController : public OnlineTableDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY tableChanged)
public:
    OnlineTurboTimerController(TableServices services, QObject *parent = nullptr);

    // Opens the dialog with a new record (the mode, yellow, two players) and asks for its list.
    Q_INVOKABLE void InitDialog(GameMode gameMode);

    // "Online Classic", "Two Goti", "Rapid" (TURBO) or "Timer" (CLASSICFIXTIME).
    QString title() const;
    static QString titleOf(GameMode mode);

    // What the player is told when the list cannot be had.
    static inline const QString ListFailed = QStringLiteral("Could not load the entry amounts. Please try again.");

protected:
    void requestBets() override;
};

} // namespace ludo
