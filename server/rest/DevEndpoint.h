#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace ludo::server {

namespace http {
class HttpRouter;
}

class SmsOutbox;

// The development stand-ins served next to the game, from this machine only:
//   GET  /dev/outbox            the newest 50 text messages, as a page (?format=json: as JSON)
//   GET  /dev/idp/accounts      {"accounts":[{"sub","email","name"}]}
//   POST /dev/idp/token         form sub=<known>, or email=...&name=... for a new account:
//                               {"id_token","sub","email","name"}, an HS256 token for the
//                               configured web client id, valid for 10 minutes.
class DevEndpoint
{
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    struct IdpAccount
    {
        QString sub;
        QString email;
        QString name;
    };

    DevEndpoint(SmsOutbox &outbox, QByteArray idpKey, QString clientId, const QString &accounts, Clock clock);
    ~DevEndpoint();

    void install(http::HttpRouter &router);

    // "Name <email>, ..." as the settings write it.
    static QList<IdpAccount> parseAccounts(const QString &text);
    // 21 decimal digits, the same for the same address (compared without case).
    static QString subjectOf(const QString &email);

    static constexpr qint64 TokenLifetimeSeconds = 10 * 60;
    static constexpr int MaxAccounts = 100;

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray type;
    };
    Answer outbox(const QHostAddress &peer, const QByteArray &query) const;
    Answer accounts(const QHostAddress &peer) const;
    Answer token(const QHostAddress &peer, const QHash<QString, QString> &form);

private:
    SmsOutbox &m_outbox;
    QByteArray m_key;
    QString m_clientId;
    QList<IdpAccount> m_accounts;
    Clock m_clock;
};

} // namespace ludo::server
