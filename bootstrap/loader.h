// The JVM bootstrap: loads the Java runtime library once and makes a JVM
// available to the process (created here or joined).
#pragma once

#include "os/types.h"

// S_OK when a JVM is available, else E_FAIL. classPath (may be null) is
// recorded for the calling thread until a bootstrap has succeeded.
HRESULT BootstrapJavaVM(const char* libraryName, const char16_t* classPath);
