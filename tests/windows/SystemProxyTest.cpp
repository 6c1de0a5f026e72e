// The proxy of Windows' Internet Options, as Windows stores it for the user
// (the DefaultConnectionSettings value of the registry, which WinHTTP reads),
// used for the requests to the sandbox courier: through a proxy on loopback
// that records the tunnels asked of it, or directly when the bypass list names
// the host; a proxy named by the environment wins. A configuration script,
// served by that proxy, chooses per host, and one that cannot be followed
// gives way to the proxy set by hand or a direct connection. The settings are
// written in the test run's own Wine prefix and put back as they were.
#include "LoopbackConnectProxy.h"
#include "common/Exception.h"
#include "common/SystemProxy.h"
#include "labelservice/http/HttpClient.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace qorita {
namespace {

const wchar_t ConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t SettingsValue[] = L"DefaultConnectionSettings";

// The value's layout: version, change counter, flags (1 direct, 2 proxy,
// 4 configuration script), then the proxy list, the bypass list and the
// configuration script's address, each as a length and its bytes.
std::vector<BYTE> ConnectionSettings(const std::string& AProxyList, const std::string& ABypassList,
                                     const std::string& AScriptUrl)
{
    std::vector<BYTE> value;
    const auto add = [&](std::uint32_t ANumber) {
        for (int shift = 0; shift < 32; shift += 8) value.push_back(static_cast<BYTE>(ANumber >> shift));
    };
    const auto addText = [&](const std::string& AText) {
        add(static_cast<std::uint32_t>(AText.size()));
        value.insert(value.end(), AText.begin(), AText.end());
    };
    add(0x46);
    add(1);
    add(1u | (AProxyList.empty() ? 0u : 2u) | (AScriptUrl.empty() ? 0u : 4u));
    addText(AProxyList);
    addText(ABypassList);
    addText(AScriptUrl);
    value.resize(value.size() + 32, 0);
    return value;
}

// Sets the user's proxy settings and restores the previous ones.
class TUserProxySettings {
public:
    TUserProxySettings()
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, ConnectionsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &FKey,
                            nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open the Internet settings");
        DWORD size = 0;
        if (RegQueryValueExW(FKey, SettingsValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            FPrevious.emplace(size);
            RegQueryValueExW(FKey, SettingsValue, nullptr, nullptr, FPrevious->data(), &size);
        }
    }
    ~TUserProxySettings()
    {
        if (FPrevious)
            RegSetValueExW(FKey, SettingsValue, 0, REG_BINARY, FPrevious->data(),
                           static_cast<DWORD>(FPrevious->size()));
        else RegDeleteValueW(FKey, SettingsValue);
        RegCloseKey(FKey);
    }
    TUserProxySettings(const TUserProxySettings&) = delete;
    TUserProxySettings& operator=(const TUserProxySettings&) = delete;

    void Set(const std::string& AProxyList, const std::string& ABypassList, const std::string& AScriptUrl = "")
    {
        const std::vector<BYTE> value = ConnectionSettings(AProxyList, ABypassList, AScriptUrl);
        ASSERT_EQ(RegSetValueExW(FKey, SettingsValue, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size())),
                  ERROR_SUCCESS);
    }

private:
    HKEY FKey = nullptr;
    std::optional<std::vector<BYTE>> FPrevious;
};

// Sets (or, with an empty value, removes) an environment variable for this
// process and restores it.
class TEnvironmentValue {
public:
    TEnvironmentValue(const wchar_t* AName, const std::wstring& AValue) : FName(AName)
    {
        if (const wchar_t* previous = _wgetenv(AName)) FPrevious = previous;
        _wputenv_s(AName, AValue.c_str());
    }
    ~TEnvironmentValue() { _wputenv_s(FName, FPrevious ? FPrevious->c_str() : L""); }
    TEnvironmentValue(const TEnvironmentValue&) = delete;
    TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

private:
    const wchar_t* FName;
    std::optional<std::wstring> FPrevious;
};

