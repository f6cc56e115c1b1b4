// expect: deleted
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Class& c) {
  auto s = kx::sig(std::string("(I)I"));
  c.call_static<int>("f", s, 1);
}
