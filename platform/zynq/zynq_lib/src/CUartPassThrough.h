// The switch that passes the drive's service UART through to another
// device. The state is process-wide: 0 means pass-through on, any other
// value off (1 at program start). The drive core switches it off once, the
// first time it starts, and marks the object initialised.
#pragma once

#include <cstdint>

class CUartPassThrough
{
public:
    static std::uint8_t s_state;

    bool IsInitialized() const { return m_initialized != 0; }
    // Switches pass-through off and marks the object initialised.
    void Initialize();

    // UART.PASSTHROUGH: 1 while pass-through is on.
    static std::uint8_t GetSetting();
    static void SetSetting(std::uint8_t on);

private:
    std::uint8_t m_initialized = 0;
};