// A configuration script's address that no earlier request of this process
// has used: WinHTTP keeps a script (or its failure) for a while by address.
std::string ScriptPath()
{
    static int count = 0;
    return "/proxy-" + std::to_string(++count) + ".pac";
}

// A script that sends the sandbox's host through the proxy on AProxyPort and
// every other host directly.
std::string ScriptThrough(unsigned short AProxyPort)
{
    return "function FindProxyForURL(url, host) {\n"
           "    if (shExpMatch(host, \"localhost\")) return \"PROXY 127.0.0.1:" +
           std::to_string(AProxyPort) +
           "; DIRECT\";\n"
           "    return \"DIRECT\";\n"
           "}\n";
}

// A loopback port that nothing listens on.
unsigned short ClosedPort()
{
    const test::TLoopbackConnectProxy gone;
    return gone.Port();
}

// The request lines but the script's download.
std::vector<std::string> Without(std::vector<std::string> ALines, const std::string& ALine)
{
    ALines.erase(std::remove(ALines.begin(), ALines.end(), ALine), ALines.end());
    return ALines;
}

class TSystemProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* port = std::getenv("QORITA_TEST_SANDBOX_PORT");
        const char* ca = std::getenv("QORITA_TEST_SANDBOX_CA");
        if (port == nullptr || ca == nullptr) GTEST_SKIP() << "no sandbox courier (scripts/test.sh starts one)";
        FPort = port;
        FDescription = "https://localhost:" + FPort + "/zanwebservice.asmx?WSDL";
        FCaFile = ca;
    }

    // The description fetched by a new client, as the program does.
    void FetchDescription()
    {
        http::THttpClient client(FCaFile);
        const http::THttpResponse answer = client.Get(FDescription, {});
        EXPECT_EQ(answer.StatusCode, 200);
        EXPECT_NE(answer.Body.find("ZanWebService"), std::string::npos);
    }

    // No proxy from the test run's own environment.
    const TEnvironmentValue FNoHttpsProxy{L"https_proxy", L""};
    const TEnvironmentValue FNoHttpProxy{L"http_proxy", L""};
    const TEnvironmentValue FNoAllProxy{L"all_proxy", L""};
    TUserProxySettings FSettings;
    std::string FPort;
    std::string FDescription;
    std::string FCaFile;
};

TEST_F(TSystemProxyTest, TheUsersProxyForHttpsCarriesTheRequest)
{
    const test::TLoopbackConnectProxy proxy;
    const std::string proxyList = "http=127.0.0.1:1;https=127.0.0.1:" + std::to_string(proxy.Port());
    FSettings.Set(proxyList, "*.example.com;intranet");
    const std::optional<TSystemProxy> settings = SystemProxy(FDescription, std::chrono::seconds(10));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->ProxyList, proxyList);
    EXPECT_EQ(settings->BypassList, "*.example.com;intranet");

    FetchDescription();
    EXPECT_EQ(proxy.Requests(), std::vector<std::string>{"CONNECT localhost:" + FPort + " HTTP/1.1"});
}

TEST_F(TSystemProxyTest, AHostOnTheBypassListIsReachedDirectly)
{
    const test::TLoopbackConnectProxy proxy;
    for (const char* bypass : {"<local>", "*.example.com;LOCALHOST", "local*"}) {
        FSettings.Set("127.0.0.1:" + std::to_string(proxy.Port()), bypass);
        FetchDescription();
        EXPECT_TRUE(proxy.Requests().empty()) << bypass;
    }
}

// A proxy the environment names for the request's scheme wins; http_proxy is
// not for https, as libcurl reads it.
TEST_F(TSystemProxyTest, TheEnvironmentsProxyForTheSchemeWins)
{
    const test::TLoopbackConnectProxy system;
    const test::TLoopbackConnectProxy environment;
    FSettings.Set("127.0.0.1:" + std::to_string(system.Port()), "");
    const std::wstring environmentProxy = L"http://127.0.0.1:" + std::to_wstring(environment.Port());
    const std::vector<std::string> oneTunnel{"CONNECT localhost:" + FPort + " HTTP/1.1"};
    {
        const TEnvironmentValue forHttp(L"http_proxy", environmentProxy);
        FetchDescription();
        EXPECT_EQ(system.Requests(), oneTunnel);
        EXPECT_TRUE(environment.Requests().empty());
    }
    const TEnvironmentValue forHttps(L"https_proxy", environmentProxy);
    FetchDescription();
    EXPECT_EQ(system.Requests(), oneTunnel);
    EXPECT_EQ(environment.Requests(), oneTunnel);
}

