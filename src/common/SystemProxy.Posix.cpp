/*
 * Gives no system proxy on this platform: SystemProxy always answers nothing.
 */
#include "common/SystemProxy.h"

namespace qorita {

std::optional<TSystemProxy> SystemProxy(const std::string&, std::chrono::milliseconds) { return std::nullopt; }

}  // namespace qorita
