// expect: the Java type of an argument is not deduced
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Object& o) { o.set("f", nullptr); }
