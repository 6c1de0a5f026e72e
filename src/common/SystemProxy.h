#pragma once

// The proxy that the system's Internet settings name for the current user
// (SystemProxy.Windows.cpp through WinHTTP; SystemProxy.Posix.cpp has none:
// there the proxy variables of the environment are the system's settings, and
// libcurl reads them itself).
#include <optional>
#include <string>

namespace qorita {

struct TSystemProxy {
    // As Windows writes them: "host:port", or per scheme
    // "http=host:port;https=host:port".
    std::string ProxyList;
    // Host names and patterns reached directly, separated by ";": "*" wildcards
    // and "<local>" for names without a dot.
    std::string BypassList;
};

// Nothing when no proxy is set (or its settings cannot be read). An automatic
// configuration (a script or WPAD) is not followed.
std::optional<TSystemProxy> SystemProxy();

}  // namespace qorita
