/*
 * Plain value types whose fields are also Qt properties, so generic code can reach them by name
 * through the meta-object as well as directly. Every field is declared twice, as a Q_PROPERTY and
 * as a member, and the two must stay in step: a member without its property still compiles but is
 * invisible to the meta-object. Nothing here validates a value. The metatype declarations at the
 * end let the structs be carried in a QVariant.
 */
#pragma once

#include "records/RpcVocabulary.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Requests and answers of sign-in, registration, PIN, profile and KYC.
namespace ludo {

// Body of "getotp"; OTPType carries an OtpType name. Fields not set stay null.
struct OtpReqModel
{
    // The macro ends in a private section, so the public: after the properties is needed to keep
    // the fields accessible.
    Q_GADGET
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(QString UName MEMBER UName)
    Q_PROPERTY(QString PIN MEMBER PIN)
    Q_PROPERTY(QString ReferralCode MEMBER ReferralCode)
    Q_PROPERTY(QString OTPType MEMBER OTPType)
public:
    QString MobNo;
    QString UName;
    QString PIN;
    QString ReferralCode;
    QString OTPType;

    // Compares every field. QString treats null and empty as equal, so a request with an unset PIN
    // equals one whose PIN is "", although isNull() tells them apart.
    bool operator==(const OtpReqModel &) const = default;
};

// The number is called MobileNo here but MobNo in the request; lookup by property name needs the
// exact spelling.
struct OtpResModel
{
    Q_GADGET
    Q_PROPERTY(QString Otp MEMBER Otp)
    Q_PROPERTY(QString MobileNo MEMBER MobileNo)
public:
    QString Otp;
    QString MobileNo;

    bool operator==(const OtpResModel &) const = default;
};

// Body of "registeruser".
struct RegisterReqModel
{
    // RegisterType is written with its full namespace in the property because moc records the type
    // name as text and does not resolve it as the compiler does.
    Q_GADGET
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString LoginId MEMBER LoginId)
    Q_PROPERTY(QString UName MEMBER UName)
    Q_PROPERTY(QString PIN MEMBER PIN)
    Q_PROPERTY(QString Otp MEMBER Otp)
    Q_PROPERTY(QString DeviceId MEMBER DeviceId)
    Q_PROPERTY(QString DeviceToken MEMBER DeviceToken)
    Q_PROPERTY(QString ReferralCode MEMBER ReferralCode)
    Q_PROPERTY(ludo::rpc::REGISTER_TYPE RegisterType MEMBER RegisterType)
    Q_PROPERTY(QString IdToken MEMBER IdToken)
public:
    QString MobNo;
    QString Email;
    QString LoginId;
    QString UName;
    QString PIN;
    QString Otp;
    QString DeviceId;
    QString DeviceToken;
    QString ReferralCode;
    // A request that does not set this goes out as GOOGLE, so any other kind of registration must
    // assign it explicitly.
    REGISTER_TYPE RegisterType = REGISTER_TYPE::GOOGLE;
    // The identity provider's signed ID token for a Google sign-in, which the server verifies;
    // LoginId alone names an account but proves nothing.
    QString IdToken;

    bool operator==(const RegisterReqModel &) const = default;
};

struct RetrievePinReqModel
{
    Q_GADGET
    Q_PROPERTY(QString MobNo MEMBER MobNo)
public:
    QString MobNo;

    bool operator==(const RetrievePinReqModel &) const = default;
};

// The property is Pin, while OtpReqModel and RegisterReqModel spell it PIN. Property names are
// case-sensitive, so the two are not interchangeable.
struct RetrievePinResModel
{
    Q_GADGET
    Q_PROPERTY(QString Pin MEMBER Pin)
public:
    QString Pin;

    bool operator==(const RetrievePinResModel &) const = default;
};

struct ChangePinReqModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString CurrentPin MEMBER CurrentPin)
    Q_PROPERTY(QString NewPin MEMBER NewPin)
public:
    QString UserId;
    QString CurrentPin;
    QString NewPin;

    bool operator==(const ChangePinReqModel &) const = default;
};

// The answer has a single Pin where the request has CurrentPin and NewPin, so the fields cannot be
// copied across by name, apart from UserId.
struct ChangePinResModel
{
    Q_GADGET
    Q_PROPERTY(QString Pin MEMBER Pin)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(QString UserId MEMBER UserId)
public:
    QString Pin;
    QString MobNo;
    QString UserId;

    bool operator==(const ChangePinResModel &) const = default;
};

