/*
 * Returns the getenv value as a string, or nothing when the variable is unset.
 */
#include "common/Environment.h"

#include <cstdlib>

namespace qorita {

std::optional<std::string> EnvironmentText(const char* AName)
{
    const char* value = std::getenv(AName);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace qorita
