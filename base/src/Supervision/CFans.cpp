#include "CFans.h"

#include "CHwInterface.h"
#include "CRegenControl.h"
#include "Log.h"

namespace {
constexpr const char* FANS_LOG_PATH = "base/src/Supervision/CFans";
constexpr std::uint16_t REGEN_SENSOR_BIT = 0x8;
}  // namespace

CFans::CFans(CHwInterface& hw, CTemperatureSensorManager& sensors, CRegenControl& regen) : m_regen(regen)
{
    CSystemInfo& info = hw.GetSystemInfo();
    const auto control_count = static_cast<std::uint8_t>(info.GetControlFactoryParams().Fans().GetCount());
    const auto power_count = static_cast<std::uint8_t>(info.GetPowerFactoryParams().Fans().GetFanCount());
    if (control_count != 0 && power_count != 0) {
        VRX_LOG(FANS_LOG_PATH, Log::Thread, Log::Error,
                "Fan control configured for power board and control board. Power fan count %d, Control fan count %d",
                static_cast<int>(power_count), static_cast<int>(control_count));
        hw.m_board_fault_word |= BOARD_FAULT_BOTH_BOARDS;
        return;
    }
    const std::uint8_t location = control_count != 0 ? CFanControl::LOCATION_CONTROL : CFanControl::LOCATION_POWER;
    const std::uint8_t count = control_count != 0 ? control_count : power_count;
    // The power board's fan settings follow its fan count.
    const std::size_t described = location == CFanControl::LOCATION_CONTROL
                                      ? info.GetControlFactoryParams().Fans().GetCount()
                                      : info.GetPowerUpdateableParams().Fans().GetCount();
    for (std::uint16_t index = 0; index < count && index < described; ++index) {
        auto fan = std::make_unique<CFanControl>(hw, sensors, index, location);
        if ((fan->GetSensorMask() & REGEN_SENSOR_BIT) != 0) {
            m_regen_fans.push_back(index);
        }
        m_fans.push_back(std::move(fan));
    }
}

void CFans::UpdateFans()
{
    for (const std::unique_ptr<CFanControl>& fan : m_fans) {
        bool assigned = m_regen_fans.empty();
        for (const std::uint16_t index : m_regen_fans) {
            assigned = assigned || index == fan->GetIndex();
        }
        fan->UpdateDuty(assigned ? CRegenControl::s_regen_active : 0);
        fan->ReadSpeed();
    }
}

bool CFans::AnyStalled() const
{
    for (const std::unique_ptr<CFanControl>& fan : m_fans) {
        if (fan->IsStalled()) {
            return true;
        }
    }
    return false;
}