// Fields left unset stay null, and the struct does not mark which ones the user changed.
struct EditProfileReqModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Guid MEMBER Guid)
    Q_PROPERTY(QString UName MEMBER UName)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString CountryId MEMBER CountryId)
    Q_PROPERTY(QString StateId MEMBER StateId)
    Q_PROPERTY(QString PPic MEMBER PPic)
    Q_PROPERTY(QString ReferredBy MEMBER ReferredBy)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
public:
    QString UserId;
    QString Guid;
    QString UName;
    QString Name;
    QString CountryId;
    QString StateId;
    QString PPic;
    QString ReferredBy;
    QString MobNo;

    bool operator==(const EditProfileReqModel &) const = default;
};

// Not a mirror of the request: Guid is absent and IsProfileLock is added. The flag starts as
// false, so an answer that never sets it reads as unlocked.
struct EditProfileResModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString UName MEMBER UName)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString CountryId MEMBER CountryId)
    Q_PROPERTY(QString StateId MEMBER StateId)
    Q_PROPERTY(QString PPic MEMBER PPic)
    Q_PROPERTY(QString ReferredBy MEMBER ReferredBy)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(bool IsProfileLock MEMBER IsProfileLock)
public:
    QString UserId;
    QString UName;
    QString Name;
    QString CountryId;
    QString StateId;
    QString PPic;
    QString ReferredBy;
    QString MobNo;
    bool IsProfileLock = false;

    bool operator==(const EditProfileResModel &) const = default;
};

// One entry of the state list; Selected is the list row's own selection.
struct StateModel
{
    Q_GADGET
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString ShortName MEMBER ShortName)
    Q_PROPERTY(QString FlagName MEMBER FlagName)
    Q_PROPERTY(bool Selected MEMBER Selected)
public:
    QString Id;
    QString Name;
    QString ShortName;
    QString FlagName;
    // Takes part in operator==, so the same state selected and unselected compares as different;
    // match on Id to find a state whatever its selection.
    bool Selected = false;

    bool operator==(const StateModel &) const = default;
};

// KycStatus is empty (nothing submitted) or a KycStatus name, compared without regard to case.
struct KycModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Guid MEMBER Guid)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString PanCard MEMBER PanCard)
    Q_PROPERTY(QString PanNo MEMBER PanNo)
    Q_PROPERTY(QString PanName MEMBER PanName)
    Q_PROPERTY(QString PanRemark MEMBER PanRemark)
    Q_PROPERTY(bool IsBankVerified MEMBER IsBankVerified)
    Q_PROPERTY(bool IsUpiVerified MEMBER IsUpiVerified)
    Q_PROPERTY(QString KycStatus MEMBER KycStatus)
    Q_PROPERTY(QString Msg MEMBER Msg)
public:
    QString UserId;
    QString Guid;
    QString Name;
    QString PanCard;
    QString PanNo;
    QString PanName;
    QString PanRemark;
    // Both flags start as false, so a freshly made model counts as unverified until something sets
    // them.
    bool IsBankVerified = false;
    bool IsUpiVerified = false;
    QString KycStatus;
    // Starts empty but not null, unlike the other strings here. The difference shows in isNull(),
    // not in operator==.
    QString Msg = QStringLiteral("");

    bool operator==(const KycModel &) const = default;
};

// The profile picture upload: ProfilePic is the base64 JPEG going out and the stored picture's path coming
// back.
struct UploadMediaModel
{
    Q_GADGET
    Q_PROPERTY(QString ProfilePic MEMBER ProfilePic)
    Q_PROPERTY(QString ProfilePicUrl MEMBER ProfilePicUrl)
    Q_PROPERTY(QString UserId MEMBER UserId)
public:
    QString ProfilePic;
    QString ProfilePicUrl;
    QString UserId;

    bool operator==(const UploadMediaModel &) const = default;
};

} // namespace ludo

// These stand outside the namespace because the macro specialises a Qt template, which needs
// global scope and the complete, fully qualified type. A new struct needs its own line here.
Q_DECLARE_METATYPE(ludo::OtpReqModel)
Q_DECLARE_METATYPE(ludo::OtpResModel)
Q_DECLARE_METATYPE(ludo::RegisterReqModel)
Q_DECLARE_METATYPE(ludo::RetrievePinReqModel)
Q_DECLARE_METATYPE(ludo::RetrievePinResModel)
Q_DECLARE_METATYPE(ludo::ChangePinReqModel)
Q_DECLARE_METATYPE(ludo::ChangePinResModel)
Q_DECLARE_METATYPE(ludo::EditProfileReqModel)
Q_DECLARE_METATYPE(ludo::EditProfileResModel)
Q_DECLARE_METATYPE(ludo::StateModel)
Q_DECLARE_METATYPE(ludo::KycModel)
Q_DECLARE_METATYPE(ludo::UploadMediaModel)
