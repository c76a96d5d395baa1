#pragma once

#include "net/signalr/HubConnection.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Scheduler.h"
#include "records/BaseDataModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// A client of a running ludo-server's hub over real sockets: the protocol library does the
// transport, this does the payload cipher and keeps what arrives. Its timeouts stay on a clock
// that does not move, so only the sockets decide.
class HubClient
{
public:
    HubClient(quint16 port, const QString &key, const QByteArray &iv)
        : m_key(key), m_iv(iv),
          m_hub(ludo::signalr::UrlBuilder::connectionUrl(QStringLiteral("127.0.0.1:%1").arg(port), true),
                {QStringLiteral("Event")}, ludo::signalr::HubConnectionDependencies{&m_clock, nullptr, nullptr, nullptr})
    {
        for (const char *method : {"EventResponse", "OnConnectUser", "OnConnectUserFailed", "OnRoomJoined", "OnRoomJoinFailed",
                                   "OnLeaveRoom", "OnPublicBroadcast"}) {
            const QString name = QLatin1String(method);
            m_hub.on(QStringLiteral("Event"), name, [this, name](const QJsonArray &args) {
                const auto plain = ludo::Encrypt::ToDecrypt(args.at(0).toString(), m_key, m_iv);
                const QJsonObject payload = plain ? QJsonDocument::fromJson(plain->toUtf8()).object() : QJsonObject();
                calls.append({name, payload});
                if (name == QLatin1String("EventResponse"))
                    envelopes << ludo::json::fromObject<ludo::BaseDataModel>(payload);
            });
        }
    }

    // Says goodbye, so that the server does not keep the connection for a reconnect.
    ~HubClient() { m_hub.close(); }

    bool open()
    {
        m_hub.open();
        return QTest::qWaitFor([this] { return m_hub.state() == ludo::signalr::ConnectionState::Connected; }, 15000);
    }

    void send(const QString &method, const QJsonObject &payload)
    {
        const auto cipher = ludo::Encrypt::ToEncrypt(
            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), m_key, m_iv);
        m_hub.invoke(QStringLiteral("Event"), method, {*cipher});
    }

    // ConnectUser with the credentials --create-user printed.
    bool signIn(const QJsonObject &credentials)
    {
        const qsizetype before = calls.size();
        send(QStringLiteral("ConnectUser"), {{"UserId", credentials.value(QLatin1String("UserId"))},
                                             {"UserToken", credentials.value(QLatin1String("UserToken"))},
                                             {"IpAddress", ""}, {"DeviceId", "tst"}});
        return QTest::qWaitFor([&] { return calls.size() > before; }, 15000) &&
               calls.last().first == QLatin1String("OnConnectUser");
    }

    // One RPC and its answer (the next envelope that names it); nullopt when none came.
    std::optional<ludo::BaseDataModel> rpc(const QString &method, const QJsonObject &data = {})
    {
        ludo::BaseDataModel request;
        request.Type = ludo::RequestType::RPC;
        request.Method = method;
        request.Data = data;
        const qsizetype before = envelopes.size();
        send(QStringLiteral("OnRequestEvent"), ludo::json::toObject(request));
        return waitFor(method, before);
    }

    std::optional<ludo::BaseDataModel> waitFor(const QString &method, qsizetype after, int timeoutMs = 15000)
    {
        std::optional<ludo::BaseDataModel> found;
        [[maybe_unused]] const bool arrived = QTest::qWaitFor([&] {
            for (qsizetype i = after; i < envelopes.size() && !found; ++i) {
                if (envelopes[i].Method == method)
                    found = envelopes[i];
            }
            return found.has_value();
        }, timeoutMs);
        return found;
    }

    QList<std::pair<QString, QJsonObject>> calls;
    QList<ludo::BaseDataModel> envelopes;

private:
    QString m_key;
    QByteArray m_iv;
    ludo::Scheduler m_clock{ludo::Scheduler::Driver::Manual};
    ludo::signalr::HubConnection m_hub;
};
