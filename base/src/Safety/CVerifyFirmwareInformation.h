// What the user enters with SAFE.VERIFYFW before a safety module firmware
// download: user name, password and the firmware's checksum. The firmware
// handler presents it to the module at the start of the download. It is
// forgotten (zeroed) when a download ends or 600 s after it was entered.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "CTimer.h"
#include "ITimerHandler.h"
#include "Safety/CSimulatedModuleParameters.h"

namespace Safety {

class CVerifyFirmwareInformation : public ITimerHandler
{
public:
    static constexpr std::chrono::seconds LIFETIME{600};
    // Values of `state`.
    static constexpr std::uint8_t EMPTY = 0;
    static constexpr std::uint8_t READY = 1;
    static constexpr std::uint8_t IN_USE = 2;

    CVerifyFirmwareInformation() : m_timer(this) {}

    // Stores the three values (texts zero-padded, cut at their sizes) as
    // ready, entered at `now`, and starts the expiry timer.
    void Set(const char* user, const char* password, std::uint32_t checksum,
             std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Ready and entered less than 600 s before `now`; older information is
    // forgotten here, as the expiry timer would have done.
    bool IsReady(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Zeroes the values; the state becomes empty.
    void Clear();
    void StopTimer() { (void)m_timer.Stop(); }
    // The expiry timer; inert in this program.
    void OnTimer() override { Clear(); }

    std::array<char, CSimulatedModuleParameters::USER_SIZE> user_name{};
    std::array<char, CSimulatedModuleParameters::PASSWORD_SIZE> password{};
    std::uint32_t checksum = 0;
    std::uint8_t state = EMPTY;

private:
    std::chrono::steady_clock::time_point m_entered{};
    CTimer m_timer;
};

}  // namespace Safety
