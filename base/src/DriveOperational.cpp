#include "DriveOperational.h"

#include <atomic>

namespace DriveOperational {

namespace {
std::atomic<bool> g_operational{false};

Notifier& TheNotifier()
{
    static Notifier notifier;
    return notifier;
}
}  // namespace

bool IsDriveOperational()
{
    return g_operational.load(std::memory_order_acquire);
}

void SetDriveOperational()
{
    g_operational.store(true, std::memory_order_release);
    TheNotifier().Notify(true);
}

void Reset()
{
    g_operational.store(false, std::memory_order_release);
    TheNotifier().DeleteAllObservers();
}

Notifier& GetNotifier()
{
    return TheNotifier();
}

}  // namespace DriveOperational
