// Ownership: handles are move-only and delete their references, no call
// leaves a JNI local reference behind (counted by the JVM itself), and a
// handle refuses the threads it does not belong to.
#include <functional>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

// These checks run at compile time, so a handle that became copyable breaks the build. Two copies
// of an Object would each delete the same local reference.
static_assert(!std::is_copy_constructible_v<kx::Object> && !std::is_copy_assignable_v<kx::Object>);
static_assert(!std::is_copy_constructible_v<kx::Class> && !std::is_copy_assignable_v<kx::Class>);
static_assert(std::is_nothrow_move_constructible_v<kx::Object> &&
              std::is_nothrow_move_assignable_v<kx::Object>);
static_assert(std::is_nothrow_move_constructible_v<kx::Class>);
// A Global may be copied, yet its move must not throw. A std::vector that grows moves its elements
// only if that holds and otherwise copies them.
static_assert(std::is_copy_constructible_v<kx::Global> &&
              std::is_nothrow_move_constructible_v<kx::Global>);
static_assert(std::is_copy_constructible_v<kx::Vm> && std::is_copy_assignable_v<kx::Vm>);
static_assert(std::is_nothrow_destructible_v<kx::Object> &&
              std::is_nothrow_destructible_v<kx::Global>);

using OwnershipTest = FaceTest;

// This calibrates the counter the other tests rely on. A raw reference made through the JNIEnv
// must raise the count by exactly one and its deletion must lower it again, or an unchanged count
// would prove nothing.
TEST_F(OwnershipTest, TheCounterSeesALeakedReference) {
  const int before = LocalRefCount();
  JNIEnv* env = TheVm().env();
  jobject leaked = env->NewLocalRef(probe.ref());
  EXPECT_EQ(LocalRefCount(), before + 1);
  env->DeleteLocalRef(leaked);
  EXPECT_EQ(LocalRefCount(), before);
}

