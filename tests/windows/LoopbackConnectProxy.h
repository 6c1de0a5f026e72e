#pragma once

// A proxy for the tests on 127.0.0.1: it answers CONNECT, keeps the request
// line, and relays the tunnel both ways to the host named.
#include <memory>
#include <string>
#include <vector>

namespace qorita::test {

class TLoopbackConnectProxy {
public:
    // Listening when constructed.
    TLoopbackConnectProxy();
    ~TLoopbackConnectProxy();
    TLoopbackConnectProxy(const TLoopbackConnectProxy&) = delete;
    TLoopbackConnectProxy& operator=(const TLoopbackConnectProxy&) = delete;

    unsigned short Port() const;
    // The request lines received so far ("CONNECT host:port HTTP/1.1").
    std::vector<std::string> Requests() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace qorita::test
