// expect: the Java type of an argument is not deduced
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) { c.call_static<int>("f", std::vector<std::uint8_t>{}); }
