#pragma once

// Which proxy a request goes through under the system's proxy settings, read
// the way Windows reads them: a proxy list ("host:port" for every scheme, or
// "http=host:port;https=host:port" per scheme) and a bypass list (host names
// and "*" patterns, "<local>" for names without a dot). A configuration
// script's answer comes as such a list too ("host:port;other:port"): libcurl
// takes one proxy, the first.

#include "common/SystemProxy.h"

#include <string>
#include <string_view>

namespace qorita::http {

// The proxy for a request to AScheme://AHost in libcurl's form
// ("http://host:port"); empty when the request goes direct.
std::string ProxyForRequest(const TSystemProxy& ASettings, std::string_view AScheme, std::string_view AHost);

}  // namespace qorita::http
