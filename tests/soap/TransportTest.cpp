// The transport under hostile conditions: certificate and host-name checks,
// refused and silent ports, stalls in both directions, cut-off, dropped and
// oversized answers. Every case must end promptly with a clear error.

#include "SoapFixture.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qorita::soaptest {
namespace {

using sandbox::TScriptedAnswer;
using namespace std::chrono_literals;

// A loopback port whose listen queue is full: connection attempts get no
// answer at all, like a host that is unreachable.
class TSilentPort {
public:
    TSilentPort()
    {
        FListener = Socket();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FListener, 0) != 0 ||
            getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("silent port");
        FPort = ntohs(address.sin_port);
        for (int& filler : FFillers) {
            filler = Socket();
            (void)connect(filler, reinterpret_cast<sockaddr*>(&address), length);  // non-blocking
        }
    }
    ~TSilentPort()
    {
        for (int filler : FFillers) close(filler);
        close(FListener);
    }
    int Port() const { return FPort; }

private:
    static int Socket()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) throw std::runtime_error("socket");
        return fd;
    }
    int FListener = -1;
    int FFillers[3] = {-1, -1, -1};
    int FPort = 0;
};

// A port on which nothing listens.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

http::THttpLimits ShortLimits()
{
    http::THttpLimits limits;
    limits.ConnectTimeout = 1000ms;
    limits.StallTimeout = 2s;
    return limits;
}

TEST_F(TSoapTest, ServerCertificateIsVerifiedAgainstSystemStorePlusCaFile)
{
    ServeWsdl();
    EnqueueAnswer(ResultEnvelope("AddParcel", "<Esito>0</Esito>"));
    EXPECT_EQ(Markup(Proxy()->AddParcel("<Info/>")), "<Esito>0</Esito>");

    // Without the extra authority the system store alone does not know ours.
    const std::string unknown = ErrorOf([&] { Client({WsdlUrl(), ""})->AddParcel("<Info/>"); });
    EXPECT_TRUE(
        Contains(unknown, "Unable to load WSDL File/Location: " + WsdlUrl() + ".  Error [SSL certificate problem"))
        << unknown;
    // A server whose certificate comes from an authority we were not told about.
    sandbox::TScriptedServer stranger("A stranger");
    stranger.Start(UntrustedCertificates());
    const std::string untrusted = ErrorOf([&] {
        Client({stranger.BaseUrl() + WsdlPath, TrustedCertificates().CaCertificate.string()})->AddParcel("<Info/>");
    });
    EXPECT_TRUE(Contains(untrusted, "SSL certificate problem: unable to get local issuer certificate")) << untrusted;
    EXPECT_TRUE(stranger.Requests().empty());
    // A trusted certificate issued for another host name.
    sandbox::TScriptedServer impostor("An impostor");
    impostor.Start(OtherHostCertificates());
    const std::string otherHost = ErrorOf([&] {
        Client({impostor.BaseUrl() + WsdlPath, OtherHostCertificates().CaCertificate.string()})->AddParcel("<Info/>");
    });
    EXPECT_TRUE(Contains(otherHost, "does not match target host name '127.0.0.1'") ||
                Contains(otherHost, "no alternative certificate subject name matches"))
        << otherHost;
    EXPECT_TRUE(impostor.Requests().empty());
}

TEST_F(TSoapTest, UnreadableCaFileIsReported)
{
    const std::string missing = (ScratchFolder() / "no-such-ca.pem").string();
    const std::string error = ErrorOf([&] { Client({WsdlUrl(), missing})->AddParcel("<Info/>"); });
    EXPECT_TRUE(error.starts_with("Cannot read the CA file '" + missing + "': ")) << error;
    EXPECT_TRUE(Server().Requests().empty());
}

