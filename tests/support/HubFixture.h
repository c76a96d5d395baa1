/*
 * Builds the hub and its stores on a temporary database and gives tests clients that speak the
 * encrypted wire format. A client is negotiated, attached to a fake transport and, if wanted,
 * signed in; each invocation is then encrypted, framed as JSON and delivered straight into that
 * transport. Whatever the server has sent is decrypted into the client's list of calls, with a
 * cursor marking how far the frames have been read. Answers that depend on time appear only after
 * the test advances the clock and collects again.
 */
#pragma once

#include "support/FakeTransport.h"

#include "hub/ConnectionManager.h"
#include "hub/EventHub.h"
#include "hub/RoomDirectory.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Scheduler.h"
#include "records/BaseDataModel.h"
#include "rpc/RoomIndex.h"
#include "store/Database.h"
#include "store/ProfileStore.h"
#include "store/UserStore.h"
#include "store/WalletStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The hub in one process on the manual clock, with fake transports for its clients: enough to
// send RPCs as a signed-in client would and read back what the server answers.
struct HubFixture
{
    static inline const QString Key = QStringLiteral("0123456789abcdef0123456789abcdef");
    static inline const QByteArray Iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

    struct Call
    {
        QString method;
        QJsonObject data;
    };

    struct Client
    {
        QString token;
        QString id;
        QPointer<FakeTransport> transport;
        // Cursor into transport->sent, moved only by collect(); starting at 1 means that frame 0
        // is never decoded.
        qsizetype read = 1; // the initialisation message
        // Supplies the "I" field of each frame, so a client's first invocation is numbered "0",
        // the next "1".
        int invocations = 0;
        QList<Call> calls;
    };

    ludo::Scheduler clock{ludo::Scheduler::Driver::Manual};
    QTemporaryDir dir;
    std::unique_ptr<ludo::server::Database> db;
    std::unique_ptr<ludo::server::UserStore> users;
    std::unique_ptr<ludo::server::ProfileStore> profiles;
    std::unique_ptr<ludo::server::WalletStore> wallet;
    std::unique_ptr<ludo::server::ConnectionManager> connections;
    std::unique_ptr<ludo::server::RoomDirectory> rooms;
    std::unique_ptr<ludo::server::RoomIndex> index;
    std::unique_ptr<ludo::server::EventHub> hub;

    // The order matters: the stores are built from the open database, the index from the rooms,
    // and the hub from the connections, users and rooms. A database that does not open ends the
    // test process, since nothing after it could work.
    HubFixture()
    {
        QString error;
        db = ludo::server::Database::open(dir.path(), &error);
        if (!db)
            qFatal("cannot open the store: %s", qPrintable(error));
        users = std::make_unique<ludo::server::UserStore>(*db);
        profiles = std::make_unique<ludo::server::ProfileStore>(*db);
        wallet = std::make_unique<ludo::server::WalletStore>(*db);
        connections = std::make_unique<ludo::server::ConnectionManager>(clock, ludo::server::ConnectionManager::Options{});
        rooms = std::make_unique<ludo::server::RoomDirectory>(clock);
        index = std::make_unique<ludo::server::RoomIndex>(*rooms);
        hub = std::make_unique<ludo::server::EventHub>(*connections, *users, *rooms,
                                                       ludo::server::EventHub::Keys{Key, Iv});
    }
    // The hub goes first because it was built on the connections and rooms released after it. The
    // stores are left to member destruction, which runs in reverse order of declaration: the
    // stores, then the database, its folder, and the clock last.
    ~HubFixture()
    {
        hub.reset();
        index.reset();
        rooms.reset();
        connections.reset();
    }

    // The result is dereferenced unchecked, so the name must be one the store can create.
    ludo::server::UserStore::Credentials user(const QString &name) { return *users->createUser(name); }

    Client connect()
    {
        const auto reply = connections->negotiate(QStringLiteral("1.5"), QStringLiteral("[{\"name\":\"event\"}]"));
        Client c;
        c.token = tokenOf(reply);
        c.id = idOf(reply);
        // Only the pointer is kept: if the manager refuses the attachment, transport is null, and
        // invoke() must not be called on such a client.
        c.transport = attachStreaming(*connections, c.token).transport;
        return c;
    }

    // Decrypts the client-method calls that arrived since the last look.
    void collect(Client &c)
    {
        // With three frames sent and read at 1, this decodes frames 1 and 2 and leaves read at 3,
        // so a second look adds nothing. Once the transport is gone the loop does not run, and
        // frames not yet read are lost.
        for (; c.transport && c.read < c.transport->sent.size(); ++c.read) {
            const QJsonObject frame = objectOf(c.transport->sent[c.read]);
            for (const QJsonValue &m : frame.value(QLatin1String("M")).toArray()) {
                const QJsonObject call = m.toObject();
                const auto plain = ludo::Encrypt::ToDecrypt(call.value(QLatin1String("A")).toArray().at(0).toString(), Key, Iv);
                // A call whose argument does not decrypt is still recorded, with empty data, so
                // the list keeps the number and order of the calls.
                c.calls.append({call.value(QLatin1String("M")).toString(),
                                plain ? objectOf(plain->toUtf8()) : QJsonObject()});
            }
        }
    }

    void invoke(Client &c, const QString &method, const QJsonObject &payload)
    {
        const QString cipher = *ludo::Encrypt::ToEncrypt(
            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), Key, Iv);
        const QJsonObject frame{{"H", "event"}, {"M", method}, {"A", QJsonArray{cipher}}, {"I", QString::number(c.invocations++)}};
        c.transport->deliver(QJsonDocument(frame).toJson(QJsonDocument::Compact));
        collect(c);
    }

    // A failed sign-in only logs a warning and the client is returned all the same, so a test that
    // depends on it should check the last call.
    Client signedIn(const ludo::server::UserStore::Credentials &who)
    {
        Client c = connect();
        invoke(c, QStringLiteral("ConnectUser"),
               {{"UserId", who.UserId}, {"UserToken", who.UserToken}, {"IpAddress", ""}, {"DeviceId", "test"}});
        if (c.calls.isEmpty() || c.calls.last().method != QLatin1String("OnConnectUser"))
            qWarning("sign-in of %s failed", qPrintable(who.UserId));
        return c;
    }

    // Sends one RPC envelope; returns the EventResponse envelopes it produced.
    QList<ludo::BaseDataModel> rpc(Client &c, const QString &method, const QJsonValue &data)
    {
        ludo::BaseDataModel request;
        request.Type = ludo::RequestType::RPC;
        request.Method = method;
        request.Data = data;
        // Taken before the invocation, because invoke() already collects the answers; a later mark
        // would skip them.
        const qsizetype before = c.calls.size();
        invoke(c, QStringLiteral("OnRequestEvent"), ludo::json::toObject(request));
        return responsesSince(c, before);
    }

    QList<ludo::BaseDataModel> responsesSince(Client &c, qsizetype before)
    {
        collect(c);
        QList<ludo::BaseDataModel> out;
        for (qsizetype i = before; i < c.calls.size(); ++i) {
            if (c.calls[i].method == QLatin1String("EventResponse"))
                out << ludo::json::fromObject<ludo::BaseDataModel>(c.calls[i].data);
        }
        return out;
    }
};
