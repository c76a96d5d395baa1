// Feeds untrusted bytes through everything the client decodes from the network: hub frames, the
// negotiate answer, answer envelopes and their records, the payload cipher and REST bodies.
// The first byte picks the decoder so one corpus covers them all.

#include "FuzzCommon.h"

#include "net/rest/ResponseData.h"
#include "net/signalr/Protocol.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "records/Actor.h"
#include "records/BaseDataModel.h"
#include "records/BroadcastDataModel.h"
#include "records/ContactModel.h"
#include "records/CurrentGameDataModel.h"
#include "records/LobbyInfo.h"
#include "records/RoomInfo.h"
#include "records/RoomOptions.h"
#include "records/RpcResponseModel.h"
#include "records/TableInfoModel.h"
#include "records/TournamentRecords.h"
#include "records/UserProfileModel.h"

using namespace ludo;

namespace {

// Whatever a record reads as, writing it and reading that back must give the same text: the codec
// may normalise once but not drift.
template <class T> void roundTrip(QByteArrayView bytes)
{
    if (const std::optional<T> first = json::read<T>(bytes)) {
        const QByteArray envelope = json::write(*first);
        const std::optional<T> second = json::read<T>(envelope);
        LUDO_FUZZ_CHECK(second.has_value());
        LUDO_FUZZ_CHECK(json::write(*second) == envelope);
        const QByteArray platform = json::write(*first, json::Mode::Platform);
        LUDO_FUZZ_CHECK(json::read<T>(platform).has_value());
        (void)json::toStringMap(*first);
    }
    if (const std::optional<QList<T>> list = json::readList<T>(bytes)) {
        const QByteArray text = json::writeList(*list);
        const std::optional<QList<T>> again = json::readList<T>(text);
        LUDO_FUZZ_CHECK(again.has_value() && again->size() == list->size());
        LUDO_FUZZ_CHECK(json::writeList(*again) == text);
    }
}

void envelope(QByteArrayView bytes)
{
    roundTrip<BaseDataModel>(bytes);
    roundTrip<BroadcastDataModel>(bytes);
    roundTrip<RoomInfo>(bytes);
    roundTrip<LobbyInfo>(bytes);
    roundTrip<RoomOptions>(bytes);
    roundTrip<Actor>(bytes);
    roundTrip<TableInfoModel>(bytes);
    roundTrip<UserProfileModel>(bytes);
    roundTrip<ContactModel>(bytes);

    // An envelope's Data is read by whoever the envelope is routed to.
    if (const auto base = json::read<BaseDataModel>(bytes)) {
        (void)net::ResponseData::record<RoomInfo>(base->Data);
        (void)net::ResponseData::record<TableInfoModel>(base->Data);
        (void)net::ResponseData::list<LobbyInfo>(base->Data);
        (void)net::ResponseData::text(base->Data);
    }
}

void hubFrame(QByteArrayView bytes)
{
    const signalr::ServerMessage m = signalr::parseServerMessage(bytes);
    LUDO_FUZZ_CHECK((m.kind == signalr::ServerMessage::Kind::Invalid) == !m.error.isEmpty());
    for (const signalr::ClientInvocation &call : m.messages) {
        // A client call carries its envelope as the first argument, as JSON or as its text.
        const QJsonValue first = call.arguments.isEmpty() ? QJsonValue() : call.arguments.at(0);
        if (first.isString())
            envelope(first.toString().toUtf8());
        else if (first.isObject())
            (void)json::fromObject<BaseDataModel>(first.toObject());
        const QByteArray again = signalr::writeHubInvocation(call.hub, call.method, call.arguments, 1, call.state);
        LUDO_FUZZ_CHECK(json::parseObject(again).has_value());
    }
}

void negotiate(QByteArrayView bytes)
{
    QString error;
    if (const auto n = signalr::parseNegotiate(bytes, &error)) {
        (void)n->keepAliveSeconds();
        const QByteArray text = json::write(*n, json::Mode::Platform);
        LUDO_FUZZ_CHECK(signalr::parseNegotiate(text).has_value());
    } else {
        LUDO_FUZZ_CHECK(!error.isEmpty());
    }
}

void cipher(QByteArrayView bytes)
{
    const QString text = QString::fromLatin1(bytes.data(), bytes.size());
    if (const auto plain = Encrypt::ToDecrypt(text, fuzz::TestKey, fuzz::TestIv)) {
        const QByteArray utf8 = plain->toUtf8();
        envelope(utf8);
        const auto sealed = Encrypt::ToEncrypt(*plain, fuzz::TestKey, fuzz::TestIv);
        LUDO_FUZZ_CHECK(sealed.has_value());
        LUDO_FUZZ_CHECK(Encrypt::ToDecrypt(*sealed, fuzz::TestKey, fuzz::TestIv) == plain);
    }
}

void restAnswer(const RpcResponseModel &answer)
{
    (void)net::ResponseData::record<CurrentGameDataModel>(answer.Data);
    (void)net::ResponseData::record<TournamentDetailsModel>(answer.Data);
    (void)net::ResponseData::list<TournamentLiveDataModel>(answer.Data);
    (void)net::ResponseData::list<TournamentCompletedDataModel>(answer.Data);
    (void)net::ResponseData::record<TournamentLeaderboardModel>(answer.Data);
    (void)net::ResponseData::list<TournamentWinningsDataModel>(answer.Data);
    (void)net::ResponseData::array(answer.Data);
    (void)net::ResponseData::text(answer.Data);
}

void restBody(QByteArrayView bytes)
{
    roundTrip<RpcResponseModel>(bytes);
    if (const auto answer = json::read<RpcResponseModel>(bytes))
        restAnswer(*answer);
    // The encrypted calls answer {"Data": cipher text of an envelope}.
    if (const auto outer = json::read<ApiDataModel>(bytes)) {
        if (const auto plain = Encrypt::ToDecrypt(outer->Data, fuzz::TestKey, fuzz::TestIv)) {
            if (const auto answer = json::read<RpcResponseModel>(plain->toUtf8()))
                restAnswer(*answer);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::dispatch(data, size, {hubFrame, negotiate, envelope, cipher, restBody});
}
