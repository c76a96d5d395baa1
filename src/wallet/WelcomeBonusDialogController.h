#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

class DialogPanel;

// The welcome bonus offer: "Rs. " and the contact record's BonusAmt and "/-", a claim button that
// runs the caller's action (the lobby's: verify the number, then claim), a close button. It
// slides in from the left and out again; the backdrop takes taps and does nothing. Closing sends
// nothing.
class WelcomeBonusDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QObject *panel READ panelObject CONSTANT)
    Q_PROPERTY(QString amountText READ amountText NOTIFY amountTextChanged)
public:
    struct Services
    {
        std::function<void()> clickSound;
        // The amount on offer; empty: the stored contact record's BonusAmt.
        std::function<double()> bonusAmount;
    };

    explicit WelcomeBonusDialogController(Services services, QObject *parent = nullptr);

    // Keeps the action, writes the amount and slides the dialog in.
    void InitDialog(std::function<void()> OnResClaimed);
    // Slides the dialog out and hides the data loader.
    Q_INVOKABLE void HideDialog();

    // The view's three taps.
    Q_INVOKABLE void BackdropClicked() {}
    Q_INVOKABLE void CloseClicked();
    Q_INVOKABLE void ClaimClicked();

    bool isVisible() const;
    QObject *panelObject() const;
    DialogPanel *panel() const { return m_panel; }
    QString amountText() const { return m_amountText; }

    // "Rs. 10/-", "Rs. 10.5/-": the amount's plain invariant form, without grouping.
    static QString amountText(double amount);

Q_SIGNALS:
    void visibleChanged();
    void amountTextChanged();

private:
    void click() const;

    Services m_services;
    DialogPanel *m_panel;
    std::function<void()> m_onClaimed;
    QString m_amountText;
};

} // namespace ludo
