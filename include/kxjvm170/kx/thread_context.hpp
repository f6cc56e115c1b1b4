// Each thread's bridge object.
//
// A bridge object keeps one last-error record and must not be called from two
// threads at once, so the face gives every thread that uses it a bridge
// object of its own, made with KX_CreateJavaVM on the thread's first use
// (the module attaches the thread then) and released when the thread ends.
// The thread's JNIEnv is looked up once with it. A kx::Object or kx::Class
// holds a reference on the context of the thread that made it, so the bridge
// it deletes its references through outlives it.
//
// Contexts are found by the module's KX_CreateJavaVM, so a thread has one per
// module, whatever number of kx::Vm values it uses.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "kxjvm170/kx/errors.hpp"

namespace kx::detail {

using CreateFunction = HRESULT (*)(IKX_JavaVM** out, const char16_t* class_path);

// A class looked up for the argument check, by its descriptor; a global
// reference of the context's thread, deleted when the thread ends.
struct CachedClass {
  std::string descriptor;
  jclass cls;
};

struct Context {
  Context(CreateFunction create_function, IKX_JavaVM* thread_bridge, JNIEnv* thread_env,
          Context* next_context)
      : create(create_function),
        bridge(thread_bridge),
        env(thread_env),
        thread(std::this_thread::get_id()),
        next(next_context) {}

  CreateFunction create;
  IKX_JavaVM* bridge;  // one reference, released with the context
  JNIEnv* env;
  std::thread::id thread;
  // The thread's list, every Object made here and every reference handed
  // back. Changed by the own thread alone while it runs, under lock after.
  std::uint32_t refs = 1;
  Context* next;
  std::vector<CachedClass> classes;  // own thread only

  // References of this thread whose Object went on another thread: deleted
  // here on the thread's next call into Java, or left to the thread's end.
  std::mutex lock;
  std::vector<jobject> handed_back;      // under lock: class and object of each
  // Under lock, or read by the own thread, its only writer: the thread has
  // ended, or the native method call the context was made for has returned.
  bool ended = false;
  std::atomic<bool> has_handed_back{false};
};

// Trivial, so that they may be read at any time of the thread's life.
inline thread_local Context* t_contexts = nullptr;
// The thread's list has been dropped: the thread is ending, or, on the main
// thread, the process is exiting, and the module's own exit work may already
// have detached the thread. From then on handles that go on this thread
// call nothing: their references go with the thread or the process.
inline thread_local bool t_contexts_closed = false;

inline bool on_own_thread(const Context* context) {
  return context->thread == std::this_thread::get_id();
}

// Called on the context's own thread only, while it runs.
inline void add_ref(Context* context) { ++context->refs; }

inline void destroy(Context* context) noexcept {
  context->bridge->Release();
  delete context;
}

// On the own thread, while it runs.
inline void release(Context* context) noexcept {
  if (--context->refs == 0) destroy(context);
}

// Deletes the references that other threads handed back; on the own thread.
KX_FACE_COLD inline void take_back(Context* context) noexcept {
  std::vector<jobject> refs;
  {
    std::lock_guard<std::mutex> guard(context->lock);
    refs.swap(context->handed_back);
    context->has_handed_back.store(false, std::memory_order_relaxed);
  }
  for (jobject ref : refs) {
    if (ref != nullptr) context->env->DeleteLocalRef(ref);
  }
  context->refs -= static_cast<std::uint32_t>(refs.size() / 2);  // the list's stays
}

// What every call into Java on the own thread does first.
inline void take_back_if_any(Context* context) noexcept {
  if (context->has_handed_back.load(std::memory_order_relaxed)) take_back(context);
}

// An Object's references and its reference on the context, given up on a
// thread that is not the context's. The own thread deletes the references;
// once it has ended they went with it, and the last one out frees the
// context.
inline void hand_back(Context* context, jobject ref, jobject cls) noexcept {
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(context->lock);
    if (!context->ended) {
      std::vector<jobject>& list = context->handed_back;
      try {
        if (list.capacity() - list.size() < 2) list.reserve(2 * list.capacity() + 16);
      } catch (...) {
        return;  // no memory: the references stay until the thread ends
      }
      // A pair per Object, each holding one reference on the context;
      // reserve made room, so neither push throws.
      list.push_back(cls);
      list.push_back(ref);
      context->has_handed_back.store(true, std::memory_order_relaxed);
      return;
    }
    last = --context->refs == 0;
  }
  if (last) destroy(context);
}

// The thread ends: its cached classes go, its handed-back references go
// with the thread, and the list lets go of the context.
inline void end_thread(Context* context) noexcept {
  for (const CachedClass& cached : context->classes) context->env->DeleteGlobalRef(cached.cls);
  context->classes.clear();
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(context->lock);
    context->ended = true;
    context->refs -= static_cast<std::uint32_t>(context->handed_back.size() / 2);
    context->handed_back.clear();
    last = --context->refs == 0;
  }
  if (last) destroy(context);
}

