#pragma once

#include <QObject>

// Enumerations of the RPC requests and answers; they travel by member name.
namespace ludo::rpc {
Q_NAMESPACE

enum class OtpType : qint32 { Reg = 0, Login = 1 };
Q_ENUM_NS(OtpType)

enum class REGISTER_TYPE : qint32 { GOOGLE = 0, FACEBOOK = 1 };
Q_ENUM_NS(REGISTER_TYPE)

// What a "mobileverification" request asks for.
enum class REQUEST_TYPE : qint32 { GET_OTP = 0, VERIFY_MOBILE = 1 };
Q_ENUM_NS(REQUEST_TYPE)

enum class KycStatus : qint32 { APPROVED = 0, PENDING = 1, REJECTED = 2 };
Q_ENUM_NS(KycStatus)

// Which screen's headlines are asked for.
enum class H_TYPE : qint32 { NONE = 0, LOBBY = 1, SHOP = 2, WITHDRAW = 3 };
Q_ENUM_NS(H_TYPE)

enum class AccountApprovalStatus : qint32 { NONE = 0, PENDING = 1, REJECTED = 2, APPROVED = 3 };
Q_ENUM_NS(AccountApprovalStatus)

} // namespace ludo::rpc

namespace ludo {
using rpc::AccountApprovalStatus;
using rpc::H_TYPE;
using rpc::KycStatus;
using rpc::OtpType;
using rpc::REGISTER_TYPE;
using rpc::REQUEST_TYPE;
} // namespace ludo
