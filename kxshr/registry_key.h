// The library's IKX_RegKey: a read-only view of one key of a hive.
//
// The object keeps the hive alive, so a key stays valid (and answers from
// the version it was opened on) after the hive's file is read again. Only
// string values are answered: EnumValue numbers the key's string values in
// their order of definition, and QueryStringValue fails for a value of
// another type. A null name stands for the default value, a null path for
// the key itself.
#pragma once

#include <memory>

#include "kxshr/hive.h"
#include "platform/kxshr.h"

namespace kx_shr {

// A new key object over a key of hive, with one reference owned by the
// caller. On failure stores null and returns E_OUTOFMEMORY.
HRESULT NewRegistryKey(std::shared_ptr<const RegHive> hive, RegKeyRef key, IKX_RegKey** out);

}  // namespace kx_shr
