// The low-priority housekeeping thread: SD card, network, run time and the
// other slow periodic work. It has no watchdog.
#pragma once

#include "C500msThread.h"

class C500msThreadLowPrio : public C500msThread
{
public:
    static constexpr const char* NAME = "500ms-LowPrio";
    static constexpr int PRIORITY = 8;

    C500msThreadLowPrio() = default;
    // Stops the thread while the object is still whole.
    ~C500msThreadLowPrio() override { Stop(); }

    std::uint16_t RegisterWatchdog(CWatchdogMonitors& monitors) override;
    // Nothing to do: this thread has no watchdog to kick.
    void BeforeCycle() override {}
    const char* Name() const override { return NAME; }
    int Priority() const override { return PRIORITY; }
    bool OnStart() override { return true; }
};
