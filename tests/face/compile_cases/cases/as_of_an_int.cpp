// expect: kx::as takes text or a kx::Object
#include <kxjvm170/kxjvm.hpp>

struct Number {
  static constexpr char kName[] = "java/lang/Number";
};

void Case(const kx::Class& c) { c.call_static<int>("f", kx::as<Number>(3)); }
