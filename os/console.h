// The process's standard output and standard error as raw descriptors
// (handles on Windows), for text that must reach them from a dying process.
//
// OsStandardStreamOpen: whether the stream (1 standard output, 2 standard
// error) is open now. A process started without one may later have its
// number taken by a file it opens, so a caller asks before any such file
// can exist.
// OsWriteStandardStream: writes the bytes as they are, with the system's
// plain write (no C stream, no allocation, no lock); returns false when not
// everything was written.
#pragma once

#include <cstddef>

bool OsStandardStreamOpen(int stream);
bool OsWriteStandardStream(int stream, const char* data, size_t size);
