// DllMain notifications on Windows (see os/dll_entry.h).
//
// The library's DllMain is the real one: <windows.h> declares it with C
// linkage, and the C runtime's DLL entry point calls it after the static
// initialisation on process attach and before the static destruction on
// process detach. The system sends every thread detach itself, so there is
// nothing to arm.
#include "os/dll_entry.h"

extern "C" {
// Referenced by the link options of kx_os_dll_entry, so that this object is
// taken from the archive although nothing in the library calls into it.
__attribute__((used)) void KxOsDllEntryAnchor() {}
}

void OsArmThreadDetach() {}

void OsWatchForkChild(void (* /*child*/)()) {}
