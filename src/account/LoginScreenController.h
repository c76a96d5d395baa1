#pragma once

#include "account/AccountServices.h"
#include "records/LoginReqModel.h"

#include <QObject>
#include <QString>

namespace ludo {

class GoogleLoginController;
class MobileVerificationDialogController;
class OtpLoginDialogController;
class OtpVerificationDialogController;
class RegistrationDialogController;

// The login screen, where a user without a valid stored session starts: the mobile number and its
// OTP dialog, registration, Google sign-in (outside free-play mode), the guest entry (in free-play
// mode) and offline play when there is no network. Every sign-in path ends here: the credentials
// for the next start are stored and the lobby opens.
class LoginScreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mobileNo READ mobileNo WRITE setMobileNo NOTIFY mobileNoChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(bool userAgreement READ userAgreement WRITE setUserAgreement NOTIFY togglesChanged)
    Q_PROPERTY(bool age18Agreement READ age18Agreement WRITE setAge18Agreement NOTIFY togglesChanged)
    Q_PROPERTY(bool userAgreementError READ userAgreementError NOTIFY togglesChanged)
    Q_PROPERTY(bool age18AgreementError READ age18AgreementError NOTIFY togglesChanged)
    Q_PROPERTY(bool freePlay READ freePlay NOTIFY freePlayChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(QString googleStatus READ googleStatus NOTIFY googleStatusChanged)
    Q_PROPERTY(QObject *otpDialog READ otpDialogObject CONSTANT)
    Q_PROPERTY(QObject *registration READ registrationObject CONSTANT)
    Q_PROPERTY(QObject *verification READ verificationObject CONSTANT)
    Q_PROPERTY(QObject *google READ googleObject CONSTANT)
public:
    LoginScreenController(const AccountServices &services, GoogleLoginController *google,
                          QObject *parent = nullptr);
    ~LoginScreenController() override;

    // The screen is shown: the stored session goes, the fields start empty.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void login();
    Q_INVOKABLE void registerUser();
    Q_INVOKABLE void google();
    Q_INVOKABLE void guest();
    Q_INVOKABLE void contactUs();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openUserAgreement();

    QString mobileNo() const { return m_mobileNo; }
    void setMobileNo(const QString &text);
    bool rememberMe() const { return m_rememberMe; }
    bool userAgreement() const { return m_userAgreement; }
    void setUserAgreement(bool on);
    bool age18Agreement() const { return m_age18; }
    void setAge18Agreement(bool on);
    bool userAgreementError() const { return m_userAgreementError; }
    bool age18AgreementError() const { return m_age18Error; }
    bool freePlay() const;
    QString versionText() const;
    QString googleStatus() const;

    OtpLoginDialogController &otpDialog() { return *m_otp; }
    RegistrationDialogController &registration() { return *m_registration; }
    OtpVerificationDialogController &verification() { return *m_verification; }
    QObject *otpDialogObject() const;
    QObject *registrationObject() const;
    QObject *verificationObject() const;
    QObject *googleObject() const;

Q_SIGNALS:
    void mobileNoChanged();
    void versionTextChanged();
    void rememberMeChanged();
    void togglesChanged();
    void freePlayChanged();
    void googleStatusChanged();

private:
    // False, with the offline offer shown, when the network is unreachable.
    bool networkCheck();
    void signedIn(const LoginReqModel &credentials);
    void toast(const QString &message);

    AccountServices m_services;
    GoogleLoginController *m_google;
    OtpLoginDialogController *m_otp;
    RegistrationDialogController *m_registration;
    OtpVerificationDialogController *m_verification;
    QString m_mobileNo;
    bool m_rememberMe = false;
    bool m_userAgreement = false;
    bool m_age18 = false;
    bool m_userAgreementError = false;
    bool m_age18Error = false;
};

} // namespace ludo
