#include "NvParameterActivity.h"

#include <atomic>

namespace NvParameters {

namespace {
std::atomic<bool> g_no_load_or_save_running{true};
}  // namespace

bool IsNoLoadOrSaveRunning() { return g_no_load_or_save_running.load(std::memory_order_relaxed); }

void SetNoLoadOrSaveRunning(bool idle) { g_no_load_or_save_running.store(idle, std::memory_order_relaxed); }

}  // namespace NvParameters
