#pragma once

#include <QHash>
#include <QString>

#include <any>

namespace ludo::net {

// The callbacks that wait for RPC answers, one per RPC name. Requests carry no identifier, so an
// answer can only go to the latest request of its name: a new request replaces the callback of the
// one before, and a callback stays after it ran (the server may answer again).
//
// Each name holds the callback type its operation takes; asking for another type finds nothing, so
// a row that reads the wrong record cannot call a screen with it.
class PendingAnswers
{
public:
    template <class Callback> void keep(const QString &rpcName, Callback callback)
    {
        m_callbacks.insert(rpcName, std::any(std::move(callback)));
    }

    // A copy, empty when no request of that name left a callback of this type. The copy is what
    // runs, so a callback may ask again (and so replace itself) while it runs.
    template <class Callback> Callback get(const QString &rpcName) const
    {
        const auto it = m_callbacks.constFind(rpcName);
        if (it == m_callbacks.constEnd())
            return {};
        const Callback *callback = std::any_cast<Callback>(&*it);
        return callback ? *callback : Callback{};
    }

private:
    QHash<QString, std::any> m_callbacks;
};

} // namespace ludo::net
