#include "common/SystemProxy.h"

#include "common/WindowsText.h"

#include <windows.h>

#include <winhttp.h>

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
    std::string Utf8() const { return FText != nullptr ? windows::Utf8(FText) : std::string(); }

private:
    wchar_t* FText;
};

}  // namespace

std::optional<TSystemProxy> SystemProxy()
{
    // The user's Internet Options first: what the browser and most programs
    // on the workstation use.
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (WinHttpGetIEProxyConfigForCurrentUser(&user)) {
        const TGlobalText autoConfigUrl(user.lpszAutoConfigUrl);
        const TGlobalText proxy(user.lpszProxy);
        const TGlobalText bypass(user.lpszProxyBypass);
        std::string proxyList = proxy.Utf8();
        if (!proxyList.empty()) return TSystemProxy{std::move(proxyList), bypass.Utf8()};
    }
    // Then the machine's WinHTTP setting ("netsh winhttp set proxy"), which
    // services and accounts without a profile have.
    WINHTTP_PROXY_INFO machine{};
    if (WinHttpGetDefaultProxyConfiguration(&machine)) {
        const TGlobalText proxy(machine.lpszProxy);
        const TGlobalText bypass(machine.lpszProxyBypass);
        std::string proxyList = proxy.Utf8();
        if (machine.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !proxyList.empty())
            return TSystemProxy{std::move(proxyList), bypass.Utf8()};
    }
    return std::nullopt;
}

}  // namespace qorita
