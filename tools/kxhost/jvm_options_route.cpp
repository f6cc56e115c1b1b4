#include "tools/kxhost/jvm_options_route.h"

#include <cstdlib>

#include "tools/kxhost/jvm_option_text.h"

namespace kxhost {
namespace {

std::string PickedUpNote(const std::string& value) {
  return std::string("Picked up ") + kJvmOptionsVariable + ": " + value;
}

}  // namespace

JvmOptionsRoute::JvmOptionsRoute(const std::vector<std::string>& options) {
  if (options.empty()) return;
  const char* before = std::getenv(kJvmOptionsVariable);
  if (before != nullptr) before_ = before;
  std::string value = JoinJvmOptions(options);
  if (before_ && !before_->empty()) value = *before_ + " " + value;
  if (setenv(kJvmOptionsVariable, value.c_str(), 1) != 0) return;
  active_ = true;
  filter_ = std::make_unique<StderrFilter>(PickedUpNote(value),
                                           before_ ? PickedUpNote(*before_) : std::string());
}

void JvmOptionsRoute::Restore() {
  if (!active_) return;
  active_ = false;
  filter_.reset();
  if (before_) {
    setenv(kJvmOptionsVariable, before_->c_str(), 1);
  } else {
    unsetenv(kJvmOptionsVariable);
  }
}

}  // namespace kxhost