TEST_F(TSystemProxyTest, NoProxySetMeansADirectConnection)
{
    FSettings.Set("", "");
    EXPECT_FALSE(SystemProxy(FDescription, std::chrono::seconds(10)));
    FetchDescription();
}

// The script decides over the proxy set by hand, for each host: the sandbox's
// through the proxy that serves the script, that proxy itself directly.
TEST_F(TSystemProxyTest, TheConfigurationScriptChoosesTheProxyForEachHost)
{
    test::TLoopbackConnectProxy proxy;
    const test::TLoopbackConnectProxy byHand;
    const std::string path = ScriptPath();
    const std::string origin = "http://127.0.0.1:" + std::to_string(proxy.Port());
    proxy.ServePage(path, ScriptThrough(proxy.Port()));
    proxy.ServePage("/page", "direct");
    FSettings.Set("127.0.0.1:" + std::to_string(byHand.Port()), "", origin + path);

    FetchDescription();
    http::THttpClient client(FCaFile);
    const http::THttpResponse page = client.Get(origin + "/page", {});
    EXPECT_EQ(page.StatusCode, 200);
    EXPECT_EQ(page.Body, "direct");
    // Through a proxy the request line would carry the whole address.
    const std::string download = "GET " + path + " HTTP/1.1";
    ASSERT_FALSE(proxy.Requests().empty());
    EXPECT_EQ(proxy.Requests().front(), download);
    EXPECT_EQ(Without(proxy.Requests(), download),
              (std::vector<std::string>{"CONNECT localhost:" + FPort + " HTTP/1.1", "GET /page HTTP/1.1"}));
    EXPECT_TRUE(byHand.Requests().empty());
}

// A script that cannot be fetched or run gives way at once to the proxy set
// by hand, or else to a direct connection; a request that then fails says so.
TEST_F(TSystemProxyTest, AScriptThatCannotBeFollowedGivesWayToTheProxySetByHand)
{
    struct TCase {
        const char* What;
        std::optional<std::string> Script;  // none: not served
        bool Reachable;
        const char* Reason;  // null: whatever WinHTTP says (Wine's code for a broken script is a stray one)
    };
    const TCase cases[] = {
        {"unreachable", std::nullopt, false, "the script could not be downloaded"},
        {"missing", std::nullopt, true, "the script could not be downloaded"},
        {"broken", "function FindProxyForURL(url, host) { return \"PROXY", true, nullptr},
    };
    const std::string closed = std::to_string(ClosedPort());
    for (const TCase& c : cases) {
        for (const bool withProxyByHand : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (withProxyByHand ? ", proxy set by hand" : ", no proxy set by hand"));
            test::TLoopbackConnectProxy server;
            const test::TLoopbackConnectProxy byHand;
            const std::string path = ScriptPath();
            if (c.Script) server.ServePage(path, *c.Script);
            const std::string scriptUrl =
                "http://127.0.0.1:" + (c.Reachable ? std::to_string(server.Port()) : closed) + path;
            const std::string byHandProxy = "127.0.0.1:" + std::to_string(byHand.Port());
            FSettings.Set(withProxyByHand ? byHandProxy : "", "", scriptUrl);

            const auto started = std::chrono::steady_clock::now();
            FetchDescription();
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
            const std::vector<std::string> tunnel{"CONNECT localhost:" + FPort + " HTTP/1.1"};
            EXPECT_EQ(byHand.Requests(), withProxyByHand ? tunnel : std::vector<std::string>());

            http::THttpClient client(FCaFile);
            try {
                client.Get("https://localhost:" + closed + "/", {});
                ADD_FAILURE() << "a request to a closed port went through";
            } catch (const Exception& error) {
                const std::string message = error.Message();
                const std::string script = "\r\nProxy configuration script " + scriptUrl + " not followed: ";
                const std::string fallback = "; in its place " + (withProxyByHand ? "the proxy http://" + byHandProxy
                                                                                  : std::string("a direct connection"));
                const std::size_t note = message.find(script);
                ASSERT_NE(note, std::string::npos) << message;
                EXPECT_TRUE(message.ends_with(fallback)) << message;
                if (c.Reason != nullptr) {
                    EXPECT_EQ(message.substr(note + script.size()), c.Reason + fallback) << message;
                }
            }
        }
    }
}

