#pragma once

#include "account/AccountServices.h"
#include "account/ResendCountdown.h"
#include "records/AccountRecords.h"
#include "records/LoginReqModel.h"

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

// The code of a mobile registration: the person types the code the server sent, and the
// registration goes out with it. A refused registration (a mistyped code) keeps the dialog open.
class OtpVerificationDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(QString otp READ otp WRITE setOtp NOTIFY otpChanged)
    Q_PROPERTY(QString mobile READ mobile NOTIFY visibleChanged)
    Q_PROPERTY(QObject *countdown READ countdownObject CONSTANT)
    Q_PROPERTY(QString developmentHint READ developmentHint CONSTANT)
public:
    using SignedIn = std::function<void(const LoginReqModel &)>;

    OtpVerificationDialogController(const AccountServices &services, SignedIn signedIn,
                                    QObject *parent = nullptr);

    void open(const RegisterReqModel &request);
    Q_INVOKABLE void signup();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void back();

    bool visible() const { return m_visible; }
    QString otp() const { return m_otp; }
    void setOtp(const QString &otp);
    QString mobile() const { return m_pending.MobNo; }
    const RegisterReqModel &pending() const { return m_pending; }
    ResendCountdown &countdown() { return m_countdown; }
    QObject *countdownObject() { return &m_countdown; }
    QString developmentHint() const;

Q_SIGNALS:
    void visibleChanged();
    void otpChanged();

private:
    AccountServices m_services;
    SignedIn m_signedIn;
    ResendCountdown m_countdown;
    RegisterReqModel m_pending;
    bool m_visible = false;
    QString m_otp;
};

} // namespace ludo
