// The example host in the C++ face: start Java, call static and instance
// methods with deduced and explicit signatures, and catch a Java exception.
// The module is the one the package was installed with, or argv[1].
#include <cstdio>
#include <kxjvm170/kxjvm.hpp>

int main(int argc, char** argv) {
  try {
    kx::Vm vm = kx::Vm::create("", argc > 1 ? argv[1] : "");
    std::string version =
        vm.find_class("java.lang.System").call_static<std::string>("getProperty", "java.version");
    std::printf("java.version = %s\n", version.c_str());

    int larger = vm.find_class("java/lang/Math").call_static<int>("max", 3, 7);
    kx::Object text = vm.find_class("java/lang/StringBuilder").construct(std::string("a"));
    text.call<kx::Object>("append", kx::sig("(I)Ljava/lang/StringBuilder;"), larger);
    std::printf("%s\n", text.call<std::string>("toString").c_str());  // a7

    try {
      vm.find_class("java/lang/Integer").call_static<int>("parseInt", "x");
    } catch (const kx::JavaError& e) {
      std::printf("Java exception: %s (code %d)\n", e.what(), e.code());
    }
    return 0;
  } catch (const kx::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