TEST_F(OwnershipTest, NoLocalReferencesAreLeftAfter100000Calls) {
  const kx::Sig make = kx::sig("()Ljava/lang/Object;");
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  const std::string bad_text = "\xC3";
  // Each entry is one kind of call, and its temporaries die inside the lambda, so whatever the
  // count gains over the loop was left behind by the call itself. The lambdas capture by
  // reference, so the vector must not outlive the locals above it.
  const std::vector<std::function<void(int)>> kinds = {
      [&](int i) { EXPECT_EQ(object.call<int>("iI", i), i); },
      [&](int i) { EXPECT_EQ(probe.call_static<std::int64_t>("sJ", std::int64_t{i}), i); },
      [&](int) { EXPECT_TRUE(probe.call_static<bool>("sZ", true)); },
      [&](int) { EXPECT_EQ(probe.call_static<std::string>("sText", "text"), "text"); },
      [&](int) { EXPECT_EQ(object.call<char16_t>("iC", u'x'), u'x'); },
      [&](int) { EXPECT_TRUE(probe.call_static<kx::Object>("make", make)); },
      [&](int i) { EXPECT_EQ(probe.construct(i).get<int>("value"), i); },
      [&](int) { EXPECT_TRUE(TheVm().find_class("kxface/Probe")); },
      [&](int) {
        object.set("fiText", "t");
        EXPECT_EQ(object.get<std::string>("fiText"), "t");
      },
      [&](int) {
        EXPECT_EQ(probe.call_static<std::vector<std::uint8_t>>("sBytes", kx::sig("([B)[B"), bytes),
                  bytes);
      },
      [&](int i) { EXPECT_EQ(object.global().call<int>("iI", i), i); },
      [&](int) { EXPECT_FALSE(probe.call_static<std::optional<std::string>>("nothing")); },
      [&](int) {
        EXPECT_EQ(
            probe.get_static<kx::Object>("fsList", kx::sig("Ljava/util/List;")).call<int>("size"),
            2);
      },
      [&](int i) {
        // This is entry 13 of 16, so it sees i = 13, 29, 45 and so on. Since 97 and 16 share no
        // factor, the throwing branch is reached, first at i = 1261 (97 * 13, and 1261 % 16 = 13)
        // and then once in 1552 rounds. The other rounds construct from text.
        if (i % 97 != 0) {
          EXPECT_EQ(probe.construct(std::string("abc")).get<int>("value"), 3);
          return;
        }
        EXPECT_THROW(probe.call_static<int>("sThrowInt", "x"), kx::JavaError);
        EXPECT_THROW(object.call<int>("iThrowInt", "x"), kx::JavaError);
        EXPECT_THROW(probe.construct(true), kx::JavaError);
      },
      // A conversion that fails after two strings were made for the call.
      [&](int) {
        EXPECT_THROW(probe.call_static<std::string>("units", "made", "too", bad_text), kx::Error);
      },
      [&](int) {
        EXPECT_EQ(object.call<kx::Object>("self", kx::sig("()Lkxface/Probe;")).get<int>("value"),
                  0);
      },
  };
  object.call<int>("iI", 0);  // the object keeps its class from its first instance call on
  // Taken after the warm-up call, so the class reference that the object now holds is part of the
  // baseline and does not look like a leak of one.
  const int before = LocalRefCount();
  for (int i = 0; i < 100000; ++i) {
    kinds[i % kinds.size()](i);
    // EXPECT failures do not stop the loop, so without this break one broken kind would report
    // itself up to 6250 times.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(LocalRefCount(), before);
}

TEST_F(OwnershipTest, MovesHandOverTheReference) {
  const int before = LocalRefCount();
  kx::Object first = probe.construct(1);
  // The raw value is kept to show that a move passes on the same reference. A move that made a new
  // reference to the same Java object would fail the comparisons below.
  const jobject ref = first.ref();
  kx::Object second = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(second.ref(), ref);
  kx::Object third = probe.construct(2);
  third = std::move(second);  // the second object's reference goes now
  EXPECT_EQ(third.ref(), ref);
  // Two objects were constructed, but the assignment deleted the reference to the second one,
  // which leaves one.
  EXPECT_EQ(LocalRefCount(), before + 1);
  third = kx::Object();
  EXPECT_EQ(LocalRefCount(), before);

  kx::Object released = probe.construct(3);
  // After release() the handle is empty and the caller owns the raw reference, so the count stays
  // one up until the explicit delete.
  jobject raw = released.release();
  EXPECT_FALSE(released);
  EXPECT_EQ(LocalRefCount(), before + 1);
  TheVm().bridge()->DeleteLocalRef(raw);
  EXPECT_EQ(LocalRefCount(), before);

  // Moving the Class into an Object keeps the reference but gives up the static side. The call
  // below therefore runs getName on the java.lang.Class instance.
  kx::Object sliced = TheVm().find_class("kxface.Probe");  // a Class is an Object
  EXPECT_EQ(sliced.call<std::string>("getName"), "kxface.Probe");
}

TEST_F(OwnershipTest, AHandleRefusesOtherThreads) {
  std::string what;
  std::thread([&] {
    try {
      object.call<int>("iI", 1);
    } catch (const kx::Error& e) {
      what = e.what();
    }
  }).join();
  EXPECT_NE(what.find("thread other than the one that made it"), std::string::npos) << what;
  what.clear();
  std::thread([&] {
    try {  // nor may it be another thread's argument
      TheVm().find_class("kxface.Probe").call_static<std::string>(
          "kind", kx::sig("(Ljava/lang/Object;)Ljava/lang/String;"), object);
    } catch (const kx::Error& e) {
      what = e.what();
    }
  }).join();
  EXPECT_NE(what.find("thread other than the one that made it"), std::string::npos) << what;

}

// Objects destroyed on another thread hand their references back: the own
// thread deletes them on its next call into Java. Round after round of
// kPerRound (with and without their class looked up) leaves nothing.
TEST_F(OwnershipTest, ObjectsDestroyedOnAnotherThreadLeaveNothing) {
  if (!CanCountLocalRefs()) GTEST_SKIP() << "the JVM has no JVMTI to count references with";
  constexpr int kPerRound = 4000;
  object.call<int>("iI", 0);
  const int before = LocalRefCount();
  for (int round = 0; round < 10; ++round) {
    std::vector<kx::Object> made;
    for (int i = 0; i < kPerRound; ++i) {
      made.push_back(probe.construct(i));
      if (i % 2 == 0) made.back().call<int>("iI", i);  // the Object keeps its class too
    }
    made.push_back(TheVm().find_class("java.lang.String"));
    EXPECT_EQ(LocalRefCount(), before + kPerRound * 3 / 2 + 1);
    std::thread([handles = std::move(made)]() mutable { handles.clear(); }).join();
    EXPECT_EQ(object.call<int>("iI", round), round);
    ASSERT_EQ(LocalRefCount(), before) << "round " << round;
  }
}

// Objects of a thread that has ended go when they are destroyed: their
// references went with the thread, and the last one frees the context.
TEST_F(OwnershipTest, ObjectsOfAThreadThatEndedMayStillGo) {
  std::vector<kx::Object> made;
  std::thread([&made] {
    kx::Class cls = TheVm().find_class("kxface.Probe");
    for (int i = 0; i < 100; ++i) made.push_back(cls.construct(i));
    made.push_back(std::move(cls));
  }).join();
  const std::string what = KX_EXPECT_ERROR(made[0].call<int>("hashCode"), kx::Error, kFail, 0);
  EXPECT_NE(what.find("thread other than the one that made it"), std::string::npos) << what;
  made.clear();
  EXPECT_EQ(object.call<int>("iI", 1), 1);
}

}  // namespace
}  // namespace kx_face_test