// A script server that never answers holds the request no longer than the
// connect bound or what is left of the run, and only once for the client's
// requests to the same host.
TEST_F(TSystemProxyTest, AScriptServerThatNeverAnswersIsGivenUpAtTheBounds)
{
    for (const bool runBound : {false, true}) {
        SCOPED_TRACE(runBound ? "run bound" : "connect bound");
        test::TLoopbackConnectProxy server;
        const std::string path = ScriptPath();
        server.HoldPage(path);
        const std::string scriptUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + path;
        FSettings.Set("", "", scriptUrl);
        // The run's bound is what is left of it when the script is asked.
        const std::string script = "\r\nProxy configuration script " + scriptUrl + " not followed: no answer within ";
        const std::string fallback = "; in its place a direct connection";
        const auto noted = [&](const std::string& AMessage) {
            const std::size_t note = AMessage.find(script);
            return note != std::string::npos && AMessage.ends_with(fallback) &&
                   (runBound || AMessage.substr(note + script.size()) == "2 s" + fallback);
        };

        const auto started = std::chrono::steady_clock::now();
        http::THttpLimits limits;
        if (runBound) {
            limits.RunDeadline = started + std::chrono::seconds(2);
            limits.RunTimeout = std::chrono::seconds(2);
        } else {
            limits.ConnectTimeout = std::chrono::seconds(2);
        }
        http::THttpClient client(FCaFile, limits);
        if (runBound) {
            // The run's time is spent: nothing is sent.
            try {
                client.Get(FDescription, {});
                ADD_FAILURE() << "a request went out past the run's bound";
            } catch (const Exception& error) {
                EXPECT_TRUE(error.Message().starts_with("Run not completed within")) << error.Message();
                EXPECT_TRUE(noted(error.Message())) << error.Message();
            }
        } else {
            EXPECT_EQ(client.Get(FDescription, {}).StatusCode, 200);
        }
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_GE(waited, std::chrono::seconds(2));
        EXPECT_LT(waited, std::chrono::seconds(4));
        if (runBound) continue;
        const auto again = std::chrono::steady_clock::now();
        try {
            client.Get("https://localhost:" + std::to_string(ClosedPort()) + "/", {});
            ADD_FAILURE() << "a request to a closed port went through";
        } catch (const Exception& error) {
            EXPECT_TRUE(noted(error.Message())) << error.Message();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(1));
        EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET " + path + " HTTP/1.1"});
    }
}

// The environment's proxy is the one set for this program: the script is not
// even fetched.
TEST_F(TSystemProxyTest, TheEnvironmentsProxyWinsOverTheScript)
{
    test::TLoopbackConnectProxy server;
    const test::TLoopbackConnectProxy environment;
    const std::string path = ScriptPath();
    server.ServePage(path, ScriptThrough(server.Port()));
    FSettings.Set("", "", "http://127.0.0.1:" + std::to_string(server.Port()) + path);
    const TEnvironmentValue forHttps(L"https_proxy", L"http://127.0.0.1:" + std::to_wstring(environment.Port()));
    FetchDescription();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(environment.Requests(), std::vector<std::string>{"CONNECT localhost:" + FPort + " HTTP/1.1"});
}

}  // namespace
}  // namespace qorita
