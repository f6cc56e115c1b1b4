// The JVM bootstrap: loads the Java runtime library once and makes a JVM
// available to the process (created here or joined).
#pragma once

#include "os/types.h"

// S_OK when a JVM is available, else E_FAIL. class_path (may be null) is
// recorded for the calling thread until a bootstrap has succeeded. On S_OK,
// *created_jvm (when given) tells whether this very call created the JVM, the
// only case in which its class path reached the JVM. No JVM is started once
// process detach has begun.
HRESULT BootstrapJavaVM(const char* library_name, const char16_t* class_path,
                        bool* created_jvm = nullptr);
