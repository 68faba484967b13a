// The smart feedback adapter as a feedback channel uses it: an external
// feedback module with its own id, register window and signal monitors.
// This is the part the channel's monitor keywords need; the adapter's own
// initialisation, images and notifications join it later.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CSmartFeedbackAdapter
{
public:
    // Selector values of the monitor registers.
    static constexpr std::uint32_t MONITOR_HALL_STATE = 3148;
    static constexpr std::uint32_t MONITOR_SIGNAL_AMPLITUDE = 3124;
    static constexpr std::uint32_t MONITOR_SINE_COSINE = 3128;
    static constexpr std::uint32_t MONITOR_REGISTER_FIRST = 64;

    virtual ~CSmartFeedbackAdapter() = default;

    // 1-based number of the adapter.
    virtual std::uint16_t GetId() const = 0;
    // 32-bit write into the adapter's register window at a byte offset.
    virtual EStatus WriteRegister32(std::uint32_t offset, std::uint32_t value) = 0;
    // Monitors its description offers.
    virtual std::uint8_t GetMonitorCount() const = 0;
};