// Ends a thread's list of contexts.
inline void release_list(Context* context) noexcept {
  while (context != nullptr) {
    Context* next = context->next;
    end_thread(context);
    context = next;
  }
}

// Ends a context of native_context (below) as its call returns: it leaves
// the thread's list while the JVM still has the thread attached.
inline void end_native_context(Context* context) noexcept {
  for (Context** link = &t_contexts; *link != nullptr; link = &(*link)->next) {
    if (*link == context) {
      *link = context->next;
      break;
    }
  }
  end_thread(context);
}

#if defined(_WIN32)
// On Windows the list also sits in a fiber-local slot, whose callback the
// system runs with the slot's value when the thread ends. A C++
// thread-local destructor cannot do it there: with MinGW's emulated
// thread-locals the other thread-local variables (the list among them) are
// gone by the time it runs, and every thread's bridges would be kept.
inline void WINAPI release_thread_list(void* list) noexcept {
  t_contexts_closed = true;
  t_contexts = nullptr;
  release_list(static_cast<Context*>(list));
}

inline void keep_for_thread_end(Context* list) {
  static const DWORD slot = FlsAlloc(&release_thread_list);
  if (slot != FLS_OUT_OF_INDEXES) FlsSetValue(slot, list);
}
#else
// Drops the thread's list at thread end. C++ thread-local destructors run
// before the module's own thread detach, so the bridges are released while
// the thread is still attached.
struct ContextReaper {
  ContextReaper() = default;
  ContextReaper(const ContextReaper&) = delete;
  ContextReaper& operator=(const ContextReaper&) = delete;
  ~ContextReaper() {
    t_contexts_closed = true;
    Context* context = t_contexts;
    t_contexts = nullptr;
    release_list(context);
  }
};

inline void keep_for_thread_end(Context*) {
  static thread_local ContextReaper reaper;
  (void)reaper;
}
#endif

inline Context* find_context(CreateFunction create) {
  for (Context* context = t_contexts; context != nullptr; context = context->next) {
    if (context->create == create) return context;
  }
  return nullptr;
}

// A new bridge object of the calling thread (or adopted, with its JNIEnv
// when the caller has it) in a context at the head of the thread's list.
// Throws Error when the thread cannot have one.
inline Context* push_context(CreateFunction create, IKX_JavaVM* adopted, JNIEnv* env = nullptr) {
  if (t_contexts_closed) {
    if (adopted != nullptr) adopted->Release();
    throw_error("the thread is ending; it cannot reach Java any more", kFail);
  }
  IKX_JavaVM* bridge = adopted;
  if (bridge == nullptr) {
    const HRESULT result = create(&bridge, nullptr);
    if (failed(result) || bridge == nullptr) {
      throw_error("KX_CreateJavaVM failed with " + hresult_text(result), result);
    }
  }
  const HRESULT result = env != nullptr ? 0 : bridge->GetJNIEnv(&env);
  if (failed(result) || env == nullptr) {
    try {
      throw_bridge_error(bridge, result);
    } catch (...) {
      bridge->Release();
      throw;
    }
  }
  auto* context = new (std::nothrow) Context(create, bridge, env, t_contexts);
  if (context == nullptr) {
    bridge->Release();
    throw_error("out of memory", kOutOfMemory);
  }
  t_contexts = context;
  return context;
}

// The calling thread's context for the module of create, made on first use.
// adopted, when given, is a new bridge object of this thread that the
// context takes over (or releases, when the thread has one already).
// Throws Error when the thread cannot have one.
inline Context* thread_context(CreateFunction create, IKX_JavaVM* adopted = nullptr) {
  if (Context* found = find_context(create)) {
    if (adopted != nullptr) adopted->Release();
    take_back_if_any(found);
    return found;
  }
  Context* context = push_context(create, adopted);
  keep_for_thread_end(context);
  return context;
}

// A context for the length of one native method call, ended by
// end_native_context when the call returns: what the call receives and
// makes are local references of its frame, and an Object kept beyond it
// then says so instead of reaching a reference that is gone. It shares the
// bridge object of the thread's own context where there is one; on a
// thread that Java started it has one of its own, and nothing of it is
// left for the thread's end (which comes after the JVM has detached it).
inline Context* native_context(CreateFunction create) {
  Context* outer = find_context(create);
  if (outer == nullptr) return push_context(create, nullptr);
  take_back_if_any(outer);
  outer->bridge->AddRef();
  return push_context(create, outer->bridge, outer->env);
}

}  // namespace kx::detail
