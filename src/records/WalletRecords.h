/*
 * Value records for the wallet calls: some hold what the server answers, others what a request is
 * filled with. Fields are public and mirrored by Q_PROPERTY entries, so they can be read and
 * written by name, and those names are case-sensitive. The balance and shop answers nest further
 * records by value, which is why the nested types are defined first. Nothing here validates or
 * converts: amounts are kept in the type each field declares, number or text, and checks belong to
 * the code that fills or reads a record.
 */
#pragma once

#include "records/RpcVocabulary.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Balance, shop, withdrawal, payout accounts and bonuses.
namespace ludo {

// Held by value inside UserCoinBalanceResModel, so it has no "absent" state there: without account
// data it is simply five empty texts.
struct UserAccountDetail
{
    Q_GADGET
    Q_PROPERTY(QString PaytmNo MEMBER PaytmNo)
    Q_PROPERTY(QString Upi MEMBER Upi)
    Q_PROPERTY(QString AccountHolderName MEMBER AccountHolderName)
    Q_PROPERTY(QString AccountNumber MEMBER AccountNumber)
    Q_PROPERTY(QString IfscCode MEMBER IfscCode)
public:
    QString PaytmNo;
    QString Upi;
    QString AccountHolderName;
    // Kept as text because a number would drop leading zeros: "00123" would come back as 123.
    QString AccountNumber;
    QString IfscCode;

    bool operator==(const UserAccountDetail &) const = default;
};

// The balance record; Coins is copied into the stored profile on every answer.
struct UserCoinBalanceResModel
{
    // The enum and record types below are written with their full namespaces because moc works
    // from the type text as it stands; the members themselves can use the shorter names that
    // lookup inside ludo finds.
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(double Coins MEMBER Coins)
    Q_PROPERTY(double DepositeCoin MEMBER DepositeCoin)
    Q_PROPERTY(double WinCoin MEMBER WinCoin)
    Q_PROPERTY(double BonusCoin MEMBER BonusCoin)
    Q_PROPERTY(double MaxWithdraw MEMBER MaxWithdraw)
    Q_PROPERTY(double MinWithdraw MEMBER MinWithdraw)
    Q_PROPERTY(float Tds MEMBER Tds)
    Q_PROPERTY(float WithdrawChargeBank MEMBER WithdrawChargeBank)
    Q_PROPERTY(bool IsBankFixed MEMBER IsBankFixed)
    Q_PROPERTY(float WithdrawChargeUpi MEMBER WithdrawChargeUpi)
    Q_PROPERTY(bool IsUpiFixed MEMBER IsUpiFixed)
    Q_PROPERTY(float WithdrawChargePaytm MEMBER WithdrawChargePaytm)
    Q_PROPERTY(bool IsPaytmFixed MEMBER IsPaytmFixed)
    Q_PROPERTY(bool IsMobileVerified MEMBER IsMobileVerified)
    Q_PROPERTY(bool IsBankAccountAdded MEMBER IsBankAccountAdded)
    Q_PROPERTY(bool IsUpiAdded MEMBER IsUpiAdded)
    Q_PROPERTY(ludo::rpc::AccountApprovalStatus UpiAddStatus MEMBER UpiAddStatus)
    Q_PROPERTY(ludo::rpc::AccountApprovalStatus BankAccAddStatus MEMBER BankAccAddStatus)
    Q_PROPERTY(QString UpiRemark MEMBER UpiRemark)
    Q_PROPERTY(QString BankAccountRemark MEMBER BankAccountRemark)
    Q_PROPERTY(qint32 PaymentCount MEMBER PaymentCount)
    Q_PROPERTY(ludo::UserAccountDetail AccountDetail MEMBER AccountDetail)
    Q_PROPERTY(bool IsAddedBySelf MEMBER IsAddedBySelf)
    Q_PROPERTY(double CoinsPurchased MEMBER CoinsPurchased)
    Q_PROPERTY(float TdsFreeAmt MEMBER TdsFreeAmt)
    Q_PROPERTY(QString TdsQueryUrl MEMBER TdsQueryUrl)
    Q_PROPERTY(float TdsPercent MEMBER TdsPercent)
public:
    QString UserId;
    // Equality on the doubles is exact, so 0.1 + 0.2 and 0.3 count as different balances.
    double Coins = 0;
    double DepositeCoin = 0;
    double WinCoin = 0;
    double BonusCoin = 0;
    // Both limits start at 0 and the record does not check one against the other.
    double MaxWithdraw = 0;
    double MinWithdraw = 0;
    float Tds = 0;
    // The bank, UPI and Paytm charges each have their own flag next to them; read a charge
    // together with its own flag, as the three pairs are independent.
    float WithdrawChargeBank = 0;
    bool IsBankFixed = false;
    float WithdrawChargeUpi = 0;
    bool IsUpiFixed = false;
    float WithdrawChargePaytm = 0;
    bool IsPaytmFixed = false;
    bool IsMobileVerified = false;
    bool IsBankAccountAdded = false;
    bool IsUpiAdded = false;
    // Needs its initialiser: without one, the enum of a default-constructed record would hold an
    // indeterminate value.
    AccountApprovalStatus UpiAddStatus = AccountApprovalStatus::NONE;
    AccountApprovalStatus BankAccAddStatus = AccountApprovalStatus::NONE;
    QString UpiRemark;
    QString BankAccountRemark;
    qint32 PaymentCount = 0;
    // The defaulted comparison descends into this record, so a change in one account text makes
    // the whole balance unequal.
    UserAccountDetail AccountDetail;
    bool IsAddedBySelf = false;
    double CoinsPurchased = 0;
    float TdsFreeAmt = 0;      // the part of a payout that is free of TDS
    QString TdsQueryUrl;       // the page that explains TDS
    float TdsPercent = 0;

