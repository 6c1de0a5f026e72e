#pragma once

// The proxy that the system's Internet settings give the current user for a
// request (SystemProxy.Windows.cpp through WinHTTP; SystemProxy.Posix.cpp has
// none: there the proxy variables of the environment are the system's
// settings, and libcurl reads them itself).
#include <chrono>
#include <optional>
#include <string>

namespace qorita {

struct TSystemProxy {
    // As Windows writes them: "host:port", or per scheme
    // "http=host:port;https=host:port". Empty: a direct connection.
    std::string ProxyList;
    // Host names and patterns reached directly, separated by ";": "*" wildcards
    // and "<local>" for names without a dot.
    std::string BypassList;
    // Set when the settings name a configuration script that could not be
    // fetched or run, so that these are the settings' fallback: says which
    // script and why, for the message of a request that fails.
    std::string ScriptFailure = {};
};

// The settings' proxy for a request to AUrl: the one the configuration script
// gives, when the settings name a script; else (or when the script fails) the
// user's proxy, then the machine's. Nothing when no proxy is set (or the
// settings cannot be read). The script is given up after AScriptBound, and
// never waited for longer than 10 s. "Automatically detect settings" (WPAD)
// is not followed.
std::optional<TSystemProxy> SystemProxy(const std::string& AUrl, std::chrono::milliseconds AScriptBound);

}  // namespace qorita
