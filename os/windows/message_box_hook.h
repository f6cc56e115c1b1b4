// Windows only: a replacement for the message box, for tests. A headless
// system has no one to answer a dialog (under Wine, MessageBoxW either
// returns at once or waits for ever), so tests install a function that
// records text and caption instead.
#pragma once

#include "os/types.h"

using OsMessageBoxFn = int (*)(HWND owner, const char16_t* text, const char16_t* caption,
                               UINT type);

// Replaces the message box of this copy of the platform layer; null restores
// the system's. Returns the previous replacement (null for the system's).
OsMessageBoxFn OsSetMessageBoxHook(OsMessageBoxFn hook);
