#pragma once

#include <QString>

namespace ludo::net {
class SignalRConnection;
}

namespace ludo::Tembrik {

// The settings every layer of the network code reads: the REST base address, the two key texts of
// the payload cipher and the brand label. They are filled from the installation's settings when the
// hub connection becomes active, and read-only for everybody else.
class Constant
{
public:
    static QString BaseURL() { return _BaseUrl; }
    static QString APIKey() { return _APIKey; }
    static QString GameServerKey() { return _GameServerKey; }
    static QString BrandName() { return _BrandName; }

private:
    friend class ludo::net::SignalRConnection;

    static inline QString _BaseUrl;
    static inline QString _APIKey;
    static inline QString _GameServerKey;
    static inline QString _BrandName;
};

} // namespace ludo::Tembrik
