// Threads: a kx::Global and a kx::Vm serve every thread at once, each
// thread's failures stay its own, and a thread that ends gives its bridge
// object back.
#include <atomic>
#include <thread>
#include <vector>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

using ThreadTest = FaceTest;

constexpr int kThreads = 8;

// Runs body(0) to body(count - 1), each on its own thread with its own copy of body. It joins them
// all before it returns, so a body may capture the caller's locals by reference.
template <typename F>
void OnThreads(int count, F body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t) threads.emplace_back(body, t);
  for (std::thread& thread : threads) thread.join();
}

TEST_F(ThreadTest, GlobalsServeEveryThreadAtOnce) {
  const kx::Global cls = probe.global();
  const kx::Global instance = probe.construct(42).global();
  std::atomic<int> wrong{0};
  OnThreads(kThreads, [&](int t) {
    try {
      kx::Global copy = instance;  // copied and destroyed on this thread
      for (int i = 0; i < 2000; ++i) {
        // i stays below 2000, so the threads use separate ranges: thread 3 sends 30000 to 31999. A
        // value that strayed from another thread would not match.
        const int v = t * 10000 + i;
        if (instance.call<int>("iI", v) != v) ++wrong;
        if (cls.call_static<int>("sI", v) != v) ++wrong;
        if (cls.construct(v).get<int>("value") != v) ++wrong;
        if (copy.get<int>("value") != 42) ++wrong;
        if (cls.get_static<std::string>("seen").empty()) ++wrong;
      }
    } catch (const std::exception& e) {
      // An exception that left the thread's function would end the whole process, so it is
      // reported here as a failure of this thread.
      ADD_FAILURE() << "thread " << t << ": " << e.what();
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  // Eight copies have been destroyed on other threads by now, and the original must still hold its
  // object.
  EXPECT_EQ(instance.get<int>("value"), 42);
}

// Every thread's failures carry its own text: the threads do not share a
// bridge object's last error.
TEST_F(ThreadTest, AVmCopyServesEveryThreadWithItsOwnErrors) {
  const kx::Vm vm = TheVm();
  std::atomic<int> wrong{0};
  // vm is captured by value, so each thread works with its own copy of it.
  OnThreads(kThreads, [vm, &wrong](int t) {
    try {
      kx::Class integer = vm.find_class("java.lang.Integer");
      for (int i = 0; i < 500; ++i) {
        // The leading x keeps the number from parsing, and the two indexes make the text unique:
        // thread 3 in round 17 sends x3.17. A message taken from another thread would carry other
        // digits.
        const std::string input = "x" + std::to_string(t) + "." + std::to_string(i);
        try {
          integer.call_static<int>("parseInt", input);
          ++wrong;
        } catch (const kx::JavaError& e) {
          if (e.what() != "java.lang.NumberFormatException: For input string: \"" + input + "\"") {
            ++wrong;
          }
        }
        // The same failure through a call with an object result. Here the message only has to
        // contain this thread's input.
        try {
          integer.call_static<kx::Object>(
              "valueOf", kx::sig("(Ljava/lang/String;)Ljava/lang/Integer;"), input);
          ++wrong;
        } catch (const kx::JavaError& e) {
          if (std::string(e.what()).find(input) == std::string::npos) ++wrong;
        }
        if (vm.find_class("java/lang/Math").call_static<int>("max", i, t) != std::max(i, t))
          ++wrong;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "thread " << t << ": " << e.what();
    }
  });
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ThreadTest, AThreadThatEndsGivesItsBridgeBack) {
  const kx::Vm vm = TheVm();
  auto one_call = [&vm](int) {
    EXPECT_EQ(vm.find_class("java/lang/Math").call_static<int>("abs", -3), 3);
  };
  OnThreads(1, one_call);  // the module's first-use work for threads is done now
  const int64_t before = LiveBlocks();
  // Four rounds of eight make 32 threads, so one block kept for each thread would raise the count
  // by 32.
  for (int round = 0; round < 4; ++round) OnThreads(kThreads, one_call);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(ThreadTest, AGlobalMayGoOnAnyThread) {
  kx::Global global = probe.construct(7).global();
  // The lambda is mutable because it assigns to its captured handle, which gives the reference up
  // on a thread that did not make it.
  std::thread([g = std::move(global)]() mutable {
    EXPECT_EQ(g.get<int>("value"), 7);
    g = kx::Global();
  }).join();
  // This time the handle is not cleared by hand but goes away together with the lambda that holds
  // it.
  kx::Global other = probe.construct(8).global();
  std::thread([g = std::move(other)] { EXPECT_EQ(g.get<int>("value"), 8); }).join();
}

}  // namespace
}  // namespace kx_face_test
