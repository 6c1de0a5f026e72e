/*
 * Runs a small HTTP proxy on a loopback port the system picks. An acceptor thread takes each
 * connection and starts a relay thread for it. Each relay reads the request head and records its
 * first line, then does one of four things: serves a registered page, holds a held page open,
 * refuses with 405 or 502, or tunnels a CONNECT both ways. Lock guards the shared requests, pages,
 * open sockets and relay threads. The destructor must stop accepting before it shuts sockets, and
 * must join the relays before it closes any handle.
 */
#include "LoopbackConnectProxy.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace qorita::test {

// State shared by the acceptor, every relay and the public methods; Lock guards Requests, Pages,
// Open and Relays.
struct TLoopbackConnectProxy::TImpl {
    SOCKET Listener = INVALID_SOCKET;
    unsigned short Port = 0;
    std::thread Acceptor;
    mutable std::mutex Lock;
    std::vector<std::string> Requests;
    // The pages by path; none: a page held unanswered.
    std::map<std::string, std::optional<std::string>> Pages;
    std::vector<SOCKET> Open;  // closed by the destructor, which ends the relays
    std::vector<std::thread> Relays;

    void Accept();
    void Serve(SOCKET AClient);
    // Registers a socket so the destructor shuts it down, which wakes a relay blocked on it.
    SOCKET Keep(SOCKET ASocket)
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Open.push_back(ASocket);
        return ASocket;
    }
};

namespace {

// Loops because send may take fewer bytes than asked; false on an error or a zero-byte send.
bool SendAll(SOCKET ASocket, const char* AData, int ALength)
{
    while (ALength > 0) {
        const int sent = send(ASocket, AData, ALength, 0);
        if (sent <= 0) return false;
        AData += sent;
        ALength -= sent;
    }
    return true;
}

// IPv4 only, and only the first address found is tried; INVALID_SOCKET when the lookup or the
// connect fails.
SOCKET ConnectTo(const std::string& AHost, const std::string& APort)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(AHost.c_str(), APort.c_str(), &hints, &found) != 0) return INVALID_SOCKET;
    SOCKET target = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (target != INVALID_SOCKET && connect(target, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
        closesocket(target);
        target = INVALID_SOCKET;
    }
    freeaddrinfo(found);
    return target;
}

}  // namespace

