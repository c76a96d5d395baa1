#pragma once

#include "tables/TableDialog.h"

#include "records/LobbyRecords.h"
#include "records/TableInfoModel.h"

#include <QList>
#include <QVariantList>

namespace ludo {

// The join keypad of the private table dialog: a room code of at most 10 digits, clear and back
// keys, and the join button, which asks the server about the code ("getpvttable") and shows what
// it answers in the "Game Info" confirmation before the table is stored and opened.
class JoinPrivateTableDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
public:
    static constexpr int MaxDigits = 10;
    static inline const QString EmptyCode = QStringLiteral("Please enter room code!");

    // opened: what the owning dialog does once a table is chosen (it closes and the table opens).
    JoinPrivateTableDialogController(TableDialog &owner, std::function<void()> opened, QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    QString code() const { return m_code; }

    // Shows the keypad with an empty code.
    Q_INVOKABLE void InitDialog();
    // Hides it; the code is emptied.
    Q_INVOKABLE void HideDialog();
    // Keys "0" to "9": the digit is added while the code has fewer than MaxDigits.
    Q_INVOKABLE void key(int digit);
    Q_INVOKABLE void clear();
    // Removes the last digit (nothing on an empty code).
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void join();

    // The text of the "Game Info" confirmation for the server's answer.
    static QString gameInfoText(const PvtTblInfoModel &info);

Q_SIGNALS:
    void visibleChanged();
    void codeChanged();

private:
    void confirmed(const QString &code);
    TableDialog &m_owner;
    std::function<void()> m_opened;
    bool m_visible = false;
    QString m_code;
};

// The private table dialog: create a table for friends (Classic / One Goti, 2 to 4 players, one of
// the server's paid entry amounts in its order; free levels are not offered) or join one by its
// code on the keypad.
class PrivateGameSettingsController : public TableDialog
{
    Q_OBJECT
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(bool classic READ classic NOTIFY changed)
    Q_PROPERTY(int players READ players NOTIFY changed)
    Q_PROPERTY(QVariantList bets READ bets NOTIFY betsChanged)
    Q_PROPERTY(double amount READ amount NOTIFY betsChanged)
    Q_PROPERTY(QObject *keypad READ keypadObject CONSTANT)
public:
    static inline const QString NoAmount = QStringLiteral("Please select your bet amount!");

    explicit PrivateGameSettingsController(TableServices services, QObject *parent = nullptr);

    // Opens on the create panel: CLASSIC, two players, no amount; the list is asked for.
    Q_INVOKABLE void InitDialog();

    bool creating() const { return m_creating; }
    bool classic() const { return m_table.gameMode == GameMode::CLASSIC; }
    int players() const { return m_table.MaxPlayer; }
    // The paid levels of the list in the server's order, each with whether it is the chosen one.
    QVariantList bets() const;
    const QList<OnlineGameBetResModel> &betList() const { return m_bets; }
    // The chosen entry amount, 0 while none is chosen.
    double amount() const { return m_table.BetAmount; }
    JoinPrivateTableDialogController &keypad() const { return *m_keypad; }
    QObject *keypadObject() const;
    const TableInfoModel &table() const { return m_table; }

    Q_INVOKABLE void selectCreate();
    Q_INVOKABLE void selectJoin();
    Q_INVOKABLE void selectClassic();
    Q_INVOKABLE void selectOneGoti();
    // 2, 3 or 4.
    Q_INVOKABLE void selectPlayers(int players);
    // An amount of the list shown (its index in bets()).
    Q_INVOKABLE void chooseAmount(int index);
    Q_INVOKABLE void create();
    // Hides the data loader and closes.
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();
    void betsChanged();

protected:
    void closing() override;

private:
    void requestBets();
    void showBets(const QList<OnlineGameBetResModel> &bets);
    void opened();
    bool m_creating = true;
    TableInfoModel m_table;
    QList<OnlineGameBetResModel> m_bets; // the paid levels shown
    JoinPrivateTableDialogController *m_keypad;
};

} // namespace ludo
