// Compiled into the test build only (see Failpoint.h).
#include "app/Failpoint.h"

#ifndef QORITA_FAILPOINTS
#error "Failpoint.cpp belongs to the test build only"
#endif

#include "common/Environment.h"

#include <unistd.h>
#include <csignal>

namespace qorita {

void Failpoint(const char* AName)
{
    const std::optional<std::string> wanted = EnvironmentText("QORITA_FAILPOINT");
    if (wanted && *wanted == AName) ::kill(::getpid(), SIGKILL);
}

}  // namespace qorita
