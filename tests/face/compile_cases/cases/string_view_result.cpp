// expect: cannot be a Java result
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) { (void)c.call_static<std::string_view>("f"); }
