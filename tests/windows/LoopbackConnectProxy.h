#pragma once

// A proxy for the tests on 127.0.0.1: it answers CONNECT, keeps the request
// line, and relays the tunnel both ways to the host named. Like many a proxy
// of a company network it also serves pages of its own, such as its
// configuration script, to requests made to it directly ("GET /path"); a
// request for any other address it refuses.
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
    // Serves ABody at APath from now on.
    void ServePage(const std::string& APath, const std::string& ABody);
    // Takes requests for APath and never answers them (until the proxy goes).
    void HoldPage(const std::string& APath);
    // The request lines received so far ("CONNECT host:port HTTP/1.1",
    // "GET /path HTTP/1.1").
    std::vector<std::string> Requests() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace qorita::test
