// The "JVM is exiting" flag (see bootstrap/vm_exit.h).
#include "bootstrap/vm_exit.h"

#include <atomic>

namespace {

std::atomic<bool> g_jvmExiting{false};

}  // namespace

void MarkJvmExiting() { g_jvmExiting.store(true, std::memory_order_release); }

bool JvmExiting() { return g_jvmExiting.load(std::memory_order_acquire); }
