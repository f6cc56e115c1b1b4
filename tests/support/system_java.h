// The system's default Java runtime as a test needs it to be.
//
// The module falls back on /usr/lib/jvm/default-java when no Java home is
// named. A test that must not find it, or must find a runtime of its own
// choosing there, runs in a mount namespace of its own in which /usr/lib/jvm
// is a fresh directory: every other entry of the real one is there as a link
// to it (read-only), and default-java is absent or the given link. The
// namespace lasts for the rest of the process and is inherited by the
// programs it starts. Call before any thread is started.
#pragma once

#include <string>

namespace kx_test {

constexpr char kSystemJavaHome[] = "/usr/lib/jvm/default-java";

// A PATH whose directories hold no java program.
constexpr char kPathWithoutJava[] = "/kx-test-no-java/bin";

// Without target: makes sure there is no default runtime (changes nothing
// where there is none). With target: default-java links to it. False with
// *why when the process cannot have a mount namespace (neither root nor
// allowed a user namespace); callers skip then.
bool SetSystemDefaultJava(const std::string* target, std::string* why);

}  // namespace kx_test

// In a test body or SetUp: skips the test where the namespace is not to be had.
#define KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(target)                       \
  do {                                                                   \
    std::string kx_why_;                                                 \
    if (!kx_test::SetSystemDefaultJava((target), &kx_why_)) {            \
      GTEST_SKIP() << "needs a mount namespace of its own: " << kx_why_; \
    }                                                                    \
  } while (false)
