// The literals that name files, directories and separators: the only place
// where the Windows module and its Linux build differ in text. The ones the
// host tool needs too live in the table that the module shares with it; the
// module's own choices per platform are below.
#pragma once

#include <limits.h>

#include <cstddef>

#include "common/product_table.h"

namespace kx_profile {

using namespace kx_product;

// Capacity of the path buffers (module, executable, folders), in wide
// characters: Windows' MAX_PATH; on Linux a path of any length up to PATH_MAX
// is ordinary (a module installed 300 characters deep must still start).
#ifdef _WIN32
constexpr size_t kPathCapacity = 260;
#else
constexpr size_t kPathCapacity = PATH_MAX;
#endif

// A relative JAVA_HOME is taken against the current directory when it is
// read: Linux's library search skips relative PATH entries (it never looks in
// the current directory), while Windows' search resolves them itself.
#ifdef _WIN32
constexpr bool kAbsoluteJavaHome = false;
#else
constexpr bool kAbsoluteJavaHome = true;
#endif

// Who is told why a start failed. On Linux the telling is a line on standard
// error, harmless for every host. On Windows it is a modal message box, which
// only a development host (someone at a desk) gets: a deployed application or
// service would wait on a box that no one sees.
#ifdef _WIN32
constexpr bool kStartProblemsForEveryHost = false;
#else
constexpr bool kStartProblemsForEveryHost = true;
#endif

}  // namespace kx_profile
