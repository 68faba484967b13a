#include "DriveOperational.h"

#include <atomic>

namespace {
std::atomic<bool> g_drive_operational{false};
}  // namespace

bool IsDriveOperational() { return g_drive_operational.load(std::memory_order_relaxed); }

void SetDriveOperational(bool operational) { g_drive_operational.store(operational, std::memory_order_relaxed); }
