// The auxiliary PWM output of the control-board FPGA: a period register in
// 20 ns counts and a duty-cycle register in 1/32768 of the period. Only
// output 1 exists; an object made for another id is invalid and registers
// no keywords.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCommandList;
class CFpgaGeneralPurposeDouble;

class FpgaPwmInterface
{
public:
    // PWM#.PERIOD and PWM#.DUTYCYCLE have fixed ids: the fieldbus objects and
    // the fieldbus parameter table find them by id.
    static constexpr std::uint16_t ID_PERIOD = 1734;
    static constexpr std::uint16_t ID_DUTY_CYCLE = 1733;
    static constexpr std::uint32_t PERIOD_REGISTER = 0x6800;
    static constexpr std::uint32_t DUTY_CYCLE_REGISTER = 0x6804;
    static constexpr std::uint32_t COUNTS_PER_MICROSECOND = 50;
    static constexpr std::uint32_t DUTY_FULL_SCALE = 100000;  // thousandths of a percent
    static constexpr std::uint32_t DUTY_REGISTER_SCALE = 32768;

    // An id other than 1 is logged and leaves the object invalid; 0 or an
    // id above 255 is an identifier assertion.
    FpgaPwmInterface(CFpgaGeneralPurposeDouble& fpga, std::uint16_t id);

    bool IsValid() const { return m_valid != 0; }
    std::uint16_t GetId() const { return m_id; }

    // Period in microseconds (1 to 500).
    void SetPeriod(std::uint16_t microseconds);
    std::uint16_t GetPeriod();
    // Duty cycle in thousandths of a percent (0 to 100000).
    void SetDutyCycle(std::uint32_t thousandths);
    std::uint32_t GetDutyCycle();

    // PWM#.PERIOD and PWM#.DUTYCYCLE; nothing for an invalid object.
    void RegisterCommands(CCommandList& list);

private:
    // The duty cycle a register value reads as.
    static std::uint32_t DutyCycleOf(std::uint32_t raw);

    CFpgaGeneralPurposeDouble& m_fpga;
    std::uint16_t m_id;
    std::uint32_t m_period_register = 0;
    std::uint32_t m_duty_cycle_register = 0;
    std::uint8_t m_valid = 0;
};
