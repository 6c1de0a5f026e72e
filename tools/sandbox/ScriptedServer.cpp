#include "ScriptedServer.h"

#include "common/Exception.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace qorita::sandbox {

namespace {

// ASCII comparison without case; lengths are compared first, so "Host" and "Hosts" differ.
bool SameText(std::string_view ALeft, std::string_view ARight)
{
    return ALeft.size() == ARight.size() &&
           std::equal(ALeft.begin(), ALeft.end(), ARight.begin(), [](char AOne, char AOther) {
               return std::tolower(static_cast<unsigned char>(AOne)) ==
                      std::tolower(static_cast<unsigned char>(AOther));
           });
}

// httplib adds these to the request's headers itself; the client did not send them.
bool AddedByHttplib(const std::string& AName)
{
    return AName == "REMOTE_ADDR" || AName == "REMOTE_PORT" || AName == "LOCAL_ADDR" || AName == "LOCAL_PORT";
}

}  // namespace

// The first header of that name, in any case; an absent header and an empty one both give an empty
// string, which HasHeader tells apart.
std::string TReceivedRequest::Header(std::string_view AName) const
{
    for (const auto& [name, value] : Headers) {
        if (SameText(name, AName)) {
            return value;
        }
    }
    return {};
}

bool TReceivedRequest::HasHeader(std::string_view AName) const { return HeaderCount(AName) > 0; }

// Counting lets a test see a header that was sent twice.
std::size_t TReceivedRequest::HeaderCount(std::string_view AName) const
{
    return static_cast<std::size_t>(std::count_if(Headers.begin(), Headers.end(),
                                                  [&](const auto& AHeader) { return SameText(AHeader.first, AName); }));
}

struct TScriptedServer::TImpl {
    TImpl(std::string AName, TDefaultAnswer ADefault, std::chrono::seconds AKeepAlive)
        : Name(std::move(AName)), Default(std::move(ADefault)), KeepAlive(AKeepAlive)
    {
    }

    std::optional<TScriptedAnswer> Take(const std::string& APath, const std::string& AMethod);
    void Record(const httplib::Request& ARequest, std::string ABody);
    void Handle(const httplib::Request& ARequest, httplib::Response& AResponse,
                const std::optional<TScriptedAnswer>& AScripted);
    void Answer(const httplib::Request& ARequest, httplib::Response& AResponse, const TScriptedAnswer& AAnswer);
    void SetBody(httplib::Response& AResponse, const TScriptedAnswer& AAnswer);
    void Trickle(httplib::Response& AResponse, std::chrono::milliseconds AInterval);
    // Waits until released or until ADelay passed; true when released.
    bool Wait(std::chrono::milliseconds ADelay);
    void WaitUntilReleased();

    const std::string Name;
    const TDefaultAnswer Default;
    const std::chrono::seconds KeepAlive;

    // Non-null exactly while the server runs; Running tests it and a second Start refuses on it.
    std::unique_ptr<httplib::SSLServer> Server;
    std::thread Thread;
    // Set by Start and not cleared by Stop, so Port keeps naming the last bound port.
    int BoundPort = 0;

    mutable std::mutex Mutex;  // guards what follows
    std::condition_variable ReleaseSignal;
    mutable std::condition_variable RequestSignal;
    std::condition_variable ServingSignal;
    // Set by ReleaseStalls and cleared by each Start, so after a Stop every wait returns at once
    // until the next Start.
    bool Released = false;
    bool Serving = false;  // the accept loop has begun
    // Keyed by exact path with no query; answers every method and is never consumed.
    std::map<std::string, TScriptedAnswer> Fixed;
    std::deque<TScriptedAnswer> Queue;
    std::vector<TReceivedRequest> Received;
};

// A queued answer is never skipped: if its method is "POST" and a GET arrives, the GET gets the
// default and the answer stays at the front for the next POST.
std::optional<TScriptedAnswer> TScriptedServer::TImpl::Take(const std::string& APath, const std::string& AMethod)
{
    const std::lock_guard lock(Mutex);
    if (const auto fixed = Fixed.find(APath); fixed != Fixed.end()) {
        return fixed->second;
    }
    if (Queue.empty() || (!Queue.front().Method.empty() && !SameText(Queue.front().Method, AMethod))) {
        return std::nullopt;
    }
    TScriptedAnswer answer = std::move(Queue.front());
    Queue.pop_front();
    return answer;
}

