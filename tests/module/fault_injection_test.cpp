// Every shared-heap allocation of the start path and of a thread's first
// bridge calls fails once, in turn: each call gives one of its documented
// results, a failed call leaves nothing behind (by the heap's live-block
// count), a start that succeeds despite the failure has the JVM made as
// without it, the next call works, and nothing crashes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/module/module_test_support.h"

namespace {

using kx_module_test::AllocationFailed;
using kx_module_test::FailAllocation;
using kx_module_test::LiveBlocks;
using kx_module_test::ProcessResult;
using kx_module_test::TestHome;

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);

// What kx_fault_host printed for one failing allocation.
struct StartRun {
  bool clean = false;  // ended normally, status 0, no fault report
  HRESULT first = -1;
  bool failed = false;  // the allocation did fail
  bool first_works = false;
  HRESULT second = -1;
  bool second_works = false;
  std::string jvm;  // class path and input arguments of the JVM
  int64_t live = -1;
  std::string output;
};

StartRun RunStart(int64_t failing) {
  ProcessResult result = kx_module_test::RunWithDeadline(
      {kx_test::RequiredEnv("KX_TEST_FAULT_HOST"), std::to_string(failing), "/host/classes"}, {},
      std::chrono::seconds(60));
  StartRun run;
  run.output = result.output;
  run.clean = !result.timed_out && result.status == 0;
  for (const char* fault : {"fatal error", "AddressSanitizer", "runtime error"}) {
    if (result.output.find(fault) != std::string::npos) run.clean = false;
  }
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream item(line);
    std::string key;
    item >> key;
    uint32_t code = 0;
    int failed = 0, first_works = 0, second_works = 0;
    if (key == "first") {
      item >> std::hex >> code >> std::dec >> failed >> first_works;
      run.first = static_cast<HRESULT>(code);
      run.failed = failed != 0;
      run.first_works = first_works != 0;
    } else if (key == "second") {
      item >> std::hex >> code >> std::dec >> second_works;
      run.second = static_cast<HRESULT>(code);
      run.second_works = second_works != 0;
    } else if (key == "jvm") {
      run.jvm = line.substr(4);
    } else if (key == "live") {
      item >> run.live;
    }
  }
  return run;
}

// One process per failing allocation: the JVM can be made once per process.
TEST(FaultInjection, EveryAllocationOfTheStartFailsOnce) {
  TestHome home;
  const StartRun reference = RunStart(0);
  ASSERT_TRUE(reference.clean) << reference.output;
  ASSERT_EQ(reference.first, kOk) << reference.output;
  ASSERT_EQ(reference.second, KX_CLASS_PATH_NOT_USED) << reference.output;
  ASSERT_TRUE(reference.first_works && reference.second_works) << reference.output;
  ASSERT_FALSE(reference.jvm.empty()) << reference.output;

  constexpr int kParallel = 4;
  std::map<HRESULT, int> outcomes;
  int64_t failing = 1;
  for (bool more = true; more && failing < 5000; failing += kParallel) {
    std::vector<std::future<StartRun>> runs;
    for (int i = 0; i < kParallel; ++i)
      runs.push_back(std::async(std::launch::async, RunStart, failing + i));
    for (int i = 0; i < kParallel; ++i) {
      StartRun run = runs[i].get();
      SCOPED_TRACE("allocation " + std::to_string(failing + i));
      if (!run.failed) {
        more = false;  // the start needs fewer allocations
        continue;
      }
      ++outcomes[run.first];
      EXPECT_TRUE(run.clean) << run.output;
      if (run.first == kFail) {
        // Nothing was started: the next call starts the JVM, with its class path.
        EXPECT_FALSE(run.first_works);
        EXPECT_EQ(run.second, kOk) << run.output;
      } else {
        // The JVM was made: only the bridge object can be missing.
        EXPECT_TRUE(run.first == kOk || run.first == kOutOfMemory) << run.output;
        EXPECT_EQ(run.first_works, run.first == kOk);
        EXPECT_EQ(run.second, KX_CLASS_PATH_NOT_USED) << run.output;
      }
      EXPECT_TRUE(run.second_works) << run.output;
      EXPECT_EQ(run.jvm, reference.jvm) << "the JVM was not made as without the failure";
      // Fewer is allowed: a failed cache (the log file name) is not filled.
      EXPECT_LE(run.live, reference.live) << "a block was left behind";
    }
  }
  std::printf("start path: %lld allocations; %d succeeded, %d E_FAIL, %d E_OUTOFMEMORY\n",
              static_cast<long long>(failing - 1), outcomes[kOk], outcomes[kFail],
              outcomes[kOutOfMemory]);
  EXPECT_GT(outcomes[kFail], 0);
  EXPECT_EQ(outcomes[kOutOfMemory], 1) << "the bridge object alone";
}

