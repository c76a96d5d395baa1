#pragma once

#include "rpc/BackendSettings.h"

#include "records/ContactModel.h"

namespace ludo::server {

class RoomIndex;
class RpcDispatcher;

// The calls of the start-up and lobby screens: the operator's contact record, the online counts
// and the caller's unfinished game.
class LobbyRpcs
{
public:
    // contact must already be resolved against the server's address.
    LobbyRpcs(ContactModel contact, RoomIndex &rooms);

    void registerWith(RpcDispatcher &dispatcher);
    // The methods the tournament endpoint shares with the hub.
    void registerApiWith(RpcDispatcher &dispatcher);

    const ContactModel &contact() const { return m_contact; }

private:
    ContactModel m_contact;
    RoomIndex &m_rooms;
};

} // namespace ludo::server
