/*
 * Answers one encrypted form post: opens the Data field, parses the envelope, works out which user
 * is proven, lets the dispatcher run the method and encrypts its answer. Failures up to decryption
 * leave through refuse in plain JSON; from then on replies go through sealed. The same key and
 * vector serve both directions.
 */
#include "rest/TournamentApi.h"

#include "records/RpcResponseModel.h"

#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/BaseDataModel.h"
#include "records/NetworkConstant.h"
#include "rpc/RpcDispatcher.h"
#include "store/ProfileStore.h"

namespace ludo::server {

TournamentApi::TournamentApi(RpcDispatcher &methods, ProfileStore &profiles, QString apiKey, QByteArray initVector)
    : m_methods(methods), m_profiles(profiles), m_apiKey(std::move(apiKey)), m_initVector(std::move(initVector))
{
}

TournamentApi::~TournamentApi()
{
    m_apiKey.fill(QLatin1Char('\0'));
    m_initVector.fill('\0');
}

TournamentApi::Answer TournamentApi::refuse(const QString &message) const
{
    RpcResponseModel plain;
    plain.Status = false;
    plain.Message = message;
    LUDO_LOG(QStringLiteral("api::refused: %1").arg(message));
    return {400, json::write(plain)};
}

// Falls back to status 500 in plain JSON when encryption fails, since no encrypted reply can be
// made then.
TournamentApi::Answer TournamentApi::sealed(const QByteArray &envelopeJson) const
{
    const auto cipher = Encrypt::ToEncrypt(QString::fromUtf8(envelopeJson), m_apiKey, m_initVector);
    if (!cipher) {
        RpcResponseModel plain;
        plain.Message = QStringLiteral("The answer could not be encrypted");
        return {500, json::write(plain)};
    }
    ApiDataModel outer;
    outer.Data = *cipher;
    return {200, json::write(outer)};
}

TournamentApi::Answer TournamentApi::handle(const QHash<QString, QString> &form, const QString &bearerUser) const
{
    const auto field = form.constFind(QString(NetworkConstant::Data));
    if (field == form.constEnd() || field->isEmpty())
        return refuse(QStringLiteral("The post carries no Data field"));
    // Checked before decrypting, so an oversized field costs no cipher work.
    if (field->size() > MaxCipherLength)
        return refuse(QStringLiteral("The Data field is too large"));
    const auto plain = Encrypt::ToDecrypt(*field, m_apiKey, m_initVector);
    if (!plain)
        return refuse(QStringLiteral("The Data field could not be decrypted"));

    const auto object = json::parseObject(plain->toUtf8());
    if (!object) {
        BaseDataModel failure;
        failure.Type = RequestType::API;
        failure.Message = QStringLiteral("The request is not a JSON object");
        return sealed(json::write(failure));
    }
    const BaseDataModel request = json::fromObject<BaseDataModel>(*object);

    // The pair must match: a UserId alone is a claim anyone can make.
    QString provenUser = bearerUser;
    // Data may be a JSON object or a string holding one; anything else becomes an empty object,
    // which leaves userId empty.
    const QJsonObject data = request.Data.isString() ? json::parseObject(request.Data.toString().toUtf8()).value_or(QJsonObject())
                                                     : request.Data.toObject();
    const QString userId = data.value(QLatin1String("UserId")).toString();
    // A user the bearer proved wins: with bearer user 7 and UserId 9 in Data, provenUser stays 7
    // and the Guid is not checked.
    if (provenUser.isEmpty() && m_profiles.verifyGuid(userId, data.value(QLatin1String("Guid")).toString()))
        provenUser = userId;

    // Called even when nobody is proven; provenUser is then empty. An answer whose Status is false
    // still goes out with HTTP status 200 once encrypted.
    const BaseDataModel answer = m_methods.answer(QString(), provenUser, request);
    LUDO_LOG(QStringLiteral("api::%1 for %2: %3")
                 .arg(request.Method.left(64), provenUser.isEmpty() ? QStringLiteral("nobody") : provenUser,
                      answer.Status ? QStringLiteral("ok") : answer.Message));
    return sealed(json::write(answer));
}

} // namespace ludo::server