// The body is passed apart from the request because a POST that stalls before its body is recorded
// with none.
void TScriptedServer::TImpl::Record(const httplib::Request& ARequest, std::string ABody)
{
    TReceivedRequest received{ARequest.method, ARequest.target, {}, std::move(ABody), ARequest.remote_port};
    for (const auto& [name, value] : ARequest.headers) {
        if (!AddedByHttplib(name)) {
            received.Headers.emplace_back(name, value);
        }
    }
    {
        const std::lock_guard lock(Mutex);
        Received.push_back(std::move(received));
    }
    // Notified after the lock is released, so waiters wake without blocking on it.
    RequestSignal.notify_all();
}

// Returns true at once when already released, so delays end early rather than never.
bool TScriptedServer::TImpl::Wait(std::chrono::milliseconds ADelay)
{
    std::unique_lock lock(Mutex);
    return ReleaseSignal.wait_for(lock, ADelay, [this] { return Released; });
}

void TScriptedServer::TImpl::WaitUntilReleased()
{
    std::unique_lock lock(Mutex);
    ReleaseSignal.wait(lock, [this] { return Released; });
}

// Recording comes first, so WaitForRequests can see a request whose answer is still delayed or
// stalled.
void TScriptedServer::TImpl::Handle(const httplib::Request& ARequest, httplib::Response& AResponse,
                                    const std::optional<TScriptedAnswer>& AScripted)
{
    Record(ARequest, ARequest.body);
    if (AScripted) {
        Answer(ARequest, AResponse, *AScripted);
    } else if (Default) {
        Default(ARequest, AResponse);
    } else {
        AResponse.status = 404;
        AResponse.set_content("no scripted answer for " + ARequest.path, "text/plain");
    }
}

void TScriptedServer::TImpl::Answer(const httplib::Request& ARequest, httplib::Response& AResponse,
                                    const TScriptedAnswer& AAnswer)
{
    // With DefaultAnswers the default handler builds the response and SetBody is skipped, so the
    // delay, drop and trickle settings apply to the courier's own answer.
    if (AAnswer.DefaultAnswers && Default) {
        Default(ARequest, AResponse);
    }
    if (AAnswer.Delay.count() > 0) {
        // The result is ignored: a release only cuts the delay short and the answer still goes
        // out.
        Wait(AAnswer.Delay);
    }
    if (AAnswer.DropConnection) {
        // Closing the socket under the TLS session: the client sees the connection
        // end without an answer. What the server then tries to write goes nowhere.
        const int socket = ARequest.ssl != nullptr ? SSL_get_fd(ARequest.ssl) : -1;
        if (socket >= 0) {
            ::shutdown(socket, SHUT_RDWR);
        }
        AResponse.status = 500;
        AResponse.set_header("Connection", "close");
        return;
    }
    if (!AAnswer.DefaultAnswers) {
        SetBody(AResponse, AAnswer);
    }
    if (AAnswer.TrickleInterval.count() > 0) {
        Trickle(AResponse, AAnswer.TrickleInterval);
    }
}

// Sends the body one byte per call, waiting AInterval before each: a 100-byte body at 50 ms takes
// about five seconds. It takes whatever body and content type SetBody or the default handler left.
// A release makes the provider fail, which aborts the answer.
void TScriptedServer::TImpl::Trickle(httplib::Response& AResponse, std::chrono::milliseconds AInterval)
{
    auto body = std::make_shared<std::string>(std::move(AResponse.body));
    AResponse.body.clear();
    const std::string type = AResponse.get_header_value("Content-Type");
    AResponse.set_content_provider(body->size(), type.c_str(),
                                   [this, body, AInterval](size_t AOffset, size_t, httplib::DataSink& ASink) {
                                       if (Wait(AInterval)) {
                                           return false;  // released: give up
                                       }
                                       return ASink.write(body->data() + AOffset, 1);
                                   });
}

