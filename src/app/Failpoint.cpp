// Compiled into the test build only (see Failpoint.h).
#include "app/Failpoint.h"

#ifndef QORITA_FAILPOINTS
#error "Failpoint.cpp belongs to the test build only"
#endif

#include "common/Environment.h"
#include "common/Numbers.h"

#include <unistd.h>
#include <csignal>

namespace qorita {

void Failpoint(const char* AName)
{
    const std::optional<std::string> wanted = EnvironmentText("QORITA_FAILPOINT");
    // Only an exact match with the point's name kills. SIGKILL cannot be caught, so no destructor,
    // flush or commit runs after it.
    if (wanted && *wanted == AName) ::kill(::getpid(), SIGKILL);
}

void TestStallTimeout(std::chrono::seconds& ATimeout)
{
    const std::optional<std::string> text = EnvironmentText("QORITA_TEST_STALL_SECONDS");
    std::int32_t seconds = 0;
    // Only a positive integer overrides the timeout. Unset, unreadable, zero or negative values
    // leave it as given.
    if (text && ParseInteger(*text, seconds) && seconds > 0) ATimeout = std::chrono::seconds(seconds);
}

}  // namespace qorita
