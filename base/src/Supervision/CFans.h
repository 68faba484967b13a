// The drive's cooling fans, all on the control board or all on the power
// board: one fan control per described fan, stepped every 500 ms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CFanControl.h"

class CHwInterface;
class CRegenControl;
class CTemperatureSensorManager;

class CFans
{
public:
    // Raised in the hardware interface's board fault word (fault 1102).
    static constexpr std::uint32_t BOARD_FAULT_BOTH_BOARDS = 0x80;

    CFans(CHwInterface& hw, CTemperatureSensorManager& sensors, CRegenControl& regen);

    // The 500 ms step of every fan.
    void UpdateFans();
    bool AnyStalled() const;

    std::vector<std::unique_ptr<CFanControl>>& GetFanControls() { return m_fans; }
    const std::vector<std::unique_ptr<CFanControl>>& GetFanControls() const { return m_fans; }
    const std::vector<std::uint16_t>& GetRegenFans() const { return m_regen_fans; }

private:
    std::vector<std::unique_ptr<CFanControl>> m_fans;
    // Stored for the regeneration-active flag, which is drive-wide.
    [[maybe_unused]] CRegenControl& m_regen;
    std::vector<std::uint16_t> m_regen_fans;
};
