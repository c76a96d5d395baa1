/*
 * Holds the operator's details as one flat value with no behaviour of its own: every field is a
 * public member and also a Qt property of the same name. Generic code can therefore fill or read
 * the record through its meta-object, while typed code uses the members directly.
 */
#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// The operator's links, addresses and share texts, sent by the server at start-up.
struct ContactModel
{
    // Q_GADGET supplies staticMetaObject without a QObject base, so the record stays copyable. It
    // also leaves the access private, which is why public: is needed again before the members.
    Q_GADGET
    Q_PROPERTY(double BonusAmt MEMBER BonusAmt)
    Q_PROPERTY(bool IsBonusLive MEMBER IsBonusLive)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString Facebook MEMBER Facebook)
    Q_PROPERTY(QString Twitter MEMBER Twitter)
    Q_PROPERTY(QString Instagram MEMBER Instagram)
    Q_PROPERTY(QString YouTube MEMBER YouTube)
    Q_PROPERTY(QString Messenger MEMBER Messenger)
    Q_PROPERTY(QString Telegram MEMBER Telegram)
    Q_PROPERTY(QString WhatsApp MEMBER WhatsApp)
    Q_PROPERTY(QString SupportContact MEMBER SupportContact)
    Q_PROPERTY(QString TermsUrl MEMBER TermsUrl)
    Q_PROPERTY(QString PrivacyPolicyUrl MEMBER PrivacyPolicyUrl)
    Q_PROPERTY(QString BaseUrl MEMBER BaseUrl)
    Q_PROPERTY(QString GameRuleUrl MEMBER GameRuleUrl)
    Q_PROPERTY(bool IsActive MEMBER IsActive)
    Q_PROPERTY(QString Website MEMBER Website)
    Q_PROPERTY(QString ShareLink MEMBER ShareLink)
    Q_PROPERTY(QString BrandName MEMBER BrandName)
    Q_PROPERTY(QString TeamInfo MEMBER TeamInfo)
    Q_PROPERTY(QString ClassicRuleUrl MEMBER ClassicRuleUrl)
    Q_PROPERTY(QString TurboRuleUrl MEMBER TurboRuleUrl)
    Q_PROPERTY(QString TimerRuleUrl MEMBER TimerRuleUrl)
    Q_PROPERTY(QString ClassicVideoUrl MEMBER ClassicVideoUrl)
    Q_PROPERTY(QString TurboVideoUrl MEMBER TurboVideoUrl)
    Q_PROPERTY(QString TimerVideoUrl MEMBER TimerVideoUrl)
    Q_PROPERTY(QString TournamentVideoUrl MEMBER TournamentVideoUrl)

public:
    // Numbers and flags need their initialisers, since a plain local record would otherwise hold
    // indeterminate values; the strings start out null by themselves.
    double BonusAmt = 0;
    bool IsBonusLive = false;
    QString Email;
    QString Facebook;
    QString Twitter;
    QString Instagram;
    QString YouTube;
    QString Messenger;
    QString Telegram;
    QString WhatsApp;
    QString SupportContact;
    QString TermsUrl;
    QString PrivacyPolicyUrl;
    QString BaseUrl;
    QString GameRuleUrl;
    bool IsActive = false;
    QString Website;
    QString ShareLink;
    QString BrandName;
    QString TeamInfo;
    QString ClassicRuleUrl;
    QString TurboRuleUrl;
    QString TimerRuleUrl;
    QString ClassicVideoUrl;
    QString TurboVideoUrl;
    QString TimerVideoUrl;
    QString TournamentVideoUrl;

    // Compares field by field, so a member added later joins in by itself. BonusAmt is compared
    // exactly, and a null text equals an empty one.
    bool operator==(const ContactModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::ContactModel)
