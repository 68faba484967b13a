// Plays the armed bits of the FPGA's compare channels: bit i - 1 of a
// channel's status register shows whether setpoint i is armed, that is
// whether bit 0 of the setpoint's control word, as the firmware last wrote
// it, is set. Nothing moves the compare position here, so no setpoint fires
// and disarms itself; the state bits stay as they are.
#pragma once

#include <cstdint>

#include "CFpgaGeneralPurposeFake.h"

namespace offline {

class CCompareArmSimulation
{
public:
    static constexpr std::uint16_t CHANNEL_COUNT = 2;

    // Appends OnFpgaWrite to the fake's write observers (the fake must
    // outlive the simulation).
    explicit CCompareArmSimulation(CFpgaGeneralPurposeFake& fpga);
    // Detaches from the write notifications.
    ~CCompareArmSimulation();
    CCompareArmSimulation(const CCompareArmSimulation&) = delete;
    CCompareArmSimulation& operator=(const CCompareArmSimulation&) = delete;

    void OnFpgaWrite(CFpgaGeneralPurposeFake::WriteNotification notification);

private:
    CFpgaGeneralPurposeFake& m_fpga;
};

}  // namespace offline
