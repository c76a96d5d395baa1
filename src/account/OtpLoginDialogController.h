#pragma once

#include "account/AccountServices.h"
#include "account/ResendCountdown.h"
#include "records/LoginReqModel.h"

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

// The OTP dialog of the login screen: asks the server for a code to the number, counts down to the
// next resend and signs in with the typed code.
class OtpLoginDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(QString otp READ otp WRITE setOtp NOTIFY otpChanged)
    Q_PROPERTY(QString mobile READ mobile NOTIFY visibleChanged)
    Q_PROPERTY(QObject *countdown READ countdownObject CONSTANT)
    Q_PROPERTY(QString developmentHint READ developmentHint CONSTANT)
public:
    // Given the credentials to keep for the next start.
    using SignedIn = std::function<void(const LoginReqModel &)>;

    OtpLoginDialogController(const AccountServices &services, SignedIn signedIn, QObject *parent = nullptr);

    void open(const QString &mobile);
    Q_INVOKABLE void login();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void back();

    bool visible() const { return m_visible; }
    QString otp() const { return m_otp; }
    void setOtp(const QString &otp);
    QString mobile() const { return m_mobile; }
    ResendCountdown &countdown() { return m_countdown; }
    QObject *countdownObject() { return &m_countdown; }
    QString developmentHint() const;

Q_SIGNALS:
    void visibleChanged();
    void otpChanged();

private:
    void requestOtp(const QString &type);

    AccountServices m_services;
    SignedIn m_signedIn;
    ResendCountdown m_countdown;
    bool m_visible = false;
    QString m_otp;
    QString m_mobile;
};

} // namespace ludo
