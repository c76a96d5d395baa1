// Feeds untrusted bytes through what the server decodes from its clients: hub frames and the
// invocations in them, the encrypted envelopes the event hub hands to its handlers, RPC requests,
// form bodies and the encrypted tournament calls. One in-memory server (no sockets, a throw-away
// SQLite store) lives for the whole run; the first byte picks the way in.

#include "FuzzCommon.h"

#include "hub/ConnectionManager.h"
#include "hub/EventHub.h"
#include "hub/HubProtocol.h"
#include "hub/RoomDirectory.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Scheduler.h"
#include "records/BaseDataModel.h"
#include "records/NetworkConstant.h"
#include "rest/FormBody.h"
#include "rest/TournamentApi.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RoomIndex.h"
#include "rpc/RpcDispatcher.h"
#include "store/Database.h"
#include "store/ProfileStore.h"
#include "store/UserStore.h"
#include "store/WalletStore.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

using namespace ludo;
using namespace ludo::server;

namespace {

// A hub envelope's first byte, modulo the size of this table, picks the method: byte 9 gives 9 % 7
// = 2, "ReJoinRoom". Entry 0 must stay "ConnectUser", because the Server constructor signs in with
// HubMethods[0].
const QString HubMethods[] = {
    QStringLiteral("ConnectUser"),     QStringLiteral("JoinRoom"),       QStringLiteral("ReJoinRoom"),
    QStringLiteral("LeaveRoom"),       QStringLiteral("PublicBroadcast"), QStringLiteral("OnRequestEvent"),
    QStringLiteral("OnGlobalEvent"),
};

// Malformed JSON, a missing key and a value that is not a string all come back as an empty string,
// so a caller gets no error from here.
QString jsonField(const QByteArray &body, const char *name)
{
    return QJsonDocument::fromJson(body).object().value(QLatin1String(name)).toString();
}

// The constructor builds the members in the order they are declared, each from ones already built.
// Keep the two orders alike: members are destroyed in reverse, so a user of the store would go
// before the store itself.
struct Server
{
    Scheduler clock{Scheduler::Driver::Manual};
    // Declared before db, so the folder exists when the database opens in it and would outlast it
    // on destruction.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<ProfileStore> profiles;
    std::unique_ptr<WalletStore> wallet;
    std::unique_ptr<ConnectionManager> connections;
    std::unique_ptr<RoomDirectory> rooms;
    std::unique_ptr<RoomIndex> index;
    std::unique_ptr<EventHub> hub;
    std::unique_ptr<LobbyRpcs> lobbyRpcs;
    std::unique_ptr<AccountRpcs> accountRpcs;
    std::unique_ptr<RpcDispatcher> rpcs;
    std::unique_ptr<RpcDispatcher> apiMethods;
    std::unique_ptr<TournamentApi> tournaments;

    QString userId;
    QString token;        // the signed-in connection's transport token
    QString connectionId; // and its id

    Server()
    {
        QString error;
        db = Database::open(dir.path(), &error);
        if (!db)
            qFatal("cannot open the store: %s", qPrintable(error));
        users = std::make_unique<UserStore>(*db);
        profiles = std::make_unique<ProfileStore>(*db);
        wallet = std::make_unique<WalletStore>(*db);
        connections = std::make_unique<ConnectionManager>(clock, ConnectionManager::Options{});
        rooms = std::make_unique<RoomDirectory>(clock);
        index = std::make_unique<RoomIndex>(*rooms);
        // These are the key and IV that invoke() seals with; if the two differed, the hub could
        // not open the envelopes and the fuzzed text would never get past decryption.
        hub = std::make_unique<EventHub>(*connections, *users, *rooms, EventHub::Keys{fuzz::TestKey, fuzz::TestIv});
        connections->setSink(hub.get());

        // The lambda keeps a pointer to this Server and looks the profile up when called, so the
        // object must stay at its address while either dispatcher is in use.
        const auto guidOf = [this](const QString &id) { return profiles->guidOf(id); };
        lobbyRpcs = std::make_unique<LobbyRpcs>(ContactModel{}, *index);
        accountRpcs = std::make_unique<AccountRpcs>(*profiles, *wallet, LobbyGames{}, WalletSettings{});
        rpcs = std::make_unique<RpcDispatcher>(guidOf);
        lobbyRpcs->registerWith(*rpcs);
        accountRpcs->registerWith(*rpcs);
        rpcs->install(*hub);
        // A second dispatcher with its own options and only the lobby's API methods. The
        // tournament calls go through this one, the hub's requests through rpcs.
        apiMethods = std::make_unique<RpcDispatcher>(
            guidOf, RpcDispatcher::Options{RequestType::API, QStringLiteral("Unknown user or Guid")});
        lobbyRpcs->registerApiWith(*apiMethods);
        tournaments = std::make_unique<TournamentApi>(*apiMethods, *profiles, fuzz::TestKey, fuzz::TestIv);

        const auto who = users->createUser(QStringLiteral("fuzz"));
        if (!who)
            qFatal("cannot create the user");
        userId = who->UserId;
        // The reply carries two handles for one connection: send() in hubFrame takes the token,
        // while the hub's own calls take the id.
        const auto reply = connections->negotiate(QStringLiteral("1.5"), QStringLiteral("[{\"name\":\"event\"}]"));
        token = jsonField(reply.body, "ConnectionToken");
        connectionId = jsonField(reply.body, "ConnectionId");
        // The greeting carries the token of the user just created, so it takes the same sealed
        // "ConnectUser" path as a fuzzed envelope.
        const QJsonObject hello{{"UserId", who->UserId}, {"UserToken", who->UserToken},
                                {"IpAddress", ""},       {"DeviceId", "fuzz"}};
        invoke(HubMethods[0], QJsonDocument(hello).toJson(QJsonDocument::Compact));
        // Stops the run at once if the sign-in failed; otherwise the inputs would start from a
        // connection that belongs to no user.
        if (hub->userOf(connectionId) != userId)
            qFatal("the fuzz connection did not sign in");
    }