void TLoopbackConnectProxy::TImpl::Accept()
{
    for (;;) {
        const SOCKET client = accept(Listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;  // the listener was closed
        // Relays add their tunnel sockets to Open through Keep at the same time, so this push
        // needs the lock too.
        const std::lock_guard<std::mutex> guard(Lock);
        Open.push_back(client);
        Relays.emplace_back([this, client] { Serve(client); });
    }
}

void TLoopbackConnectProxy::TImpl::Serve(SOCKET AClient)
{
    std::string head;
    char buffer[16384];
    // Reads until the blank line that ends the head; bytes past it may already be in head and are
    // sent on at 173. A client that closes first leaves no request recorded.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const int received = recv(AClient, buffer, sizeof buffer, 0);
        if (received <= 0) return;
        head.append(buffer, static_cast<std::size_t>(received));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    std::optional<std::string> page;
    bool held = false;
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Requests.push_back(line);
        if (line.starts_with("GET /")) {
            // For "GET /a.pac HTTP/1.1" the space after the path is at 10, so the path is
            // substr(4, 6) = "/a.pac".
            const std::size_t pathEnd = line.find(' ', 4);
            const auto found = Pages.find(line.substr(4, pathEnd - 4));
            if (found != Pages.end()) {
                page = found->second;
                // HoldPage stored no body: the request is recorded and then left unanswered.
                held = !page;
            }
        }
    }
    if (held) return;  // the destructor ends the connection
    if (line.starts_with("GET /")) {
        // The space after ".pac" means the path itself ends in ".pac", not some later part of the
        // line.
        const bool script = line.find(".pac ") != std::string::npos;
        const std::string answer =
            page ? "HTTP/1.1 200 OK\r\nContent-Type: " +
                       std::string(script ? "application/x-ns-proxy-autoconfig" : "text/plain") +
                       "\r\nContent-Length: " + std::to_string(page->size()) + "\r\nConnection: close\r\n\r\n" + *page
                 : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        SendAll(AClient, answer.data(), static_cast<int>(answer.size()));
        // Ends the answer; the socket stays in Open for the destructor to close.
        shutdown(AClient, SD_SEND);
        return;
    }
    // "CONNECT host:port HTTP/1.1"; anything else is refused.
    const std::size_t hostStart = line.find(' ') + 1;
    const std::size_t hostEnd = line.find(' ', hostStart);
    const std::string authority = line.substr(hostStart, hostEnd - hostStart);
    const std::size_t colon = authority.rfind(':');
    if (!line.starts_with("CONNECT ") || hostEnd == std::string::npos || colon == std::string::npos) {
        const char refusal[] = "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n";
        SendAll(AClient, refusal, sizeof refusal - 1);
        return;
    }
    const SOCKET target = ConnectTo(authority.substr(0, colon), authority.substr(colon + 1));
    if (target == INVALID_SOCKET) {
        const char failure[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        SendAll(AClient, failure, sizeof failure - 1);
        return;
    }
    // Without this the destructor could not wake a relay blocked in select on the target.
    Keep(target);
    const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (!SendAll(AClient, established, sizeof established - 1)) return;
    // Whatever followed the request head already belongs to the tunnel.
    const std::string early = head.substr(head.find("\r\n\r\n") + 4);
    if (!early.empty() && !SendAll(target, early.data(), static_cast<int>(early.size()))) return;
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(AClient, &readable);
        FD_SET(target, &readable);
        // On Windows select ignores its first argument; it returns when either side has data or
        // the destructor shuts them.
        if (select(0, &readable, nullptr, nullptr, nullptr) <= 0) return;
        // Each wake-up forwards whatever is ready in either direction, client first.
        for (const auto& [from, to] : {std::pair{AClient, target}, std::pair{target, AClient}}) {
            if (!FD_ISSET(from, &readable)) continue;
            const int received = recv(from, buffer, sizeof buffer, 0);
            if (received <= 0 || !SendAll(to, buffer, received)) {
                // One side is done: the other learns it when its socket closes.
                shutdown(AClient, SD_BOTH);
                shutdown(target, SD_BOTH);
                return;
            }
        }
    }
}

// Binding to port 0 lets the system choose the port, which getsockname reads back into address.
TLoopbackConnectProxy::TLoopbackConnectProxy() : FImpl(std::make_unique<TImpl>())
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    FImpl->Listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (FImpl->Listener == INVALID_SOCKET ||
        bind(FImpl->Listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FImpl->Listener, 8) != 0 ||
        getsockname(FImpl->Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the proxy cannot listen on loopback");
    FImpl->Port = ntohs(address.sin_port);
    // The raw pointer stays valid because the destructor joins this thread before FImpl goes.
    FImpl->Acceptor = std::thread([impl = FImpl.get()] { impl->Accept(); });
}

TLoopbackConnectProxy::~TLoopbackConnectProxy()
{
    // Closing the listener makes accept fail, which ends Accept, so no relay is added after the
    // join.
    closesocket(FImpl->Listener);
    FImpl->Acceptor.join();
    {
        const std::lock_guard<std::mutex> guard(FImpl->Lock);
        // Shutdown rather than close wakes blocked relays while every handle stays valid until
        // they are joined.
        for (SOCKET open : FImpl->Open) shutdown(open, SD_BOTH);
    }
    for (std::thread& relay : FImpl->Relays) relay.join();
    // Closed only after the joins, so no relay can use a handle the system has already given to
    // another socket.
    for (SOCKET open : FImpl->Open) closesocket(open);
    WSACleanup();
}

unsigned short TLoopbackConnectProxy::Port() const { return FImpl->Port; }

void TLoopbackConnectProxy::ServePage(const std::string& APath, const std::string& ABody)
{
    const std::lock_guard<std::mutex> guard(FImpl->Lock);
    // Replaces a hold or an earlier body for requests arriving from now on.
    FImpl->Pages[APath] = ABody;
}

void TLoopbackConnectProxy::HoldPage(const std::string& APath)
{
    const std::lock_guard<std::mutex> guard(FImpl->Lock);
    FImpl->Pages[APath] = std::nullopt;
}

std::vector<std::string> TLoopbackConnectProxy::Requests() const
{
    const std::lock_guard<std::mutex> guard(FImpl->Lock);
    return FImpl->Requests;
}

}  // namespace qorita::test
