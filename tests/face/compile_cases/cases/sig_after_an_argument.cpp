// expect: kx::sig(...) goes right after the method or field name
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) { c.call_static<int>("f", 1, kx::sig("(I)I")); }
