#include "Safety/CVerifyFirmwareInformation.h"

#include <cstring>

namespace Safety {

void CVerifyFirmwareInformation::Set(const char* user, const char* secret, std::uint32_t sum,
                                     std::chrono::steady_clock::time_point now)
{
    Clear();
    std::memcpy(user_name.data(), user, strnlen(user, CSimulatedModuleParameters::USER_SIZE));
    std::memcpy(password.data(), secret, strnlen(secret, CSimulatedModuleParameters::PASSWORD_SIZE));
    checksum = sum;
    state = READY;
    m_entered = now;
    (void)m_timer.Start();
}

bool CVerifyFirmwareInformation::IsReady(std::chrono::steady_clock::time_point now)
{
    if (state == READY && now - m_entered >= LIFETIME) {
        Clear();
    }
    return state == READY;
}

void CVerifyFirmwareInformation::Clear()
{
    user_name.fill(0);
    password.fill(0);
    checksum = 0;
    state = EMPTY;
}

}  // namespace Safety
