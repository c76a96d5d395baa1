#pragma once

#include "records/EventRecords.h"
#include "records/LGameRecords.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include <QObject>
#include <QString>

namespace ludo {

// The even/odd power-up of the local player: a paid number of chances on which the next roll is
// made even or odd by the server. The player buys only when no chance is left; the toggles are
// usable while chances are left and the own die has not spoken yet this turn. The server's answers
// are the only source of the count and the balance.
class EvenOddController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)          // the panel is shown
    Q_PROPERTY(int count READ count NOTIFY countChanged)                   // chances left
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)       // "{0} Left"
    Q_PROPERTY(bool buyEnabled READ buyEnabled NOTIFY stateChanged)        // the buy button can buy now
    Q_PROPERTY(bool togglesEnabled READ togglesEnabled NOTIFY stateChanged) // the toggles take taps
    Q_PROPERTY(bool even READ even NOTIFY stateChanged)                    // the even toggle is on
    Q_PROPERTY(bool odd READ odd NOTIFY stateChanged)                      // the odd toggle is on
    Q_PROPERTY(int cost READ cost NOTIFY tableChanged)                     // price of one purchase
    Q_PROPERTY(int chances READ chances NOTIFY tableChanged)               // chances per purchase
    Q_PROPERTY(bool confirmVisible READ confirmVisible NOTIFY confirmChanged) // the "Shop" question
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY tableChanged)

public:
    explicit EvenOddController(QObject *parent = nullptr);

    void setLocalUserId(const QString &userId) { m_localUserId = userId; }
    // The stored balance the purchase is checked against.
    void setCoins(double coins) { m_coins = coins; }

    bool isVisible() const { return m_visible; }
    int count() const { return m_count; }
    QString countText() const;
    bool buyEnabled() const { return m_visible && m_count == 0 && m_canBuy; }
    bool togglesEnabled() const { return m_interactable; }
    bool even() const { return m_even; }
    bool odd() const { return m_odd; }
    int cost() const { return m_cost; }
    int chances() const { return m_chances; }
    bool confirmVisible() const { return m_confirm; }
    QString confirmText() const;

    // TABLE_INFO: whether the table offers even/odd, its price and chances.
    void applyTable(const TableInfoModel &table);
    // SET_PLAYER_DATA: the local player's record (others are ignored). Active on a table with
    // even/odd, the panel shows with the record's count.
    void applyPlayer(const LPlayerData &player);
    // PURCHASES_EVEN_ODD_RESPONSE (purchase true) and UPDATE_EVEN_ODD_COUNT.
    void applyEvenOdd(const EvenOddDataModel &data, bool purchase);
    // The local player's die result arrived or its pawn choice began: the toggles switch off and
    // lock without sending anything.
    void lockToggles();
    void hide();

    // Taps.
    Q_INVOKABLE void tapBuy();
    Q_INVOKABLE void confirmPurchase();
    Q_INVOKABLE void cancelPurchase();
    // The toggles exclude each other; each change sends the pick.
    Q_INVOKABLE void setEven(bool on);
    Q_INVOKABLE void setOdd(bool on);

Q_SIGNALS:
    void visibleChanged();
    void countChanged();
    void stateChanged();
    void tableChanged();
    void confirmChanged();
    void purchaseRequested();
    void evenOddChosen(ludo::NumberChoice choice);
    void toastRequested(const QString &text);

private:
    void setStatus(int count);
    void setInteractable(bool on);
    void setToggles(bool even, bool odd);

    QString m_localUserId;
    bool m_tableAllows = false;
    bool m_visible = false;
    int m_count = 0;
    bool m_canBuy = false;
    bool m_interactable = false;
    bool m_even = false;
    bool m_odd = false;
    int m_cost = 0;
    int m_chances = 0;
    double m_coins = 0;
    bool m_confirm = false;
};

} // namespace ludo
