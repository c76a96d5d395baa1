#pragma once

#include "tables/TableDialog.h"

#include "records/Vocabulary.h"

#include <QList>
#include <QStringList>

namespace ludo {

// The table against the computer: 2 or 4 seats ("You" and "Computer", or "Computer 1" to
// "Computer 3"), the colour of one's own pawns, start and back.
class PlayVsComputerGameSettingsController : public TableDialog
{
    Q_OBJECT
    Q_PROPERTY(int players READ players NOTIFY changed)
    Q_PROPERTY(QString color READ colorName NOTIFY changed)
    Q_PROPERTY(QStringList colorChoices READ colorChoices CONSTANT)
public:
    PlayVsComputerGameSettingsController(TableServices services, QObject *parent = nullptr);

    // Opens the dialog: two players, red.
    Q_INVOKABLE void InitDialog();

    int players() const { return m_players; }
    QString colorName() const;
    QStringList colorChoices() const;
    // 2 or 4; anything else is no toggle.
    Q_INVOKABLE void selectPlayers(int players);
    Q_INVOKABLE void selectColor(const QString &color);
    // Stores the table and its seats, turns offline mode on and opens the game table.
    Q_INVOKABLE bool start();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();

private:
    int m_players = 2;
    PinColor m_color = PinColor::red;
};

// Pass-and-play: 2, 3 or 4 people on this device, a name row per seat coloured red, green, yellow
// and blue; an empty or blank name is the seat's default ("Player1" to "Player4"). The count is
// an exclusive toggle group that always has one toggle on. The names are emptied when the dialog
// hides.
class PlayOfflineSettingsController : public TableDialog
{
    Q_OBJECT
    Q_PROPERTY(int players READ players NOTIFY changed)
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
    Q_PROPERTY(QList<bool> rowsShown READ rowsShown NOTIFY changed)
public:
    PlayOfflineSettingsController(TableServices services, QObject *parent = nullptr);

    static constexpr int MaxNameLength = 15;
    // The name rows in seat order and their colours.
    static QStringList rowColors();

    Q_INVOKABLE void InitDialog();

    int players() const { return m_players; }
    QStringList names() const { return m_names; }
    // Which of the four rows (red, green, yellow, blue) the count shows.
    QList<bool> rowsShown() const;
    // ManagePlayers: 2, 3 or 4; anything else leaves the toggle that is on.
    Q_INVOKABLE void selectPlayers(int players);
    // The text of a row's name field (cut at MaxNameLength).
    Q_INVOKABLE void setName(int row, const QString &name);
    Q_INVOKABLE bool start();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();
    void namesChanged();

protected:
    void closing() override;

private:
    int m_players = 2;
    QStringList m_names{{}, {}, {}, {}};
};

} // namespace ludo
