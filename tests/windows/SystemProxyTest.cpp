// The proxy of Windows' Internet Options, as Windows stores it for the user
// (the DefaultConnectionSettings value of the registry, which WinHTTP reads),
// used for the requests to the sandbox courier: through a proxy on loopback
// that records the tunnels asked of it, or directly when the bypass list names
// the host; a proxy named by the environment wins. The settings are written in
// the test run's own Wine prefix and put back as they were.
#include "LoopbackConnectProxy.h"
#include "common/SystemProxy.h"
#include "labelservice/http/HttpClient.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace qorita {
namespace {

const wchar_t ConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t SettingsValue[] = L"DefaultConnectionSettings";

// The value's layout: version, change counter, flags (1 direct, 2 proxy),
// then the proxy list, the bypass list and the configuration script's
// address, each as a length and its bytes.
std::vector<BYTE> ConnectionSettings(const std::string& AProxyList, const std::string& ABypassList)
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
    add(AProxyList.empty() ? 1 : 3);
    addText(AProxyList);
    addText(ABypassList);
    addText("");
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
            RegSetValueExW(FKey, SettingsValue, 0, REG_BINARY, FPrevious->data(), static_cast<DWORD>(FPrevious->size()));
        else RegDeleteValueW(FKey, SettingsValue);
        RegCloseKey(FKey);
    }
    TUserProxySettings(const TUserProxySettings&) = delete;
    TUserProxySettings& operator=(const TUserProxySettings&) = delete;

    void Set(const std::string& AProxyList, const std::string& ABypassList)
    {
        const std::vector<BYTE> value = ConnectionSettings(AProxyList, ABypassList);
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
    const std::optional<TSystemProxy> settings = SystemProxy();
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
    EXPECT_FALSE(SystemProxy());
    FetchDescription();
}

}  // namespace
}  // namespace qorita
