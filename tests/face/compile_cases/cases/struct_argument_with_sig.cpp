// expect: cannot be passed to Java
#include <kxjvm170/kxjvm.hpp>

struct Point {
  int x;
};
void Case(const kx::Class& c) { c.call_static<int>("f", kx::sig("(I)I"), Point{1}); }
