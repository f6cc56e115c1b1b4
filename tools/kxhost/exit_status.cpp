/*
 * Prints a one-line message on standard error after flushing standard output, keeping the two in
 * order.
 */
#include "tools/kxhost/exit_status.h"

#include <cstdio>

#include "tools/kxhost/text.h"

namespace kxhost {

int Report(int status, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "kxhost: %s\n", OneLine(message).c_str());
  std::fflush(stderr);
  return status;
}

}  // namespace kxhost
