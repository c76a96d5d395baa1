#pragma once

// The baseline of every run: a minimal WebSocket relay on Boost.Beast, one thread on one epoll
// loop, doing only what a hub cannot do without: a client's first message names its room, and
// every later message goes to each member of that room ("probe ..." only back to its sender).
// It runs as a child process, so that its CPU time is measured as the server's is.
namespace bench {

// Serves on 127.0.0.1, prints "listening on 127.0.0.1:PORT" and runs until killed.
int serveEchoRelay(unsigned short port);

} // namespace bench
