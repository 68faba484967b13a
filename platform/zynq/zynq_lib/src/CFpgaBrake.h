// One of the two brake outputs of the control-board FPGA: its register
// window and the status bits that the cyclic data report for it (or, on
// simulated hardware, a simulated status).
#pragma once

#include <cstdint>

class CFpgaControlModule;
class CFpgaCyclicDouble;

class CFpgaBrake
{
public:
    static constexpr std::uint16_t STATUS_WORD_INDEX = 6;

    CFpgaBrake(CFpgaControlModule& window, CFpgaCyclicDouble& cyclic, std::uint32_t first_mask,
               std::uint32_t second_mask, const std::uint32_t& simulated_hardware_bits);
    virtual ~CFpgaBrake() = default;
    CFpgaBrake(const CFpgaBrake&) = delete;
    CFpgaBrake& operator=(const CFpgaBrake&) = delete;

    // first: the first mask's bit is clear in the status word; second: the
    // second mask's bit is clear.
    virtual void GetStatus(bool& first, bool& second);

    CFpgaControlModule& GetWindow() { return m_window; }
    // Set by the drive core from the control board's "BrakeInvertPwm".
    void SetInvertFlag(bool invert) { m_invert = invert ? 1 : 0; }
    bool GetInvertFlag() const { return m_invert != 0; }
    void SetSimulatedStatus(std::uint8_t status) { m_simulated_status = status; }

private:
    CFpgaControlModule& m_window;
    CFpgaCyclicDouble& m_cyclic;
    std::uint32_t m_first_mask;
    std::uint32_t m_second_mask;
    std::uint8_t m_simulated_status = 1;
    std::uint16_t m_value16 = 0;
    std::uint32_t m_value32 = 0;
    std::uint32_t m_constant = 4;
    const std::uint32_t& m_simulated_hardware_bits;
    std::uint8_t m_invert = 1;
};