// A thread's first calls: attachment, the registry's records, a class, a
// call, a string; then the same calls again without a failure.
struct CallsResult {
  HRESULT find = -1, call = -1, text = -1, env = -1;
  bool sane = true;       // results documented; a failure explains itself
  bool complete = false;  // every call succeeded, with the right text
};

bool Documented(HRESULT result) {
  return result == kOk || result == kFail || result == kOutOfMemory;
}

// After a failure the bridge holds a record whose text it can give, unless
// the record itself could not be made.
bool Explained(IKX_JavaVM* vm) {
  IKX_String* text = nullptr;
  HRESULT got = vm->GetLastErrorText(&text);
  if (got != kOk) return got == kFail || got == kOutOfMemory;
  const char16_t* chars = nullptr;
  bool ok = text->GetText(&chars) == kOk && chars != nullptr && chars[0] != 0;
  text->Release();
  return ok;
}

CallsResult FirstCalls(IKX_JavaVM* vm) {
  CallsResult result;
  jclass type = nullptr;
  result.find = vm->FindClass(&type, "java/lang/Integer");
  if (result.find == kFail && !Explained(vm)) result.sane = false;
  if (result.find == kOk) {
    jobject text = nullptr;
    result.call = vm->CallStaticObjectMethod(&text, type, "toString", "(I)Ljava/lang/String;", 42);
    if (result.call == kFail && !Explained(vm)) result.sane = false;
    if (result.call == kOk) {
      IKX_String* copy = nullptr;
      result.text = vm->GetString(&copy, static_cast<jstring>(text));
      const char16_t* chars = nullptr;
      if (result.text == kOk) {
        result.complete = copy->GetText(&chars) == kOk && std::u16string(chars) == u"42";
        copy->Release();
      }
      vm->DeleteLocalRef(text);
    }
    vm->DeleteLocalRef(type);
  }
  JNIEnv* env = nullptr;
  result.env = vm->GetJNIEnv(&env);
  if (result.env != kOk) result.complete = false;
  result.sane = result.sane && Documented(result.find) &&
                (result.call == -1 || Documented(result.call)) &&
                (result.text == -1 || Documented(result.text)) && Documented(result.env);
  return result;
}

TEST(FaultInjection, EveryAllocationOfAThreadsFirstCallsFailsOnce) {
  TestHome home;
  kx_module_test::HostModule module = kx_module_test::LoadHostModule();
  ASSERT_NE(module.Create, nullptr);
  module.SetDebugMode(0);  // no JVM message may take the failing allocation
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(module.Create(&vm, nullptr), kOk);
  JNIEnv* env = nullptr;
  ASSERT_EQ(vm->GetJNIEnv(&env), kOk);
  const int java_threads = kx_module_test::LiveJavaThreads(env);
  // Once without a failure, for whatever a first use makes once per process.
  std::thread([vm] { EXPECT_TRUE(FirstCalls(vm).complete); }).join();

  int failed_finds = 0;
  int64_t failing = 1;
  for (bool failed = true; failed && failing < 2000; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing));
    const int64_t before = LiveBlocks();
    IKX_JavaVM* fresh = nullptr;  // no record of an earlier round
    ASSERT_EQ(module.Create(&fresh, nullptr), kOk);
    CallsResult first, again;
    std::thread([&] {
      FailAllocation(failing);
      first = FirstCalls(fresh);
      failed = AllocationFailed();
      FailAllocation(0);
      again = FirstCalls(fresh);
    }).join();
    if (first.find != kOk) ++failed_finds;
    EXPECT_TRUE(first.sane);
    EXPECT_TRUE(again.complete) << again.find << " " << again.call << " " << again.text;
    fresh->Release();
    EXPECT_EQ(LiveBlocks(), before);
    EXPECT_EQ(kx_module_test::LiveJavaThreads(env), java_threads) << "the thread stayed attached";
  }
  std::printf("first calls of a thread: %lld allocations, %d of them failed FindClass\n",
              static_cast<long long>(failing - 2), failed_finds);
  // At least the attachment and its record in the registry.
  EXPECT_GE(failed_finds, 2);
  vm->Release();
}

}  // namespace
