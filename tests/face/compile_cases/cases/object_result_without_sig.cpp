// expect: the Java type of this result is not deduced
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Object& o) { o.call<kx::Object>("toString"); }
