// The safety card of a drive without a safety module on the serial link:
// it only reports the two safe-torque-off channels of each axis as the FPGA
// reads them, through two keywords per axis, and names itself in DRV.INFO.
#pragma once

#include <cstdint>

#include "CExpected.h"
#include "Safety/CSafetySystem.h"

class CFpgaCyclicDouble;

namespace Safety {

class CPassThrough : public CSafetySystem
{
public:
    static constexpr std::uint16_t ID_STO_A = 1253;
    static constexpr std::uint16_t ID_STO_B = 1254;
    // The last of the ids the safe motion monitor gives its SS1 instance
    // states (from CSafeMotionMonitor::ID_SS1_1_ACTIVE on); here they have
    // no name and read 0.
    static constexpr std::uint16_t ID_SS1_LAST = 1319;
    // The channel bits of the STO words of axis 1 and axis 2.
    static constexpr std::uint16_t MASK_CHANNEL_A = 0x2;
    static constexpr std::uint16_t MASK_CHANNEL_B = 0x1;

    CPassThrough(CFpgaCyclicDouble& cyclic, std::uint8_t axis_count);
    ~CPassThrough() override = default;

    // Runs on main during start.
    void RegisterCommands(CCommandList& list) override;
    // Runs on service_thread.
    EStatus PrintInfo(CCharBuf& output) override;

    CExpected<bool> GetStoA(CId axis);
    CExpected<bool> GetStoB(CId axis);
    // Axis 1 reads word 36, axis 2 word 37, fresh on every call; another
    // axis gives status 3.
    CExpected<bool> GetStoBit(CId axis, std::uint16_t mask);

private:
    CFpgaCyclicDouble& m_cyclic;
    std::uint8_t m_axis_count;
    // The one value behind the three nameless keywords.
    const std::uint8_t m_zero = 0;
};

}  // namespace Safety
