/*
 * Carries the balance answer as a plain value whose fields Qt's meta-object system can reach by
 * name, with no QObject behind it. Each Q_PROPERTY is bound by MEMBER to the public field of the
 * same name, so reading or writing the property touches the field directly. A field added without
 * its Q_PROPERTY line still compiles and still counts in comparisons, but code that walks the
 * properties does not see it.
 */
#pragma once

#include "rpc/UserAccountDetail.h"

#include <QMetaType>
#include <QString>

namespace ludo::server {

// Answer of "getusercoinbalanceguid" (asked for, or pushed after a change): the balance with its
// parts and the payout conditions.
struct UserCoinBalanceResModel
{
    // Q_GADGET ends in a private section, so the public label after it is needed for code outside
    // the struct to name the enum.
    Q_GADGET
public:
    // The values are written out because Qt can convert the enum to and from its number;
    // reordering or renumbering them changes what a stored or sent number means.
    enum class AccountApprovalStatus : qint32 { NONE = 0, PENDING = 1, REJECTED = 2, APPROVED = 3 };
    Q_ENUM(AccountApprovalStatus)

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
    Q_PROPERTY(ludo::server::UserCoinBalanceResModel::AccountApprovalStatus UpiAddStatus MEMBER UpiAddStatus)
    Q_PROPERTY(ludo::server::UserCoinBalanceResModel::AccountApprovalStatus BankAccAddStatus MEMBER BankAccAddStatus)
    Q_PROPERTY(QString UpiRemark MEMBER UpiRemark)
    Q_PROPERTY(QString BankAccountRemark MEMBER BankAccountRemark)
    Q_PROPERTY(qint32 PaymentCount MEMBER PaymentCount)
    Q_PROPERTY(ludo::server::UserAccountDetail AccountDetail MEMBER AccountDetail)
    Q_PROPERTY(bool IsAddedBySelf MEMBER IsAddedBySelf)
    Q_PROPERTY(double CoinsPurchased MEMBER CoinsPurchased)
    Q_PROPERTY(float TdsFreeAmt MEMBER TdsFreeAmt)
    Q_PROPERTY(QString TdsQueryUrl MEMBER TdsQueryUrl)
    Q_PROPERTY(float TdsPercent MEMBER TdsPercent)

public:
    QString UserId;
    double Coins = 0;
    double DepositeCoin = 0;
    double WinCoin = 0;
    double BonusCoin = 0;
    double MaxWithdraw = 0;
    double MinWithdraw = 0;
    float Tds = 0;
    float WithdrawChargeBank = 0;
    bool IsBankFixed = false;
    float WithdrawChargeUpi = 0;
    bool IsUpiFixed = false;
    float WithdrawChargePaytm = 0;
    bool IsPaytmFixed = false;
    bool IsMobileVerified = false;
    bool IsBankAccountAdded = false;
    bool IsUpiAdded = false;
    // A fresh record starts at NONE, which is 0, for both approvals.
    AccountApprovalStatus UpiAddStatus = AccountApprovalStatus::NONE;
    AccountApprovalStatus BankAccAddStatus = AccountApprovalStatus::NONE;
    QString UpiRemark;
    QString BankAccountRemark;
    qint32 PaymentCount = 0;
    UserAccountDetail AccountDetail;
    bool IsAddedBySelf = false;
    double CoinsPurchased = 0;
    float TdsFreeAmt = 0;
    QString TdsQueryUrl;
    float TdsPercent = 0;

    // Compares the fields one by one, the nested AccountDetail included, and the floating-point
    // ones exactly. The initialisers above matter here: without them two fresh records would
    // compare indeterminate numbers.
    bool operator==(const UserCoinBalanceResModel &) const = default;
};

} // namespace ludo::server

// Has to stand outside the namespace with the fully qualified name, since the macro specialises a
// template of Qt's own.
Q_DECLARE_METATYPE(ludo::server::UserCoinBalanceResModel)
