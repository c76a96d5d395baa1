/*
 * Holds the state of a dialog that a QML view binds to, with a single changed signal for the bound
 * values. The view writes the number and the code through the setters, reports the end of editing,
 * and calls getOtp and then verify; the enabled flags tell it which of the two is currently
 * accepted.
 */
#pragma once

#include "account/AccountServices.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

// Attaches a verified mobile number to the signed-in account: the number, a code sent to it, and
// the code confirmed.
class MobileVerificationDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString mobileNo READ mobileNo WRITE setMobileNo NOTIFY changed)
    Q_PROPERTY(QString otp READ otp WRITE setOtp NOTIFY changed)
    Q_PROPERTY(bool getOtpEnabled READ getOtpEnabled NOTIFY changed)
    Q_PROPERTY(bool verifyEnabled READ verifyEnabled NOTIFY changed)
    Q_PROPERTY(bool mobileLocked READ mobileLocked NOTIFY changed)
    Q_PROPERTY(QString getOtpCaption READ getOtpCaption NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString noteColor READ noteColor NOTIFY changed)
    Q_PROPERTY(QString developmentHint READ developmentHint CONSTANT)
public:
    // Starting value of m_remaining, lowered by one on each tick.
    static constexpr int Seconds = 60;
    // Note colours: green for a code that was sent, yellow for a refusal by the server.
    static inline const QString Green = QStringLiteral("#75F589");
    static inline const QString Yellow = QStringLiteral("#FFE500");

    explicit MobileVerificationDialogController(const AccountServices &services, QObject *parent = nullptr);

    // Opens the dialog; onVerified runs after a successful verification.
    void InitDialog(std::function<void()> onVerified);
    // Opening from QML passes an empty callback, which also replaces one left from an earlier
    // InitDialog; verify then skips the call.
    Q_INVOKABLE void open() { InitDialog({}); }
    Q_INVOKABLE void mobileEditingFinished();
    Q_INVOKABLE void otpEditingFinished();
    Q_INVOKABLE void getOtp();
    Q_INVOKABLE void verify();
    Q_INVOKABLE void HideDialog();

    bool visible() const { return m_visible; }
    QString mobileNo() const { return m_mobileNo; }
    void setMobileNo(const QString &text);
    QString otp() const { return m_otp; }
    void setOtp(const QString &text);
    bool getOtpEnabled() const { return m_getOtpEnabled; }
    bool verifyEnabled() const { return m_verifyEnabled; }
    bool mobileLocked() const { return m_mobileLocked; }
    // "Get OTP", or the seconds left ("42 s", in the current language) while a code is fresh.
    QString getOtpCaption() const;
    QString note() const { return m_note; }
    QString noteColor() const { return m_noteColor; }
    QString developmentHint() const;

Q_SIGNALS:
    // Emitted for a change to any of the properties above that name it, so the view reads all of
    // them again.
    void changed();

private:
    void tick();
    void stopCountdown();
    void setNote(const QString &text, const QString &color);

    AccountServices m_services;
    std::function<void()> m_onVerified;
    // Non-zero exactly while a countdown is scheduled.
    Scheduler::Handle m_timer = 0;
    // Meaningful only during a countdown; getOtp sets it before the timer starts.
    int m_remaining = 0;
    bool m_visible = false;
    QString m_mobileNo;
    QString m_otp;
    bool m_getOtpEnabled = false;
    bool m_verifyEnabled = false;
    // Set once a code has been sent, and cleared when the countdown ends or the dialog closes.
    bool m_mobileLocked = false;
    // Empty during a countdown, when getOtpCaption supplies the remaining time instead.
    QString m_caption = QStringLiteral("Get OTP");
    QString m_note;
    QString m_noteColor;
};

} // namespace ludo
