#pragma once

// The process's environment variables as UTF-8 text (Environment.Posix.cpp
// with getenv, Environment.Windows.cpp through the wide environment, so that a
// value outside the ANSI code page arrives whole).
#include <optional>
#include <string>

namespace qorita {

// The value of AName; nothing when the variable is not set.
std::optional<std::string> EnvironmentText(const char* AName);

}  // namespace qorita
