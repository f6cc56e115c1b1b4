// expect: cannot be a Java result
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Object& o) { (void)o.call<const char*>("f"); }
