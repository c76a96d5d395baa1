/*
 * Holds the state of a sign-up form as Qt properties, so that a view can bind to it and hand user
 * actions back through the invokable methods. The typed texts and the agreement can be written by
 * the view. Visibility, the OTP switch, the referral note and the version text are read-only there
 * and reach it through their notify signals. Results leave the class through the callback taken by
 * the constructor, which carries the filled request model.
 */
#pragma once

#include "account/AccountServices.h"
#include "records/AccountRecords.h"

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

// The registration form: user name, mobile number, PIN and referral code. A referral code the
// server accepted enables "Get OTP"; the server's code then goes into the verification dialog.
class RegistrationDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString mobileNo READ mobileNo WRITE setMobileNo NOTIFY mobileNoChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(QString referral READ referral WRITE setReferral NOTIFY referralChanged)
    Q_PROPERTY(bool agreement READ agreement WRITE setAgreement NOTIFY agreementChanged)
    Q_PROPERTY(bool getOtpEnabled READ getOtpEnabled NOTIFY getOtpEnabledChanged)
    Q_PROPERTY(QString referralNote READ referralNote NOTIFY getOtpEnabledChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
public:
    // The request to finish with the code, once the server has sent it.
    using OtpSent = std::function<void(const RegisterReqModel &)>;

    RegistrationDialogController(const AccountServices &services, OtpSent otpSent, QObject *parent = nullptr);

    Q_INVOKABLE void open();
    Q_INVOKABLE void referralEditingFinished();
    Q_INVOKABLE void getOtp();
    Q_INVOKABLE void back();
    // Shares the path of back(), so a change to back() changes this action too.
    Q_INVOKABLE void loginNow() { back(); }
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openUserAgreement();

    bool visible() const { return m_visible; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &text);
    QString mobileNo() const { return m_mobileNo; }
    void setMobileNo(const QString &text);
    QString pin() const { return m_pin; }
    void setPin(const QString &text);
    QString referral() const { return m_referral; }
    void setReferral(const QString &text);
    bool agreement() const { return m_agreement; }
    void setAgreement(bool on);
    bool getOtpEnabled() const { return m_getOtpEnabled; }
    QString referralNote() const { return m_referralNote; }
    // No string member holds this text; a binding reads it again only when versionTextChanged is
    // emitted.
    QString versionText() const;

Q_SIGNALS:
    void visibleChanged();
    void versionTextChanged();
    void userNameChanged();
    void mobileNoChanged();
    void pinChanged();
    void referralChanged();
    void agreementChanged();
    void getOtpEnabledChanged();

private:
    // The flag and its note share one notify signal, so both must be in place before it is
    // emitted. Leaving out the note passes an empty one.
    void setGetOtpEnabled(bool enabled, const QString &note = {});
    void toast(const QString &message);

    // Held by value, so the struct passed to the constructor may be a temporary.
    AccountServices m_services;
    OtpSent m_otpSent;
    bool m_visible = false;
    QString m_userName;
    QString m_mobileNo;
    QString m_pin;
    QString m_referral;
    bool m_agreement = false;
    bool m_getOtpEnabled = false;
    QString m_referralNote;
};

} // namespace ludo
