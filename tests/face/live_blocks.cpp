// Kept apart from the face suites, which declare the host's own view of
// IKX_String: this file sees the shared library's declarations instead.
#include <cstdint>

#include "platform/kxshr.h"

namespace kx_face_test {

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }

}  // namespace kx_face_test
