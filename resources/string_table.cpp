// The POSIX string table: registered with the platform layer while the
// module's static data is initialised, before LoadStringW can be asked.
#include "os/ui.h"
#include "resources/resource_ids.h"

extern "C" {
// Referenced by the link options of kx_resources, so that this object is
// taken from the archive although nothing calls into it.
__attribute__((used)) void KxStringTableAnchor() {}
}

namespace {

#define KX_STRING(id, text) {id, u"" text},
const OsStringResource kStringTable[] = {
#include "resources/string_table.inc"
};
#undef KX_STRING

struct StringTableRegistration {
  StringTableRegistration() {
    OsRegisterStringTable(kStringTable, sizeof(kStringTable) / sizeof(kStringTable[0]));
  }
};

const StringTableRegistration kRegistration;

}  // namespace
