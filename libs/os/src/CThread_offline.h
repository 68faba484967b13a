// The PC side of vrx::CThread: the guarded thread body that reports any
// exception of the entry and ends the thread, and the report of a fatal
// processor signal, after which the process ends.
#pragma once

#include <atomic>
#include <cstdint>

namespace vrx::offline {

// Source path text of the thread's assertions and reports.
inline constexpr const char* kThreadSource = "platform/zynq/zynq_lib/src/offline/CThread_offline";

// Runs entry(context); an exception sets the crash flag, is logged with the
// thread's name (source Thread, level Info) and ends the thread normally.
void RunThreadBody(const char* name, void (*entry)(void*), void* context, std::atomic<std::uint8_t>* crash_flag);

// Installs, once per process, a handler for SIGSEGV, SIGBUS, SIGFPE and
// SIGILL that writes "Fatal signal <n> in thread <name>" on the error stream
// and hands the signal on to the handler that was there before, so the
// process ends as it would have. A thread cannot go on after such a fault.
void InstallFatalSignalReport();

}  // namespace vrx::offline
