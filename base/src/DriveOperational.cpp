#include "DriveOperational.h"

#include <atomic>

namespace {
std::atomic<bool> g_drive_operational{false};
}  // namespace

bool IsDriveOperational() { return g_drive_operational.load(std::memory_order_relaxed); }

void SetDriveOperational(bool operational) { g_drive_operational.store(operational, std::memory_order_relaxed); }

namespace {
std::atomic<bool> g_fallback_modes[2]{false, false};
}  // namespace

bool IsDriveInFallbackMode()
{
    return g_fallback_modes[0].load(std::memory_order_relaxed) || g_fallback_modes[1].load(std::memory_order_relaxed);
}

void SetDriveFallbackMode(std::size_t which, bool set)
{
    if (which < 2) {
        g_fallback_modes[which].store(set, std::memory_order_relaxed);
    }
}

namespace {
std::atomic<bool> g_drive_simulated{false};
}  // namespace

bool IsDriveSimulated()
{
    return g_drive_simulated.load(std::memory_order_relaxed);
}

void SetDriveSimulated(bool simulated)
{
    g_drive_simulated.store(simulated, std::memory_order_relaxed);
}

namespace {
std::atomic<std::uint32_t> g_drive_fault_word{0};
std::atomic<bool> g_flash_error{false};
std::atomic<std::uint32_t> g_drive_warning_word{0};
}  // namespace

std::uint32_t GetDriveFaultWord()
{
    return g_drive_fault_word.load(std::memory_order_relaxed);
}

void RaiseDriveFaultBits(std::uint32_t bits)
{
    g_drive_fault_word.fetch_or(bits, std::memory_order_relaxed);
}

void SetFlashErrorFlag()
{
    g_flash_error.store(true, std::memory_order_relaxed);
}

bool TakeFlashErrorFlag()
{
    return g_flash_error.exchange(false, std::memory_order_relaxed);
}

void ResetDriveFaults()
{
    g_drive_fault_word.store(0, std::memory_order_relaxed);
    g_flash_error.store(false, std::memory_order_relaxed);
    g_drive_warning_word.store(0, std::memory_order_relaxed);
}

std::uint32_t GetDriveWarningWord()
{
    return g_drive_warning_word.load(std::memory_order_relaxed);
}

void RaiseDriveWarningBits(std::uint32_t bits)
{
    g_drive_warning_word.fetch_or(bits, std::memory_order_relaxed);
}
