// kxhost info: what the module found and decided, as text or JSON; also
// when the JVM does not start (the status is 1 then).
#include <cstdio>

#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/info_report.h"
#include "tools/kxhost/launch.h"

namespace kxhost {

int InfoCommand(const CommandLine& line) {
  std::unique_ptr<Session> session = Session::Start(line.global, StartRequestFor(line));
  InfoReport report = CollectInfo(*session, line);
  std::string text = line.json ? InfoJson(report) : InfoText(report);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (!session->started()) return Report(kExitFailure, report.start.summary);
  return kExitOk;
}

}  // namespace kxhost
