#include "labelservice/http/ProxySelection.h"

#include <gtest/gtest.h>

namespace qorita::http {
namespace {

struct TProxyCase {
    const char* ProxyList;
    const char* BypassList;
    const char* Scheme;
    const char* Host;
    const char* Expected;  // "" for a direct connection
};

// The proxy and bypass lists as Windows' Internet Options and WinHTTP write
// them.
TEST(ProxySelectionTest, ChoosesTheProxyOfTheSchemeUnlessTheHostIsBypassed)
{
    const TProxyCase cases[] = {
        // One proxy for every scheme; a missing port is Windows' 80.
        {"proxy.lan:3128", "", "https", "ws.courier.it", "http://proxy.lan:3128"},
        {"proxy.lan", "", "https", "ws.courier.it", "http://proxy.lan:80"},
        {"http://proxy.lan:8080", "", "https", "ws.courier.it", "http://proxy.lan:8080"},
        {"[fd00::1]", "", "https", "ws.courier.it", "http://[fd00::1]:80"},
        {"[fd00::1]:3128", "", "https", "ws.courier.it", "http://[fd00::1]:3128"},
        // Per scheme: the request's own entry, in any case, whatever the order.
        {"http=web.lan:80;https=secure.lan:443", "", "https", "ws.courier.it", "http://secure.lan:443"},
        {"https=secure.lan:443;http=web.lan:80", "", "http", "ws.courier.it", "http://web.lan:80"},
        {"HTTPS=secure.lan:443", "", "https", "ws.courier.it", "http://secure.lan:443"},
        {" http=web.lan:80  https=secure.lan:443 ", "", "https", "ws.courier.it", "http://secure.lan:443"},
        {"https=http://secure.lan:8443", "", "https", "ws.courier.it", "http://secure.lan:8443"},
        // An entry of the scheme wins over one for every scheme.
        {"every.lan:3128;https=secure.lan:443", "", "https", "ws.courier.it", "http://secure.lan:443"},
        {"every.lan:3128;http=web.lan:80", "", "https", "ws.courier.it", "http://every.lan:3128"},
        // Only entries of other schemes: direct.
        {"http=web.lan:80;ftp=ftp.lan:21;socks=socks.lan:1080", "", "https", "ws.courier.it", ""},
        {"", "", "https", "ws.courier.it", ""},
        {" ; ", "", "https", "ws.courier.it", ""},
        // A configuration script's answer: the first proxy; a direct
        // connection when that comes first.
        {"proxy.lan:3128;backup.lan:3128;DIRECT", "", "https", "ws.courier.it", "http://proxy.lan:3128"},
        {"direct;proxy.lan:3128", "", "https", "ws.courier.it", ""},
        // Bypass: names without a dot for <local>, "*" patterns without regard
        // to case, exact names, several separators.
        {"proxy.lan:3128", "<local>", "https", "intranet", ""},
        {"proxy.lan:3128", "<LOCAL>", "https", "intranet", ""},
        {"proxy.lan:3128", "<local>", "https", "ws.courier.it", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "<local>", "https", "127.0.0.1", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "<local>", "https", "[::1]", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "*.courier.it", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "*.courier.it", "https", "WS.Courier.IT", ""},
        {"proxy.lan:3128", "*.courier.it", "https", "courier.it", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "*.courier.it", "https", "ws.courier.it.evil.com", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "ws.courier.it", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "ws.courier.it", "https", "test.ws.courier.it", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "10.*;192.168.*", "https", "192.168.4.20", ""},
        {"proxy.lan:3128", "10.*;192.168.*", "https", "110.1.1.1", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "*courier*", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "ws.*.it", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "ws.*.it", "https", "ws.courier.com", "http://proxy.lan:3128"},
        {"proxy.lan:3128", "intranet.lan, *.courier.it", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "https://*.courier.it", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "*", "https", "ws.courier.it", ""},
        {"proxy.lan:3128", "**.it", "https", "ws.courier.it", ""},
    };
    for (const TProxyCase& c : cases) {
        EXPECT_EQ(ProxyForRequest({c.ProxyList, c.BypassList}, c.Scheme, c.Host), c.Expected)
            << "proxy \"" << c.ProxyList << "\", bypass \"" << c.BypassList << "\", " << c.Scheme << "://" << c.Host;
    }
}

}  // namespace
}  // namespace qorita::http
