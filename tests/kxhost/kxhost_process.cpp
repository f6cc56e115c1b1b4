#include "tests/kxhost/kxhost_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/test_support.h"

extern char** environ;

namespace kxhost_test {
namespace {

std::vector<std::string> ChildEnvironment(const std::vector<EnvChange>& changes) {
  std::map<std::string, std::string> values;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    size_t equals = text.find('=');
    if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  values["JAVA_HOME"] = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  for (const EnvChange& change : changes) {
    if (change.second) {
      values[change.first] = *change.second;
    } else {
      values.erase(change.first);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : values) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// Reads both pipes until both are closed, so neither child stream can block.
void Drain(int out_fd, int err_fd, ProcessResult* result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result->out, &result->err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

ProcessResult Spawn(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<EnvChange>& env, bool with_stderr) {
  ProcessResult result;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = ChildEnvironment(env);
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  if (with_stderr) {
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  } else {
    posix_spawn_file_actions_addclose(&actions, 2);
  }
  pid_t pid = 0;
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> env_pointers = Pointers(envp);
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv_pointers.data(),
                            env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }
  Drain(out_pipe[0], err_pipe[0], &result);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return result;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<EnvChange>& env) {
  return Spawn(program, args, env, true);
}

ProcessResult RunKxhost(const std::vector<std::string>& args, const std::vector<EnvChange>& env) {
  return Run(KxhostPath(), args, env);
}

ProcessResult RunJava(const std::vector<std::string>& args, const std::vector<EnvChange>& env) {
  return Run(kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "/bin/java", args, env);
}

ProcessResult RunKxhostWithoutStderr(const std::vector<std::string>& args,
                                     const std::vector<EnvChange>& env) {
  return Spawn(KxhostPath(), args, env, false);
}

std::string KxhostPath() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/kxhost"; }
std::string ModulePath() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so"; }
std::string FixtureJar() { return kx_test::RequiredEnv("KXHOST_FIXTURE_JAR"); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string LastLine(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  return lines.empty() ? std::string() : lines.back();
}

int JavaFeature() { return std::stoi(kx_test::RequiredEnv("KX_TEST_JAVA_FEATURE")); }

const ProductDefaultsJvm& JvmUnderProductDefaults() {
  static const ProductDefaultsJvm interpreted = {"", true, "interpreted mode"};
  static const ProductDefaultsJvm obsolete = {
      "OpenJDK 64-Bit Server VM warning: The java.compiler system property is obsolete and no "
      "longer supported, use -Xint\n",
      false, "mixed mode"};
  return JavaFeature() < 21 ? interpreted : obsolete;
}

std::string JvmUnrecognizedOption(const std::string& option) {
  return "Unrecognized option: " + option;
}

void ExpectJvmRefused(const ProcessResult& result, const std::string& jvm_said,
                      const std::string& log) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::string lines =
      "kxhost: KX_CreateJavaVM failed with 0x80004005: the Java VM did not start\n"
      "kxhost:   " +
      jvm_said + "\nkxhost: the JVM's log: " + log + "\n";
  ASSERT_GE(result.err.size(), lines.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - lines.size()), lines) << result.err;
  EXPECT_NE(result.err.find(" Java VM Service: "), std::string::npos)
      << "the module's own note: " << result.err;
}

}  // namespace kxhost_test
