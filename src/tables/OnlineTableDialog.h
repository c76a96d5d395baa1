#pragma once

#include "tables/TableDialog.h"

#include "records/LobbyRecords.h"
#include "records/TableInfoModel.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace ludo {

// What both online table dialogs share: the table record being filled, the player-count and colour
// toggles, the bet list with its rows, the how-to-play and rules buttons, back, and the way a
// chosen bet becomes the stored record and the game table.
class OnlineTableDialog : public TableDialog
{
    Q_OBJECT
    Q_PROPERTY(int players READ players NOTIFY tableChanged)
    Q_PROPERTY(QString color READ colorName NOTIFY tableChanged)
    Q_PROPERTY(QString mode READ modeName NOTIFY tableChanged)
    Q_PROPERTY(QStringList colorChoices READ colorChoices CONSTANT)
    Q_PROPERTY(QVariantList bets READ bets NOTIFY betsChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY tableChanged)
public:
    OnlineTableDialog(TableServices services, QObject *parent);

    const TableInfoModel &table() const { return m_table; }
    int players() const { return m_table.MaxPlayer; }
    QString colorName() const;
    QString modeName() const;
    QStringList colorChoices() const;
    QVariantList bets() const { return m_rows; }
    const QList<OnlineGameBetResModel> &betList() const { return m_bets; }
    // The contact record has a how-to-play clip for the current mode.
    bool hasVideo() const;

    // The player-count toggles (2 or 4; any other count is no toggle): a new list is asked for.
    Q_INVOKABLE void selectPlayers(int players);
    // red, green, blue, yellow.
    Q_INVOKABLE void selectColor(const QString &color);
    // A bet row was pressed.
    Q_INVOKABLE void chooseBet(int index);
    // The clip of the current mode from the contact record (nothing for a mode without one).
    Q_INVOKABLE void howToPlay();
    Q_INVOKABLE void rules();
    // Hides the data loader, asks for the lobby's player counts again and closes.
    Q_INVOKABLE void back();

    static inline const QString InsufficientCoins = QStringLiteral("Insufficient coin to play game!");
    static inline const QString LockedLevel = QStringLiteral("Play More Games To Unlock!");

Q_SIGNALS:
    void tableChanged();
    void betsChanged();

protected:
    // A new record: ONLINE, the mode, no bet, the colour and the count.
    void resetTable(GameMode mode, PinColor color, int players);
    void setMode(GameMode mode);
    // Asks for the list of the record's lobby key.
    virtual void requestBets() = 0;
    // A short balance: the toast, and the shop where the dialog offers it.
    virtual void shortBalance();
    // The mode the record is opened with at a bet press.
    virtual GameMode chosenMode() const { return m_table.gameMode; }
    void showBets(const QList<OnlineGameBetResModel> &bets);
    OnlineGameBetReqModel betRequest() const;
    void closing() override;

private:
    TableInfoModel m_table;
    QList<OnlineGameBetResModel> m_bets;
    QVariantList m_rows;
};

} // namespace ludo
