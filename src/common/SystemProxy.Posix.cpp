#include "common/SystemProxy.h"

namespace qorita {

std::optional<TSystemProxy> SystemProxy() { return std::nullopt; }

}  // namespace qorita
