#include "labelservice/http/ProxySelection.h"

#include "common/Text.h"

#include <algorithm>

namespace qorita::http {
namespace {

// Calls AEach with every non-empty entry of AList between the separators.
template <typename F>
void ForEachEntry(std::string_view AList, std::string_view ASeparators, F AEach)
{
    while (!AList.empty()) {
        const std::size_t end = AList.find_first_of(ASeparators);
        const std::string_view entry = AList.substr(0, end);
        if (!entry.empty()) AEach(entry);
        if (end == std::string_view::npos) break;
        AList.remove_prefix(end + 1);
    }
}

char Lower(char AChar) { return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar - 'A' + 'a') : AChar; }

// A bypass pattern against a host name, without regard to case; "*" stands for
// any run of characters, dots included, as Windows reads it.
bool Matches(std::string_view APattern, std::string_view AHost)
{
    std::size_t pattern = 0, host = 0;
    std::size_t star = std::string_view::npos, starHost = 0;
    while (host < AHost.size()) {
        if (pattern < APattern.size() && APattern[pattern] == '*') {
            star = pattern++;
            starHost = host;
        } else if (pattern < APattern.size() && Lower(APattern[pattern]) == Lower(AHost[host])) {
            ++pattern;
            ++host;
        } else if (star != std::string_view::npos) {
            pattern = star + 1;
            host = ++starHost;
        } else {
            return false;
        }
    }
    while (pattern < APattern.size() && APattern[pattern] == '*') ++pattern;
    return pattern == APattern.size();
}

bool Bypassed(std::string_view ABypassList, std::string_view AHost)
{
    bool bypassed = false;
    ForEachEntry(ABypassList, "; \t\r\n,", [&](std::string_view AEntry) {
        if (EqualsNoCase(AEntry, "<local>")) {
            // A plain name of the local network; an address has dots (IPv4)
            // or colons (IPv6).
            if (AHost.find_first_of(".:") == std::string_view::npos) bypassed = true;
            return;
        }
        // An entry may name the scheme too ("http://*.example.com"); the host
        // decides here.
        const std::size_t scheme = AEntry.find("://");
        if (scheme != std::string_view::npos) AEntry.remove_prefix(scheme + 3);
        if (Matches(AEntry, AHost)) bypassed = true;
    });
    return bypassed;
}

// "host:port" as libcurl wants it: with a scheme (libcurl would take the
// scheme from the host name) and a port (Windows' default for a proxy is 80,
// libcurl's 1080).
std::string LibcurlProxy(std::string_view AEntry)
{
    std::string proxy(AEntry);
    std::size_t host = proxy.find("://");
    if (host == std::string::npos) {
        proxy.insert(0, "http://");
        host = 4;
    }
    host += 3;
    const std::size_t authorityEnd = std::min(proxy.find('/', host), proxy.size());
    const std::string_view authority = std::string_view(proxy).substr(host, authorityEnd - host);
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    const bool hasPort = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    if (!hasPort) proxy.insert(authorityEnd, ":80");
    return proxy;
}

}  // namespace

std::string ProxyForRequest(const TSystemProxy& ASettings, std::string_view AScheme, std::string_view AHost)
{
    if (Bypassed(ASettings.BypassList, AHost)) return {};
    // An entry for the request's scheme wins over one for every scheme; an
    // entry for another scheme ("ftp=", "socks=") is not used.
    std::string_view ownScheme, everyScheme;
    ForEachEntry(ASettings.ProxyList, "; \t\r\n", [&](std::string_view AEntry) {
        const std::size_t equals = AEntry.find('=');
        if (equals == std::string_view::npos) {
            if (everyScheme.empty()) everyScheme = AEntry;
        } else if (EqualsNoCase(AEntry.substr(0, equals), AScheme) && ownScheme.empty()) {
            ownScheme = AEntry.substr(equals + 1);
        }
    });
    const std::string_view chosen = !ownScheme.empty() ? ownScheme : everyScheme;
    // A configuration script's answer may put a direct connection first.
    if (chosen.empty() || EqualsNoCase(chosen, "DIRECT")) return {};
    return LibcurlProxy(chosen);
}

}  // namespace qorita::http