void TScriptedServer::TImpl::SetBody(httplib::Response& AResponse, const TScriptedAnswer& AAnswer)
{
    using TMode = TScriptedAnswer::TMode;
    AResponse.status = AAnswer.Status;
    for (const auto& [name, value] : AAnswer.Headers) {
        AResponse.set_header(name, value);
    }
    const std::string type = AAnswer.ContentType;
    switch (AAnswer.Mode) {
    case TMode::Complete:
    // A POST with this mode stalls in the POST handler before it gets here; any other method gets
    // the whole body.
    case TMode::StallBeforeBody:
        AResponse.body = AAnswer.Body;
        if (!type.empty()) {
            AResponse.set_header("Content-Type", type);
        }
        break;
    case TMode::CutOff:
    case TMode::StallMidBody: {
        const bool stall = AAnswer.Mode == TMode::StallMidBody;
        // The full length is announced but only the head is sent: a 1000-byte body with SentBytes
        // 200 promises 1000 bytes, sends 200 and closes. substr clamps, so a SentBytes past the
        // end sends the whole body.
        const std::string head = AAnswer.Body.substr(0, AAnswer.SentBytes);
        AResponse.set_content_provider(
            AAnswer.Body.size(), type.c_str(), [this, head, stall](size_t AOffset, size_t, httplib::DataSink& ASink) {
                // The head is written only on the first call; a stalled provider then holds its
                // worker until released.
                if (AOffset == 0 && !head.empty() && !ASink.write(head.data(), head.size())) {
                    return false;
                }
                if (stall) {
                    WaitUntilReleased();
                }
                return false;  // closes the connection mid-body
            });
        break;
    }
    case TMode::Endless: {
        // A 64 KiB filler of 'x'. With EndlessLength the announced length bounds what is sent and
        // each call writes at most the length asked for; without it, chunks go out until a write
        // fails.
        auto filler = std::make_shared<std::string>(64 * 1024, 'x');
        if (AAnswer.EndlessLength > 0) {
            AResponse.set_content_provider(static_cast<size_t>(AAnswer.EndlessLength), type.c_str(),
                                           [filler](size_t, size_t ALength, httplib::DataSink& ASink) {
                                               return ASink.write(filler->data(), std::min(ALength, filler->size()));
                                           });
        } else {
            AResponse.set_chunked_content_provider(type.c_str(), [filler](size_t, httplib::DataSink& ASink) {
                return ASink.write(filler->data(), filler->size());
            });
        }
        break;
    }
    }
}

TScriptedServer::TScriptedServer(std::string AName, TDefaultAnswer ADefault, std::chrono::seconds AKeepAlive)
    : FImpl(std::make_unique<TImpl>(std::move(AName), std::move(ADefault), AKeepAlive))
{
}

TScriptedServer::~TScriptedServer() { Stop(); }

void TScriptedServer::Start(const support::TCertificateFiles& ACertificates, int APort)
{
    TImpl& impl = *FImpl;
    if (impl.Server) {
        throw Exception(impl.Name + " is already running");
    }
    // A client that goes away mid-answer must not kill the process that hosts us.
    std::signal(SIGPIPE, SIG_IGN);
    auto server =
        std::make_unique<httplib::SSLServer>(ACertificates.ServerCertificate.c_str(), ACertificates.ServerKey.c_str());
    if (!server->is_valid()) {
        throw Exception(impl.Name + " cannot use its certificate in " +
                        ACertificates.ServerCertificate.parent_path().string());
    }
    server->set_keep_alive_timeout(static_cast<time_t>(impl.KeepAlive.count()));
    // The answer goes out as a header write and a body write; with Nagle's
    // algorithm the body waits for the client's delayed ACK of the header
    // (40 ms on Linux), which would add that much to every exchange and bury
    // the client's own cost in bench/run.sh. A courier's server does not wait.
    server->set_tcp_nodelay(true);
    // Take runs once per request, before Handle, so a queued answer is consumed even when the
    // request later fails.
    const auto handler = [&impl](const httplib::Request& ARequest, httplib::Response& AResponse) {
        impl.Handle(ARequest, AResponse, impl.Take(ARequest.path, ARequest.method));
    };
    server->Get(".*", handler);
    // POST bodies are read here, so that an answer may leave the body unread.
    server->Post(".*", [&impl](const httplib::Request& ARequest, httplib::Response& AResponse,
                               const httplib::ContentReader& AReader) {
        // A POST takes its answer before reading the body, so a StallBeforeBody answer is recorded
        // with an empty body, held until release and then given 500 with the body never read.
        const std::optional<TScriptedAnswer> scripted = impl.Take(ARequest.path, ARequest.method);
        if (scripted && scripted->Mode == TScriptedAnswer::TMode::StallBeforeBody) {
            impl.Record(ARequest, {});
            impl.WaitUntilReleased();
            AResponse.status = 500;
            return;
        }
        // The body is read in full into a copy, since the request passed in is const.
        httplib::Request withBody = ARequest;
        AReader([&withBody](const char* AData, size_t ALength) {
            withBody.body.append(AData, ALength);
            return true;
        });
        impl.Handle(withBody, AResponse, scripted);
    });
    server->Put(".*", handler);
    server->Delete(".*", handler);
    server->Patch(".*", handler);
    server->Options(".*", handler);

    // Port 0 lets bind_to_any_port choose one and return it, or -1 on failure; a fixed port
    // failing to bind is turned into -1 too, so one test covers both.
    int port = APort;
    if (port == 0) {
        port = server->bind_to_any_port("127.0.0.1");
    } else if (!server->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        throw Exception(impl.Name + " cannot listen on 127.0.0.1 port " + std::to_string(APort));
    }
    {
        // Cleared so that a server started again after a Stop stalls and reports serving anew.
        const std::lock_guard lock(impl.Mutex);
        impl.Released = false;
        impl.Serving = false;
    }
    // The accept loop makes its worker pool once it runs: the pool's making is
    // the signal that serving has begun.
    server->new_task_queue = [&impl, makeQueue = server->new_task_queue] {
        // The captured original factory still builds the pool; only the signal is added.
        httplib::TaskQueue* queue = makeQueue();
        {
            const std::lock_guard lock(impl.Mutex);
            impl.Serving = true;
        }
        impl.ServingSignal.notify_all();
        return queue;
    };
    impl.BoundPort = port;
    httplib::SSLServer* raw = server.get();
    impl.Server = std::move(server);
    // The thread captures the raw pointer while impl.Server owns the object; listen_after_bind
    // returns once stop() is called, which lets Stop join.
    impl.Thread = std::thread([raw] { raw->listen_after_bind(); });
    // The socket already queues connections; waiting for the accept loop matters
    // only because a stop issued before it runs would be lost.
    bool serving = false;
    {
        std::unique_lock lock(impl.Mutex);
        serving = impl.ServingSignal.wait_for(lock, std::chrono::seconds(5), [&] { return impl.Serving; });
    }
    // After five seconds without the signal, or when the listener already ended, Stop releases and
    // joins the thread before the exception is thrown.
    if (!serving || !raw->is_running()) {
        Stop();
        throw Exception(impl.Name + " did not start serving");
    }
}

