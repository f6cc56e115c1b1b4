// expect: a field cannot be void
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Object& o) { o.get<void>("f"); }
