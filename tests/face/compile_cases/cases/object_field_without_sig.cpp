// expect: the Java type of this result is not deduced
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) { c.get_static<kx::Object>("f"); }
