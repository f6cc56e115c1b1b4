// expect: the Java type of an argument is not deduced
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c, const kx::Object& o) { c.construct(o); }