    // Seals the text and hands it straight to the hub, past the connection manager and its frame
    // parsing. It needs connectionId to be set, so the constructor may call it only after
    // negotiating. Bytes that are not valid UTF-8 become replacement characters before sealing.
    void invoke(const QString &method, const QByteArray &plain)
    {
        const auto sealed = Encrypt::ToEncrypt(QString::fromUtf8(plain), fuzz::TestKey, fuzz::TestIv);
        LUDO_FUZZ_CHECK(sealed.has_value());
        protocol::Invocation call{QStringLiteral("event"), method, QJsonArray{*sealed}, QStringLiteral("1")};
        const InvocationSink::Outcome outcome = hub->invoke(connectionId, call);
        // The outcome may carry a follow-up step, which runs only if the caller runs it; hubFrame
        // does the same with its reply.
        if (outcome.then)
            outcome.then();
    }
};

// Set once before the first input and shared by all of them, so users, rooms and stored data left
// by one input are still there for the next.
Server *theServer = nullptr;

void hubFrame(QByteArrayView bytes)
{
    QString error;
    const auto parsed = protocol::parseInvocation(bytes, &error);
    // A refused frame must say why: no value and an empty error text together count as a failure.
    LUDO_FUZZ_CHECK(parsed.has_value() || !error.isEmpty());
    // The same bytes by the route a client's send takes; a frame that signs the connection out or in
    // again is fine, the next envelope just runs unproven.
    const ConnectionManager::Reply reply = theServer->connections->send(theServer->token, bytes.toByteArray());
    if (reply.then)
        reply.then();
    // Later inputs reuse this connection, so losing it ends the run here, at the frame that caused
    // it.
    if (!theServer->connections->hasConnection(theServer->connectionId))
        qFatal("a hub frame dropped the connection it came on");
}

void hubEnvelope(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // The cast makes the pick the same whether char is signed or not, so an input reaches the same
    // method on each platform.
    const QString &method = HubMethods[uint8_t(bytes[0]) % std::size(HubMethods)];
    theServer->invoke(method, bytes.sliced(1).toByteArray());
}

void rpcRequest(QByteArrayView bytes)
{
    const auto request = json::read<BaseDataModel>(bytes);
    if (!request)
        return;
    // Each request is answered twice, for the signed-in user and for an empty caller, so both the
    // normal path and the one without a user see the same bytes.
    for (const QString &caller : {theServer->userId, QString()}) {
        const BaseDataModel answer = theServer->rpcs->answer(theServer->connectionId, caller, *request);
        // An answer must survive being written and read back, whatever the request held.
        LUDO_FUZZ_CHECK(json::read<BaseDataModel>(json::write(answer)).has_value());
    }
    const BaseDataModel api = theServer->apiMethods->answer(QString(), QString(), *request);
    LUDO_FUZZ_CHECK(json::read<BaseDataModel>(json::write(api)).has_value());
}

void form(QByteArrayView bytes)
{
    static const QByteArrayView types[] = {"application/x-www-form-urlencoded",
                                          "application/x-www-form-urlencoded; charset=UTF-8", "multipart/form-data",
                                          "text/plain", ""};
    if (bytes.isEmpty())
        return;
    // One byte makes two choices: its top bit is the flag passed to parse(), and the whole byte
    // modulo 5 picks the content type. For example 0x83 is 131, so the flag is set and 131 % 5 = 1
    // picks the type with a charset.
    const uint8_t pick = uint8_t(bytes[0]);
    const FormBody body = FormBody::parse(pick & 0x80, types[pick % std::size(types)], bytes.sliced(1));
    LUDO_FUZZ_CHECK(body.ok || !body.error.isEmpty());
    // The field limit is checked on success only; a refused body needs just an error text.
    LUDO_FUZZ_CHECK(!body.ok || body.fields.size() <= FormBody::MaxFields);
    if (body.ok) {
        const TournamentApi::Answer answer = theServer->tournaments->handle(body.fields);
        LUDO_FUZZ_CHECK(json::parseObject(answer.body).has_value());
    }
}

// Seals the bytes first, so that they reach the decoding behind the decryption, which form() would
// hardly ever get through with random field values.
void tournament(QByteArrayView bytes)
{
    const auto sealed = Encrypt::ToEncrypt(QString::fromUtf8(bytes), fuzz::TestKey, fuzz::TestIv);
    if (!sealed)
        return;
    const TournamentApi::Answer answer = theServer->tournaments->handle({{QString(NetworkConstant::Data), *sealed}});
    const auto outer = json::parseObject(answer.body);
    LUDO_FUZZ_CHECK(outer.has_value());
    // Only a 200 answer is expected to hold a sealed "Data" field, which must decrypt and parse as
    // an envelope. For other statuses it is enough that the body is a JSON object.
    if (answer.status == 200) {
        const auto plain = Encrypt::ToDecrypt(outer->value(QLatin1String("Data")).toString(), fuzz::TestKey, fuzz::TestIv);
        LUDO_FUZZ_CHECK(plain.has_value());
        LUDO_FUZZ_CHECK(json::read<BaseDataModel>(plain->toUtf8()).has_value());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startQt(argc, argv);
    theServer = new Server; // lives until exit: the store's folder is removed with the process's temp files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The clock stays put: the signed-in connection has no transport and would time out.
    return fuzz::dispatch(data, size, {hubFrame, hubEnvelope, rpcRequest, form, tournament});
}
