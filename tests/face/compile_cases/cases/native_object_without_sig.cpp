// expect: a native that takes or returns kx::Object or kx::Class needs its signature
#include <kxjvm170/kxjvm.hpp>

std::string Describe(const kx::Object&) { return "x"; }

void Case(const kx::Class& c) { c.register_natives({kx::native<&Describe>("describe")}); }