    bool operator==(const UserCoinBalanceResModel &) const = default;
};

// A purchase plan; PaymentUrl gets the player's UserId appended.
struct PlanModel
{
    Q_GADGET
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString PlanName MEMBER PlanName)
    Q_PROPERTY(QString Price MEMBER Price)
    Q_PROPERTY(QString Coin MEMBER Coin)
    Q_PROPERTY(QString Descr MEMBER Descr)
    Q_PROPERTY(QString PaymentUrl MEMBER PaymentUrl)
public:
    QString Id;
    QString PlanName;
    // Price and Coin are texts, so "10" and "10.0" are unequal, and arithmetic needs a conversion
    // that can fail.
    QString Price;
    QString Coin;
    QString Descr;
    QString PaymentUrl;

    bool operator==(const PlanModel &) const = default;
};

// The plans together with two switches for the ways to pay. A default-constructed record has no
// plans and both switches off.
struct ShopDataModel
{
    Q_GADGET
    Q_PROPERTY(QList<ludo::PlanModel> PlanList MEMBER PlanList)
    Q_PROPERTY(bool IsEnableOnline MEMBER IsEnableOnline)
    Q_PROPERTY(bool IsEnableUPI MEMBER IsEnableUPI)
public:
    // The list keeps its order, and equality depends on it.
    QList<PlanModel> PlanList;
    bool IsEnableOnline = false;
    bool IsEnableUPI = false;

    bool operator==(const ShopDataModel &) const = default;
};

// Wraps a single text in a record, so it can be handled by name through the meta-object like the
// larger answers.
struct UPITransInfo
{
    Q_GADGET
    Q_PROPERTY(QString Url MEMBER Url)
public:
    QString Url;

    bool operator==(const UPITransInfo &) const = default;
};

// The account details never go out: the server pays to the account it approved.
struct WithdrawAmountReqModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Guid MEMBER Guid)
    Q_PROPERTY(QString Type MEMBER Type)
    Q_PROPERTY(QString PaytmNo MEMBER PaytmNo)
    Q_PROPERTY(QString Upi MEMBER Upi)
    Q_PROPERTY(QString AccountHolderName MEMBER AccountHolderName)
    Q_PROPERTY(QString AccountNumber MEMBER AccountNumber)
    Q_PROPERTY(QString IfscCode MEMBER IfscCode)
    Q_PROPERTY(QString Amount MEMBER Amount)
    Q_PROPERTY(QString Otp MEMBER Otp)
