#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>

#include "common/product_table.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost::sys {
namespace {

std::wstring Wide(const std::string& text) {
  std::u16string units = Utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const wchar_t* text, size_t length) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::string Narrow(const wchar_t* text) { return Narrow(text, wcslen(text)); }

std::string ModuleFile(HMODULE module) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::string();
  return Narrow(path.c_str(), length);
}

std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result =
      length == 0 ? "error " + std::to_string(code) : OneLine(Narrow(text, length));
  if (text != nullptr) LocalFree(text);
  return result;
}

DWORD Attributes(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(path).c_str());
}

// The C runtime's standard error and the system's, pointed at descriptor.
bool PointStderrAt(int descriptor) {
  if (_dup2(descriptor, 2) != 0) return false;
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
  return true;
}

}  // namespace

std::optional<std::string> GetEnv(const std::string& name) {
  const std::wstring wide_name = Wide(name);
  std::wstring value(1024, L'\0');
  SetLastError(ERROR_SUCCESS);
  DWORD length =
      GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (length >= value.size()) {
    value.resize(length);
    length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  }
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return Narrow(value.c_str(), length);
}

bool SetEnv(const std::string& name, const std::optional<std::string>& value) {
  // _wputenv_s keeps the C runtime's copy and the process's block alike; it
  // takes an empty value as a removal, which the system's call then undoes.
  const std::wstring wide_name = Wide(name);
  const std::wstring wide_value = value ? Wide(*value) : std::wstring();
  if (_wputenv_s(wide_name.c_str(), wide_value.c_str()) != 0) return false;
  if (value && value->empty()) return SetEnvironmentVariableW(wide_name.c_str(), L"") != 0;
  return true;
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsReadableFile(const std::string& path) {
  if (!IsRegularFile(path)) return false;
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
         (path[1] == '\\' || path[1] == '/');
}

std::string RealPath(const std::string& path) {
  std::wstring full(32768, L'\0');
  const DWORD length =
      GetFullPathNameW(Wide(path).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size() || !Exists(path)) return std::string();
  return Narrow(full.c_str(), length);
}

std::string DirectoryOf(const std::string& path) {
  const size_t cut = path.find_last_of(kDirSeparators);
  if (cut == std::string::npos) return std::string();
  if (cut == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\" is a folder, "C:" is not
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

bool MachineKeyExists(const std::string& key) {
  const std::string prefix = "HKEY_LOCAL_MACHINE\\";
  if (key.compare(0, prefix.size(), prefix) != 0) return false;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key.substr(prefix.size())).c_str(), 0, KEY_READ,
                    &opened) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

std::uint64_t AvailableMemory() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::string MakePrivateFolder() { return std::string(); }

void RemoveFolder(const std::string& path) {
  for (const std::string& name : ListDirectory(path)) DeleteFileW(Wide(path + "\\" + name).c_str());
  RemoveDirectoryW(Wide(path).c_str());
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool Stamp(const std::string& path, FileStamp* stamp) {
  if (path.empty()) return false;
  HANDLE file = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool read = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!read) return false;
  stamp->id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp->device = info.dwVolumeSerialNumber;
  stamp->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp->changed = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return true;
}

std::string HostExecutablePath() { return ModuleFile(nullptr); }

std::string ExecutableDirectory() { return DirectoryOf(ModuleFile(nullptr)); }

void* OpenLibrary(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  if (module == nullptr) *error = ErrorText(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string LibraryFileOf(void* address, const std::string& fallback) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module)) {
    return fallback;
  }
  std::string file = ModuleFile(module);
  return file.empty() ? fallback : file;
}

std::string LoadedJvmLibrary() {
  HMODULE runtime = GetModuleHandleW(Wide(kx_product::kJvmLibraryName).c_str());
  return runtime == nullptr ? std::string() : ModuleFile(runtime);
}

std::string LocalDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder)))
    return std::string();
  return Narrow(folder);
}

namespace {

struct ThreadWork {
  int (*body)(void*);
  void* context;
  int result;
};

unsigned __stdcall ThreadMain(void* work) {
  auto* job = static_cast<ThreadWork*>(work);
  job->result = job->body(job->context);
  return 0;
}

}  // namespace

int RunOnThread(std::size_t stack_bytes, int (*body)(void*), void* context) {
  ThreadWork work{body, context, -1};
  const uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), &ThreadMain,
                                          &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return -1;
  WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return work.result;
}

int SaveStderr() { return _dup(2); }

bool RedirectStderr(int descriptor) { return PointStderrAt(descriptor); }

int OpenNullDevice() { return _open("NUL", _O_WRONLY | _O_NOINHERIT); }

bool MakePipe(int* read_end, int* write_end) {
  int ends[2];
  if (_pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) != 0) return false;
  *read_end = ends[0];
  *write_end = ends[1];
  return true;
}

long ReadFrom(int descriptor, char* buffer, std::size_t size) {
  return _read(descriptor, buffer, static_cast<unsigned>(size));
}

void WriteAll(int descriptor, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const int n = _write(descriptor, text.data() + done, static_cast<unsigned>(text.size() - done));
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void Close(int descriptor) { _close(descriptor); }

}  // namespace kxhost::sys
