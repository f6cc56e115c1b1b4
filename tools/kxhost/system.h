// What kxhost asks of the operating system, in one place: the environment,
// files and paths, the running program, libraries and what is mapped, and
// standard error. Text is UTF-8 on both systems (on Windows it is UTF-16 at
// the system's calls). system_posix.cpp and system_windows.cpp implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxhost::sys {

#ifdef _WIN32
constexpr char kDirSeparator = '\\';
constexpr const char* kDirSeparators = "\\/";  // both name a folder there
constexpr char kListSeparator = ';';
#else
constexpr char kDirSeparator = '/';
constexpr const char* kDirSeparators = "/";
constexpr char kListSeparator = ':';
#endif

std::optional<std::string> GetEnv(const std::string& name);
// A null value removes the variable.
bool SetEnv(const std::string& name, const std::optional<std::string>& value);

// A variable set (a null value removes it) while the object lives, then put
// back as it was.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), before_(GetEnv(name_)) {
    changed_ = value != before_ && SetEnv(name_, value);
  }
  ~ScopedEnv() {
    if (changed_) SetEnv(name_, before_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
  bool changed_ = false;
};

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsReadableFile(const std::string& path);
bool IsAbsolute(const std::string& path);
// path with every link resolved; empty when it cannot be.
std::string RealPath(const std::string& path);
// The directory part of path (up to its last separator), else empty.
std::string DirectoryOf(const std::string& path);
// What tells a file's version: its identity, size and change time.
struct FileStamp {
  std::uint64_t id = 0;
  std::uint64_t device = 0;
  std::uint64_t size = 0;
  std::int64_t changed = 0;
  bool operator==(const FileStamp& other) const {
    return id == other.id && device == other.device && size == other.size &&
           changed == other.changed;
  }
};
bool Stamp(const std::string& path, FileStamp* stamp);
// Whether the machine's registry has the key ("HKEY_LOCAL_MACHINE\..."):
// on POSIX systems a section of system.reg (in $KX170_CONFIG_DIR, else the
// system's configuration folder), on Windows the system's registry.
bool MachineKeyExists(const std::string& key);
// The memory this process may use: the machine's, or its control group's
// limit when that is lower; 0 when it cannot be told.
std::uint64_t AvailableMemory();

// A new folder that only this user may enter (under $TMPDIR, else /tmp);
// empty when none can be made, and always on Windows.
std::string MakePrivateFolder();
// Removes the files directly in a folder, then the folder.
void RemoveFolder(const std::string& path);
// The names in a folder, in the folder's own order, without "." and "..";
// empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

// The path by which the module names its host (common/executable_path.h on
// POSIX: the name kxhost was started by, when that still names the running
// file), and the directory of the running file, where the module is
// installed beside it (or in the library directory next to it).
std::string HostExecutablePath();
std::string ExecutableDirectory();

// A library loaded for good; null with *error set when it cannot be.
void* OpenLibrary(const std::string& path, std::string* error);
void* LibrarySymbol(void* library, const char* name);
// The file the loader mapped for an address inside a library, else fallback.
std::string LibraryFileOf(void* address, const std::string& fallback);
// The path of the Java runtime library loaded into this process, else empty.
std::string LoadedJvmLibrary();
// The local application data folder, where the JVM log is by default
// ($XDG_DATA_HOME, else ~/.local/share; on Windows the shell's folder);
// empty when there is none.
std::string LocalDataFolder();

// Runs body(context) on a new thread with a stack of stack_bytes and
// returns its result; -1 when no such thread can be made.
int RunOnThread(std::size_t stack_bytes, int (*body)(void*), void* context);

// Standard error: its descriptor saved and pointed elsewhere (a pipe's write
// end, or nowhere), then back.
int SaveStderr();
bool RedirectStderr(int descriptor);
int OpenNullDevice();
bool MakePipe(int* read_end, int* write_end);
long ReadFrom(int descriptor, char* buffer, std::size_t size);
void WriteAll(int descriptor, const std::string& text);
void Close(int descriptor);

}  // namespace kxhost::sys
