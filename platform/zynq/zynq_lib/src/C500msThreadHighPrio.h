// The high-priority housekeeping thread (fans, position feedback), watched
// by its own thread watchdog that every cycle kicks.
#pragma once

#include "C500msThread.h"
#include "CThreadWatchdog.h"

class C500msThreadHighPrio : public C500msThread
{
public:
    static constexpr const char* NAME = "500ms-HighPrio";
    static constexpr int PRIORITY = 14;
    static constexpr std::uint32_t WATCHDOG_RELOAD = 800;
    static constexpr std::uint8_t WATCHDOG_ID = 5;

    C500msThreadHighPrio();
    // Stops the thread while the object (and its watchdog) is still whole.
    ~C500msThreadHighPrio() override { Stop(); }

    // Enters the watchdog in the collection; 1 when the collection is full.
    std::uint16_t RegisterWatchdog(CWatchdogMonitors& monitors) override;
    // Kicks the watchdog.
    void BeforeCycle() override;
    const char* Name() const override { return NAME; }
    int Priority() const override { return PRIORITY; }
    bool OnStart() override { return true; }

    CThreadWatchdog& GetWatchdog() { return m_watchdog; }

private:
    CThreadWatchdog m_watchdog;
};
