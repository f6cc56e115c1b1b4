// expect: cannot be a Java result
#include <kxjvm170/kxjvm.hpp>

void Case(const kx::Object& o) { o.call<kx::Global>("f", kx::sig("()Ljava/lang/Object;")); }
