#include "rpc/LobbyRpcs.h"

#include "records/RpcNames.h"
#include "rpc/RoomIndex.h"
#include "rpc/RpcDispatcher.h"

namespace ludo::server {

LobbyRpcs::LobbyRpcs(ContactModel contact, RoomIndex &rooms) : m_contact(std::move(contact)), m_rooms(rooms) {}

void LobbyRpcs::registerWith(RpcDispatcher &dispatcher)
{
    // Asked at start-up, before anyone has signed in.
    dispatcher.add(RPC::GET_CONTACT_US_DATA, RpcDispatcher::Scope::Anyone,
                   [this](const RpcCall &) { return RpcReply::record(m_contact); });
    dispatcher.add(RPC::GET_ONLINE_PLAYERS, RpcDispatcher::Scope::Anyone,
                   [this](const RpcCall &) { return RpcReply::record(m_rooms.onlinePlayers()); });
    registerApiWith(dispatcher);
}

void LobbyRpcs::registerApiWith(RpcDispatcher &dispatcher)
{
    dispatcher.add(RPC::CURRENT_GAME, RpcDispatcher::Scope::ActiveUser, [this](const RpcCall &call) {
        // No game is an answer, not a failure: an empty Data tells the client there is nothing to resume.
        const auto game = m_rooms.currentGame(call.userId);
        return game ? RpcReply::record(*game) : RpcReply::ok(QJsonObject(), QStringLiteral("No running game"));
    });
}

} // namespace ludo::server
