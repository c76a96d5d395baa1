#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace ludo::server {

class ProfileStore;
class RpcDispatcher;

// The encrypted endpoint of the tournament calls: one form field "Data" holding a BaseDataModel
// encrypted with the API key, answered with an ApiDataModel whose Data is the answer envelope,
// encrypted the same way. There is no hub connection behind a post, so the caller proves who it
// is with its UserId and Guid together.
class TournamentApi
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body; // JSON
    };

    // The largest cipher text taken: far above any request, far below the form limit.
    static constexpr qsizetype MaxCipherLength = 48 * 1024;

    TournamentApi(RpcDispatcher &methods, ProfileStore &profiles, QString apiKey, QByteArray initVector);
    ~TournamentApi();

    // A post the key does not open (or that carries no "Data") is answered in the clear with
    // status 400, since an encrypted answer would not open either; a request that opens but is
    // no usable envelope is answered inside the encrypted envelope.
    // bearerUser: the user the request's bearer token proved, or empty; without one, a UserId
    // with its Guid still proves the user.
    Answer handle(const QHash<QString, QString> &form, const QString &bearerUser = {}) const;

private:
    Answer refuse(const QString &message) const;
    Answer sealed(const QByteArray &envelopeJson) const;

    RpcDispatcher &m_methods;
    ProfileStore &m_profiles;
    QString m_apiKey;
    QByteArray m_initVector;
};

} // namespace ludo::server
