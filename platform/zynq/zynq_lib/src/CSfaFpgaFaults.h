// The fault registers of a smart feedback adapter's FPGA: the window on the
// adapter at 0x800 with the global and link soft-fault words and the feedback
// fault register, and the decoding of that register into the feedback fault
// word of the channel the adapter serves.
#pragma once

#include <cstdint>

#include "CFpgaFaultsModule.h"
#include "CFpgaModuleMasterModule.h"

class CExternalModuleMaster;
class CFpgaGeneralPurposeDouble;

class CSfaFpgaFaults
{
public:
    static constexpr std::uint32_t WINDOW_OFFSET = 0x800;
    // Register offsets within the window.
    static constexpr std::uint32_t REG_GLOBAL_SOFT_FAULTS = 0x40;
    static constexpr std::uint32_t REG_LINK_SOFT_FAULTS = 0x44;
    static constexpr std::uint32_t REG_FEEDBACK_FAULTS = 0x48;
    // Bits 0-16 of the feedback register are the feedback faults as they are.
    static constexpr std::uint32_t KNOWN_FEEDBACK_BITS = 0x1FFFF;
    static constexpr std::uint32_t FAULT_UNRECOGNIZED_FEEDBACK = 0x400000;

    // `instance`: the adapter's number, for the debug variables.
    CSfaFpgaFaults(CExternalModuleMaster& master, CFpgaGeneralPurposeDouble& fpga, std::uint16_t instance);
    CSfaFpgaFaults(const CSfaFpgaFaults&) = delete;
    CSfaFpgaFaults& operator=(const CSfaFpgaFaults&) = delete;

    // ORs bits 0-16 of the register value into the fault word; any other bit
    // sets bit 22 and is logged once per new remainder.
    void DecodeFeedbackFaults(std::uint32_t value, std::uint32_t& faults);

    CFpgaModule& GetWindow() { return m_window; }
    std::uint32_t GetWarnings() const { return m_warnings; }

private:
    CFpgaEmmModule m_window;
    CFpgaFaultsModule m_module;
    std::uint32_t m_last_unrecognized_feedback = 0;
    std::uint32_t m_sfa_soft_faults = 0;
    std::uint32_t m_feedback_faults = 0;
    std::uint32_t m_sfa_warnings = 0;
    std::uint32_t m_faults = 0;
    std::uint32_t m_warnings = 0;
};