public:
    QString UserId;
    QString Guid;
    QString Type;
    QString PaytmNo;
    QString Upi;
    QString AccountHolderName;
    QString AccountNumber;
    QString IfscCode;
    // Text, unlike the double Coins of WithdrawAmountResModel, so request and answer cannot be
    // compared without a conversion.
    QString Amount;
    QString Otp;

    bool operator==(const WithdrawAmountReqModel &) const = default;
};

// Has the same shape as ClaimBonusModel but is a separate type with its own meta-object, so the
// one cannot be passed where the other is expected.
struct WithdrawAmountResModel
{
    Q_GADGET
    Q_PROPERTY(double Coins MEMBER Coins)
public:
    double Coins = 0;

    bool operator==(const WithdrawAmountResModel &) const = default;
};

// One withdrawal entry. Apart from the numeric Id the fields are texts, the cost included, so
// sorting by Cost as it stands would put "100" before "20".
struct WithdrawHistoryModel
{
    Q_GADGET
    Q_PROPERTY(qint32 Id MEMBER Id)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Cost MEMBER Cost)
    Q_PROPERTY(QString Pic MEMBER Pic)
    Q_PROPERTY(QString ShippingDetail MEMBER ShippingDetail)
    Q_PROPERTY(QString Action MEMBER Action)
    Q_PROPERTY(QString ActionOn MEMBER ActionOn)
    Q_PROPERTY(QString Remark MEMBER Remark)
    Q_PROPERTY(QString TxnType MEMBER TxnType)
    Q_PROPERTY(QString ReqstdOn MEMBER ReqstdOn)
    Q_PROPERTY(QString ApprvdOn MEMBER ApprvdOn)
public:
    qint32 Id = 0;
    QString Name;
    QString Cost;
    QString Pic;
    QString ShippingDetail;
    QString Action;
    QString ActionOn;
    QString Remark;
    QString TxnType;
    QString ReqstdOn;
    QString ApprvdOn;

    bool operator==(const WithdrawHistoryModel &) const = default;
};

// Starts at 0 coins, so a default-constructed record cannot be told from an answer that carried 0.
struct ClaimBonusModel
{
    Q_GADGET
    Q_PROPERTY(double Coins MEMBER Coins)
public:
    double Coins = 0;

    bool operator==(const ClaimBonusModel &) const = default;
};

// The lower-case field names matter: a lookup by name finds "userId" here but not "UserId", the
// spelling WithdrawAmountReqModel uses.
struct UpiRequest
{
    Q_GADGET
    Q_PROPERTY(QString vpa MEMBER vpa)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString guid MEMBER guid)
public:
    QString vpa;
    QString name;
    QString userId;
    QString guid;

    bool operator==(const UpiRequest &) const = default;
};

// Shares userId, guid and name with UpiRequest but has no common base, so code that fills both has
// to set them separately.
struct BvRequest
{
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString guid MEMBER guid)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString accountNo MEMBER accountNo)
    Q_PROPERTY(QString ifscCode MEMBER ifscCode)
public:
    QString userId;
    QString guid;
    QString name;
    // The phone and account numbers are texts, which preserves leading zeros and a "+".
    QString phone;
    QString accountNo;
    QString ifscCode;

    bool operator==(const BvRequest &) const = default;
};

} // namespace ludo

// These follow the closing namespace because the macro specialises a global Qt template and needs
// each type complete and fully qualified.
Q_DECLARE_METATYPE(ludo::UserAccountDetail)
Q_DECLARE_METATYPE(ludo::UserCoinBalanceResModel)
Q_DECLARE_METATYPE(ludo::PlanModel)
Q_DECLARE_METATYPE(ludo::ShopDataModel)
Q_DECLARE_METATYPE(ludo::UPITransInfo)
Q_DECLARE_METATYPE(ludo::WithdrawAmountReqModel)
Q_DECLARE_METATYPE(ludo::WithdrawAmountResModel)
Q_DECLARE_METATYPE(ludo::WithdrawHistoryModel)
Q_DECLARE_METATYPE(ludo::ClaimBonusModel)
Q_DECLARE_METATYPE(ludo::UpiRequest)
Q_DECLARE_METATYPE(ludo::BvRequest)
