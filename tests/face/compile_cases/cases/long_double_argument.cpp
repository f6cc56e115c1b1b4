// expect: cannot be passed to Java
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) { c.call_static<int>("f", 3.0L); }
