#include "common/SystemProxy.h"

#include "common/Exception.h"
#include "common/WindowsText.h"

#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace qorita {
namespace {

// The strings WinHTTP hands over belong to the caller, who frees them with
// GlobalFree.
class TGlobalText {
public:
    explicit TGlobalText(wchar_t* AText) : FText(AText) {}
    ~TGlobalText()
    {
        if (FText != nullptr) GlobalFree(FText);
    }
    TGlobalText(const TGlobalText&) = delete;
    TGlobalText& operator=(const TGlobalText&) = delete;
    bool Empty() const { return FText == nullptr || *FText == L'\0'; }
    const wchar_t* Get() const { return FText; }
    std::string Utf8() const { return FText != nullptr ? windows::Utf8(FText) : std::string(); }

private:
    wchar_t* FText;
};

struct TInternetClose {
    void operator()(HINTERNET AHandle) const noexcept { WinHttpCloseHandle(AHandle); }
};
using TInternetHandle = std::unique_ptr<void, TInternetClose>;

// A configuration script is a small file, usually on the local network: a
// server that takes longer than this is not going to answer, and the request
// it is for still has its own bounds to run within.
constexpr std::chrono::milliseconds LongestScript{10000};

std::string ScriptErrorText(DWORD ACode)
{
    switch (ACode) {
    case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT: return "the script could not be downloaded";
    case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT: return "the script failed to run";
    case ERROR_WINHTTP_LOGIN_FAILURE: return "the script's server refused the login";
    case ERROR_WINHTTP_TIMEOUT: return "the script's server did not answer in time";
    case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR: return "it gave no proxy for the address";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "its address or the request's is not valid";
    default: return Format("WinHTTP error %lu", static_cast<unsigned long>(ACode));
    }
}

std::string DurationText(std::chrono::milliseconds ADuration)
{
    const auto milliseconds = static_cast<long long>(ADuration.count());
    if (milliseconds % 1000 == 0) return Format("%lld s", milliseconds / 1000);
    return Format("%lld ms", milliseconds);
}

// WinHTTP's answer for AUrl from the configuration script at AScriptUrl: the
// proxy, or none for "DIRECT"; nothing, with AFailure set to the reason, when
// the script cannot be fetched or run. The script is fetched directly, on a
// session of its own so that its time limits are ours.
std::optional<TSystemProxy> AskScript(const std::wstring& AScriptUrl, const std::wstring& AUrl,
                                      std::chrono::milliseconds ABound, std::string& AFailure)
{
    const TInternetHandle session(
        WinHttpOpen(L"qorita", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    const int bound = static_cast<int>(ABound.count());
    if (!session || !WinHttpSetTimeouts(session.get(), bound, bound, bound, bound)) {
        AFailure = windows::ErrorText(GetLastError());
        return std::nullopt;
    }
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = AScriptUrl.c_str();
    // A script on an intranet server may ask for the user's Windows login.
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO answer{};
    if (!WinHttpGetProxyForUrl(session.get(), AUrl.c_str(), &options, &answer)) {
        AFailure = ScriptErrorText(GetLastError());
        return std::nullopt;
    }
    const TGlobalText proxy(answer.lpszProxy);
    const TGlobalText bypass(answer.lpszProxyBypass);
    // "DIRECT" comes back as no proxy: an empty list, which is a direct
    // connection, and not a reason to look further.
    if (answer.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return TSystemProxy{};
    return TSystemProxy{proxy.Utf8(), bypass.Utf8()};
}

// What a thread asking the script hands back.
struct TScriptCall {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::optional<TSystemProxy> Proxy;
    std::string Failure;
};

// AskScript within ABound whatever the server does: WinHTTP's time limits
// apply to each step (resolving, connecting, each read), so a server that
// trickles its script, or a WinHTTP that ignores them, could hold the call
// much longer. Past the bound the thread is left to finish on its own.
std::optional<TSystemProxy> ProxyFromScript(const wchar_t* AScriptUrl, const std::string& AUrl,
                                            std::chrono::milliseconds ABound, std::string& AFailure)
{
    const std::chrono::milliseconds bound = std::min(ABound, LongestScript);
    // WinHTTP would read a time limit of 0 as none at all.
    std::string reason = "no time left for it";
    if (bound > std::chrono::milliseconds(0)) {
        try {
            const auto call = std::make_shared<TScriptCall>();
            std::thread([call, scriptUrl = std::wstring(AScriptUrl), url = windows::Wide(AUrl), bound] {
                std::string failure;
                std::optional<TSystemProxy> proxy = AskScript(scriptUrl, url, bound, failure);
                const std::lock_guard<std::mutex> guard(call->Lock);
                call->Proxy = std::move(proxy);
                call->Failure = std::move(failure);
                call->Finished = true;
                call->Done.notify_one();
            }).detach();
            std::unique_lock<std::mutex> lock(call->Lock);
            const bool finished = call->Done.wait_for(lock, bound, [&] { return call->Finished; });
            if (finished && call->Proxy) return std::move(call->Proxy);
            reason = finished ? call->Failure : "no answer within " + DurationText(bound);
        } catch (const std::system_error& error) {
            // No thread to ask in.
            reason = error.what();
        }
    }
    AFailure =
        Format("Proxy configuration script %s not followed: %s", windows::Utf8(AScriptUrl).c_str(), reason.c_str());
    return std::nullopt;
}

}  // namespace

std::optional<TSystemProxy> SystemProxy(const std::string& AUrl, std::chrono::milliseconds AScriptBound)
{
    // Why the script named by the settings was not followed: the proxy that
    // takes its place carries it.
    std::string scriptFailure;
    // The user's Internet Options first: what the browser and most programs
    // on the workstation use. A configuration script, when named, decides;
    // the proxy set by hand is its fallback, as in the browser.
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (WinHttpGetIEProxyConfigForCurrentUser(&user)) {
        const TGlobalText autoConfigUrl(user.lpszAutoConfigUrl);
        const TGlobalText proxy(user.lpszProxy);
        const TGlobalText bypass(user.lpszProxyBypass);
        // fAutoDetect (WPAD) is left alone: it is on by default, so following
        // it would put a discovery on the network, which can stall for
        // seconds where there is none, in front of every run on every
        // workstation.
        if (!autoConfigUrl.Empty()) {
            std::optional<TSystemProxy> fromScript =
                ProxyFromScript(autoConfigUrl.Get(), AUrl, AScriptBound, scriptFailure);
            if (fromScript) return fromScript;
        }
        std::string proxyList = proxy.Utf8();
        if (!proxyList.empty()) return TSystemProxy{std::move(proxyList), bypass.Utf8(), scriptFailure};
    }
    // Then the machine's WinHTTP setting ("netsh winhttp set proxy"), which
    // services and accounts without a profile have.
    WINHTTP_PROXY_INFO machine{};
    if (WinHttpGetDefaultProxyConfiguration(&machine)) {
        const TGlobalText proxy(machine.lpszProxy);
        const TGlobalText bypass(machine.lpszProxyBypass);
        std::string proxyList = proxy.Utf8();
        if (machine.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !proxyList.empty())
            return TSystemProxy{std::move(proxyList), bypass.Utf8(), scriptFailure};
    }
    // Direct; after a script that failed, with the reason.
    if (!scriptFailure.empty()) return TSystemProxy{{}, {}, scriptFailure};
    return std::nullopt;
}

}  // namespace qorita