TEST_F(TSoapTest, RefusedAndSilentPortsEndTheCall)
{
    const std::string refusedUrl = "https://127.0.0.1:" + std::to_string(ClosedPort()) + WsdlPath;
    const std::string refused = ErrorOf([&] { Client({refusedUrl, ""})->AddParcel("x"); });
    EXPECT_TRUE(Contains(refused, "Unable to load WSDL File/Location: " + refusedUrl + ".  Error [Failed to connect"))
        << refused;

    TSilentPort silent;
    const std::string silentUrl = "https://127.0.0.1:" + std::to_string(silent.Port()) + WsdlPath;
    const auto start = std::chrono::steady_clock::now();
    const std::string timedOut = ErrorOf([&] { Client({silentUrl, ""}, ShortLimits())->AddParcel("x"); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(Contains(timedOut, "Timeout was reached")) << timedOut;
}

TEST_F(TSoapTest, StalledAnswerAndStalledRequestAreAborted)
{
    ServeWsdl();
    const std::string answer = ResultEnvelope("AddParcel", "<Esito>0</Esito>");
    TScriptedAnswer stallMidBody;
    stallMidBody.Body = answer;
    stallMidBody.Mode = TScriptedAnswer::TMode::StallMidBody;
    stallMidBody.SentBytes = answer.size() / 2;
    Server().QueueAnswer(stallMidBody);
    TScriptedAnswer neverReads;
    neverReads.Mode = TScriptedAnswer::TMode::StallBeforeBody;
    Server().QueueAnswer(neverReads);
    TScriptedAnswer noAnswer;
    noAnswer.Delay = 60min;  // the server thinks for ever
    noAnswer.Body = answer;
    Server().QueueAnswer(noAnswer);

    const struct {
        const char* Name;
        std::string Request;
    } cases[] = {
        {"answer stops mid-body", "<Info/>"},
        // Large enough to fill the socket buffers, so that sending stalls.
        {"request body never read", "<Info>" + std::string(32 * 1024 * 1024, 'x') + "</Info>"},
        {"answer never starts", "<Info/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto start = std::chrono::steady_clock::now();
        const std::string error = ErrorOf([&] { Proxy(ShortLimits())->AddParcel(c.Request); });
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(Contains(error, "Operation too slow")) << error;
        EXPECT_GE(elapsed, 2s);
        EXPECT_LT(elapsed, 15s);
    }
}

// A trickle never stalls: only the overall limit of a request ends it, and
// the message says which limit that was.
TEST_F(TSoapTest, ATricklingAnswerIsGivenUpAtTheOverallLimit)
{
    ServeWsdl();
    TScriptedAnswer trickle;
    trickle.Body = ResultEnvelope("AddParcel", "<Esito>0</Esito>");
    trickle.TrickleInterval = 200ms;
    Server().QueueAnswer(trickle);
    http::THttpLimits limits = ShortLimits();
    limits.TotalTimeout = 3s;
    const auto start = std::chrono::steady_clock::now();
    const std::string error = ErrorOf([&] { Proxy(limits)->AddParcel("<Info/>"); });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error.rfind("Request not completed within the overall time limit of 3 s (QORITA_ServiceTimeout): "
                          "Operation timed out after ",
                          0),
              0u)
        << error;
    EXPECT_GE(elapsed, 3s);
    EXPECT_LT(elapsed, 6s);
}

TEST_F(TSoapTest, CutOffAndDroppedAnswersAreNotRetried)
{
    ServeWsdl();
    const std::string answer = ResultEnvelope("AddParcel", "<Esito>0</Esito>");
    TScriptedAnswer cut;
    cut.Body = answer;
    cut.Mode = TScriptedAnswer::TMode::CutOff;
    cut.SentBytes = 40;
    Server().QueueAnswer(cut);
    TScriptedAnswer drop;
    drop.DropConnection = true;
    Server().QueueAnswer(drop);
    // Extra answers that a retry would consume and turn into success.
    EnqueueAnswer(answer);
    EnqueueAnswer(answer);

    const std::string cutError = ErrorOf([&] { Proxy()->AddParcel("<Info/>"); });
    EXPECT_TRUE(
        Contains(cutError, "transfer closed with " + std::to_string(answer.size() - 40) + " bytes remaining to read"))
        << cutError;
    // The POST travels on the connection the description came through; when
    // the server drops it without a word, the request must not be sent again.
    const std::string dropError = ErrorOf([&] { Proxy()->AddParcel("<Info/>"); });
    EXPECT_FALSE(dropError.empty());

    std::size_t posts = 0;
    for (const auto& request : Server().Requests()) posts += request.Method == "POST" ? 1 : 0;
    EXPECT_EQ(posts, 2u) << dropError;
}

TEST_F(TSoapTest, OversizedAnswersAreRefused)
{
    ServeWsdl();
    TScriptedAnswer declared;  // announces 600 MB up front
    declared.Mode = TScriptedAnswer::TMode::Endless;
    declared.EndlessLength = 600ull * 1024 * 1024;
    Server().QueueAnswer(declared);
    TScriptedAnswer chunked;  // no length: refused while it streams in
    chunked.Mode = TScriptedAnswer::TMode::Endless;
    Server().QueueAnswer(chunked);

    EXPECT_EQ(ErrorOf([&] { Proxy()->AddParcel("<Info/>"); }),
              "Answer refused: larger than the limit of 134217728 bytes");
    http::THttpLimits small;
    small.MaxBodyBytes = 1024 * 1024;
    EXPECT_EQ(ErrorOf([&] { Proxy(small)->AddParcel("<Info/>"); }),
              "Answer refused: larger than the limit of 1048576 bytes");
}

// A run's client gives up after 60 s without progress; the same bound,
// lowered, ends a stalled answer in libcurl's words, which name it.
TEST_F(TSoapTest, ARunsStallBoundIsSixtySecondsAndReachesTheTransfer)
{
    const http::THttpLimits run = labelservice::ServiceLimits(Settings());
    EXPECT_EQ(run.StallTimeout, 60s);
    EXPECT_EQ(run.ConnectTimeout, 60s);
    EXPECT_EQ(run.TotalTimeout, Settings().Timeout);

    ServeWsdl();
    TScriptedAnswer stall;
    stall.Body = ResultEnvelope("AddParcel", "<Esito>0</Esito>");
    stall.Mode = TScriptedAnswer::TMode::StallMidBody;
    stall.SentBytes = 10;
    Server().QueueAnswer(stall);
    http::THttpLimits lowered = run;
    lowered.StallTimeout = 3s;
    const auto start = std::chrono::steady_clock::now();
    const std::string error = ErrorOf([&] { Proxy(lowered)->AddParcel("<Info/>"); });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(Contains(error, "Operation too slow. Less than 1 bytes/sec transferred the last 3 seconds")) << error;
    EXPECT_GE(elapsed, 3s);
    EXPECT_LT(elapsed, 10s);
}

}  // namespace
}  // namespace qorita::soaptest
