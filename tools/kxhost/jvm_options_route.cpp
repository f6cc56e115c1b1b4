#include "tools/kxhost/jvm_options_route.h"

#include "tools/kxhost/jvm_option_text.h"
#include "tools/kxhost/system.h"

namespace kxhost {
namespace {

std::string PickedUpNote(const std::string& value) {
  return std::string("Picked up ") + kJvmOptionsVariable + ": " + value;
}

}  // namespace

JvmOptionsRoute::JvmOptionsRoute(const std::vector<std::string>& options) {
  if (options.empty()) return;
  before_ = sys::GetEnv(kJvmOptionsVariable);
  std::string value = JoinJvmOptions(options);
  if (before_ && !before_->empty()) value = *before_ + " " + value;
  if (!sys::SetEnv(kJvmOptionsVariable, value)) return;
  active_ = true;
  filter_ = std::make_unique<StderrFilter>(PickedUpNote(value),
                                           before_ ? PickedUpNote(*before_) : std::string());
}

void JvmOptionsRoute::Restore() {
  if (!active_) return;
  active_ = false;
  filter_.reset();
  sys::SetEnv(kJvmOptionsVariable, before_);
}

}  // namespace kxhost
