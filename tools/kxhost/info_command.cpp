// kxhost info: what the module found and decided, as text or JSON.
#include <cstdio>
#include <cstdlib>

#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/info_report.h"

namespace kxhost {

int InfoCommand(const CommandLine& line) {
  // The module rewrites PATH while it starts: keep the value from before.
  const char* path = std::getenv("PATH");
  std::optional<std::string> pathBefore =
      path != nullptr ? std::optional<std::string>(path) : std::nullopt;
  int status = kExitFailure;
  std::unique_ptr<Session> session =
      Session::Open(line.global, line.hasClassPath ? &line.classPath : nullptr, &status);
  if (!session) return status;
  InfoReport report = CollectInfo(*session, pathBefore);
  std::string text = line.json ? InfoJson(report) : InfoText(report);
  std::fputs(text.c_str(), stdout);
  return kExitOk;
}

}  // namespace kxhost
