#pragma once

#include "records/BaseDataModel.h"

#include <QHash>
#include <QString>

#include <functional>

namespace ludo::server {

class EventHub;

// Who sent an envelope and how to answer: the hub, the connection, and the user that connection
// proved to be with ConnectUser (empty before that). Handlers act for that user only; a UserId
// inside the envelope's data is a claim to check, not an identity.
struct EnvelopeContext
{
    EventHub &hub;
    QString connectionId;
    QString userId;
    bool global = false; // arrived through OnGlobalEvent rather than OnRequestEvent
};

using EnvelopeHandler = std::function<void(const EnvelopeContext &, const BaseDataModel &)>;

// One handler per envelope Type (RPC, EVENT, API, GLOBAL): the layers on top of the hub register
// here and the hub hands each decrypted envelope to the handler of its Type.
class EnvelopeHandlers
{
public:
    void set(RequestType type, EnvelopeHandler handler) { m_handlers.insert(type, std::move(handler)); }
    void remove(RequestType type) { m_handlers.remove(type); }
    bool has(RequestType type) const { return m_handlers.contains(type); }

    // false when nobody handles that Type.
    bool dispatch(const EnvelopeContext &context, const BaseDataModel &envelope) const
    {
        const auto it = m_handlers.constFind(envelope.Type);
        if (it == m_handlers.constEnd() || !*it)
            return false;
        (*it)(context, envelope);
        return true;
    }

private:
    QHash<RequestType, EnvelopeHandler> m_handlers;
};

} // namespace ludo::server
