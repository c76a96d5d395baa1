#pragma once

#include <QMetaType>
#include <QString>

namespace ludo::server {

// The payout details a user registered, carried inside the balance record.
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
    QString AccountNumber;
    QString IfscCode;

    bool operator==(const UserAccountDetail &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::UserAccountDetail)
