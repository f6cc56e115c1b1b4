// expect: deleted
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Object& o) {
  kx::Object copy = o;
  (void)copy;
}
