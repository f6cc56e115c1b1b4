// expect: compiles
// The control case: the forms of the contract, which the failing cases differ from.
#include <kxjvm170/kxjvm.hpp>

int Case() {
  kx::Vm vm = kx::Vm::create("/path/to/classes");
  kx::Class math = vm.find_class("java/lang/Math");
  int m = math.call_static<int>("max", 3, 7);
  std::string v = vm.find_class("java/lang/System")
                      .call_static<std::string>("getProperty", std::string("java.version"));
  kx::Object sb = vm.find_class("java/lang/StringBuilder").construct(std::string("a"));
  sb.call<kx::Object>("append", kx::sig("(I)Ljava/lang/StringBuilder;"), 5);
  std::string s = sb.call<std::string>("toString");
  try {
    vm.find_class("java/lang/Integer").call_static<int>("parseInt", std::string("x"));
  } catch (const kx::JavaError& e) {
    return e.code();
  }
  return m + static_cast<int>(v.size() + s.size());
}
