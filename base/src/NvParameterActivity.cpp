#include "NvParameterActivity.h"

#include <atomic>
#include <exception>
#include <utility>

namespace NvParameters {

namespace {
std::atomic<bool> g_no_load_or_save_running{true};
// Set and taken away on main while no load runs (the drive core's build and
// teardown); read by the thread that ends a load.
LoadEndedListener g_load_ended_listener;
}  // namespace

bool IsNoLoadOrSaveRunning() { return g_no_load_or_save_running.load(std::memory_order_relaxed); }

void SetNoLoadOrSaveRunning(bool idle) { g_no_load_or_save_running.store(idle, std::memory_order_relaxed); }

void SetLoadEndedListener(LoadEndedListener listener) { g_load_ended_listener = std::move(listener); }

CLoadRunning::~CLoadRunning()
{
    SetNoLoadOrSaveRunning(m_idle_before);
    // The outermost mark, and not while an exception takes the load down.
    if (m_idle_before && std::uncaught_exceptions() == 0 && g_load_ended_listener) {
        g_load_ended_listener();
    }
}

}  // namespace NvParameters
