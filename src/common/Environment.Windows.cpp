#include "common/Environment.h"

#include "common/WindowsText.h"

#include <cstdlib>

namespace qorita {

std::optional<std::string> EnvironmentText(const char* AName)
{
    // getenv would hand over the value in the ANSI code page, with a question
    // mark for every character outside it.
    const wchar_t* value = _wgetenv(windows::Wide(AName).c_str());
    if (value == nullptr) return std::nullopt;
    return windows::Utf8(value);
}

}  // namespace qorita
