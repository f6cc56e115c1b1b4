// expect: cannot be a Java result
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) { c.call_static<unsigned char>("f"); }
