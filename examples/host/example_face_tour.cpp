// A tour of the C++ face: JVM options, arrays, class tags, plain C++ types,
// the check of object arguments, Java exceptions, objects that end on
// another thread, and C++ functions as Java native methods. The module is
// the one the package was installed with, or argv[1]; argv[2] is a class
// path with examples/java/tour.
#include <cstdio>
#include <kxjvm170/kxjvm.hpp>
#include <string>
#include <thread>
#include <vector>

// Class tags name the Java classes whose descriptors the face deduces.
struct CharSequence {
  static constexpr char kName[] = "java/lang/CharSequence";
};
struct Form {
  static constexpr char kName[] = "java/text/Normalizer$Form";
};

struct Builder {
  static constexpr char kName[] = "java/lang/StringBuilder";
};

int add(int a, int b) { return a + b; }

// A native that takes and returns an object, through its tag; Java calls it
// on a thread of its own.
kx::Ref<Builder> tally(kx::Ref<Builder> into, const std::string& word) {
  into.call<kx::Ref<Builder>>("append", word + "=" + std::to_string(word.size()) + " ");
  return into;
}

// Splits text at spaces; a lambda without captures serves as well as a function.
constexpr auto words = [](const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ' ') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
};

int main(int argc, char** argv) {
  try {
    // Options and properties win over the configured ones; they apply when
    // this call starts the JVM (kx::VmRunningError says when one ran already).
    kx::Vm vm = kx::Vm::create(kx::VmOptions()
                                   .module(argc > 1 ? argv[1] : "")
                                   .class_path(argc > 2 ? argv[2] : "")
                                   .option("-Xmx700m")
                                   .property("tour.greeting", "hello"));
    kx::Class system = vm.find_class("java.lang.System");
    std::printf("tour.greeting = %s\n",
                system.call_static<std::string>("getProperty", "tour.greeting").c_str());

    // Arrays: deduced for primitive elements and for String[].
    kx::Class arrays = vm.find_class("java/util/Arrays");
    std::vector<std::int32_t> head =
        arrays.call_static<std::vector<std::int32_t>>("copyOf", std::vector<std::int32_t>{4, 5, 6}, 2);
    std::printf("copyOf: %d %d\n", head[0], head[1]);
    std::vector<std::string> parts = vm.find_class("java/lang/String")
                                         .construct(std::string("a,b,c"))
                                         .call<std::vector<std::string>>("split", std::string(","));
    std::printf("split: %zu parts, last %s\n", parts.size(), parts.back().c_str());

    // A large array's elements in place, without a copy.
    kx::Object big = arrays.call_static<kx::Object>("copyOf", kx::sig("([II)[I"),
                                                    std::vector<std::int32_t>{1, 2, 3}, 1000000);
    long long sum = 0;
    big.with_elements<std::int32_t>([&](const std::int32_t* data, std::size_t size) {
      for (std::size_t i = 0; i < size; ++i) sum += data[i];
    });
    std::printf("sum of a million ints: %lld\n", sum);

    // Class tags: descriptors deduced from the classes they name.
    kx::Ref<Form> nfd = vm.find_class("java/text/Normalizer$Form").get_static<kx::Ref<Form>>("NFD");
    const std::string accented = "\xC3\xA9";
    std::string decomposed = vm.find_class("java/text/Normalizer")
                                 .call_static<std::string>("normalize", kx::as<CharSequence>(accented), nfd);
    std::printf("NFD: %zu bytes\n", decomposed.size());

    // Plain C++ types where their value fits the Java type.
    std::size_t index = 2;
    std::string word = std::string("tour");
    std::printf("charAt(%zu) = %c\n", index,
                vm.find_class("java/lang/String").construct(word).call<char>("charAt", index));

    // An object of the wrong class under an explicit signature is refused
    // before the JVM sees it.
    kx::Object number = vm.find_class("java/lang/Integer")
                            .call_static<kx::Object>("valueOf", kx::sig("(I)Ljava/lang/Integer;"), 5);
    try {
      vm.find_class("java/lang/String")
          .call_static<std::string>("valueOf", kx::sig("([C)Ljava/lang/String;"), number);
    } catch (const kx::Error& e) {
      std::printf("refused: %s\n", e.what());
    }

    // Every failure on the Java side is a kx::JavaError.
    try {
      vm.find_class("no.such.Thing");
    } catch (const kx::JavaError& e) {
      std::printf("Java said: %s\n", e.what());
    }

    // C++ functions as Java native methods (tour.Counter, in the jar of
    // examples/java/tour, when its path is argv[2]).
    if (argc > 2) {
      kx::Class counter = vm.find_class("tour.Counter");
      counter.register_natives({kx::native<&add>("add"), kx::native<+words>("words"),
                                kx::native<&tally>("tally")});
      std::printf("%s\n", counter.call_static<std::string>("sumOfWords", "one two three").c_str());
      std::printf("%s\n", counter.call_static<std::string>("tallyOnThread", "one two three").c_str());
    }

    // Objects may end on another thread: their references go back to the
    // thread that made them, which deletes them on its next call.
    std::vector<kx::Object> made;
    for (int i = 0; i < 1000; ++i) made.push_back(vm.find_class("java/lang/Object").construct());
    std::thread([objects = std::move(made)]() mutable { objects.clear(); }).join();
    std::printf("max: %d\n", vm.find_class("java/lang/Math").call_static<int>("max", 3, 7));
    return 0;
  } catch (const kx::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
