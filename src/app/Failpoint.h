#pragma once

// Named points at which a test build of the program dies as if killed, to show
// what a crash at that moment leaves behind. Only the test build
// (qorita-failpoints, compiled with QORITA_FAILPOINTS) has them: it kills
// itself with SIGKILL at the point named by the environment variable
// QORITA_FAILPOINT. In the program itself the macro is empty.
//
// The test build also takes the courier's stall bound from the environment
// variable QORITA_TEST_STALL_SECONDS, so that a stalled courier is given up in
// seconds; the program itself always waits the minute.
#include <chrono>

namespace qorita {
#ifdef QORITA_FAILPOINTS
void Failpoint(const char* AName);
void TestStallTimeout(std::chrono::seconds& ATimeout);
#else
inline void TestStallTimeout(std::chrono::seconds&) {}
#endif
}  // namespace qorita

#ifdef QORITA_FAILPOINTS
#define QORITA_FAILPOINT(AName) ::qorita::Failpoint(AName)
#else
#define QORITA_FAILPOINT(AName) static_cast<void>(0)
#endif
