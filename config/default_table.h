// The built-in table of default registry keys and values, handed to the
// shared library's OpenDefaultRegistry.
#pragma once

#include "platform/kxshr.h"

extern const KX_RegDefaultEntry KX_DefaultRegistry[28];