// Stalls are released before the listener stops, so handlers held in Wait or WaitUntilReleased
// return and the join can finish. A second call returns early because Server is already reset.
void TScriptedServer::Stop()
{
    if (!FImpl->Server) {
        return;
    }
    ReleaseStalls();
    FImpl->Server->stop();
    if (FImpl->Thread.joinable()) {
        FImpl->Thread.join();
    }
    FImpl->Server.reset();
}

bool TScriptedServer::Running() const { return FImpl->Server != nullptr; }

int TScriptedServer::Port() const { return FImpl->BoundPort; }

std::string TScriptedServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(FImpl->BoundPort); }

// Replaces any fixed answer for the same path.
void TScriptedServer::Serve(const std::string& APath, TScriptedAnswer AAnswer)
{
    const std::lock_guard lock(FImpl->Mutex);
    FImpl->Fixed[APath] = std::move(AAnswer);
}

void TScriptedServer::QueueAnswer(TScriptedAnswer AAnswer)
{
    const std::lock_guard lock(FImpl->Mutex);
    FImpl->Queue.push_back(std::move(AAnswer));
}

std::size_t TScriptedServer::PendingAnswers() const
{
    const std::lock_guard lock(FImpl->Mutex);
    return FImpl->Queue.size();
}

void TScriptedServer::ClearAnswers()
{
    const std::lock_guard lock(FImpl->Mutex);
    FImpl->Queue.clear();
}

std::vector<TReceivedRequest> TScriptedServer::Requests() const
{
    const std::lock_guard lock(FImpl->Mutex);
    // A copy, taken under the lock, so the caller reads it while requests keep arriving.
    return FImpl->Received;
}

void TScriptedServer::ClearRequests()
{
    const std::lock_guard lock(FImpl->Mutex);
    FImpl->Received.clear();
}

bool TScriptedServer::WaitForRequests(std::size_t ACount, std::chrono::milliseconds ATimeout) const
{
    std::unique_lock lock(FImpl->Mutex);
    // The predicate is checked before waiting, so enough requests received since the last
    // ClearRequests give true at once.
    return FImpl->RequestSignal.wait_for(lock, ATimeout, [&] { return FImpl->Received.size() >= ACount; });
}

// Stays in effect until the next Start; every stalled or delayed answer, and every answer stalled
// later, proceeds.
void TScriptedServer::ReleaseStalls()
{
    {
        const std::lock_guard lock(FImpl->Mutex);
        FImpl->Released = true;
    }
    FImpl->ReleaseSignal.notify_all();
}

}  // namespace qorita::sandbox
