#include "CSfaFpgaFaults.h"

#include "CDebugVariable.h"
#include "CExternalModuleMaster.h"
#include "Log.h"

namespace {
constexpr const char* SFA_FAULTS_LOG_PATH = "platform/zynq/zynq_lib/src/CSfaFpgaFaults";
constexpr const char* SFA_FAULTS_DEBUG_CLASS = "CSfaFpgaFaults";
}  // namespace

CSfaFpgaFaults::CSfaFpgaFaults(CExternalModuleMaster& master, CFpgaGeneralPurposeDouble& fpga,
                               std::uint16_t instance)
    : m_window(master, 0, WINDOW_OFFSET), m_module(m_window, fpga)
{
    const auto number = static_cast<std::uint8_t>(instance);
    CDebugVariable::RegisterIndexed(SFA_FAULTS_DEBUG_CLASS, number, "m_sfa_soft_faults", &m_sfa_soft_faults);
    CDebugVariable::RegisterIndexed(SFA_FAULTS_DEBUG_CLASS, number, "m_sfa_warnings", &m_sfa_warnings);
    CDebugVariable::RegisterIndexed(SFA_FAULTS_DEBUG_CLASS, number, "m_faults", &m_faults);
    CDebugVariable::RegisterIndexed(SFA_FAULTS_DEBUG_CLASS, number, "m_warnings", &m_warnings);
}

void CSfaFpgaFaults::DecodeFeedbackFaults(std::uint32_t value, std::uint32_t& faults)
{
    m_feedback_faults = value;
    if (value == 0) {
        return;
    }
    faults |= value & KNOWN_FEEDBACK_BITS;
    const std::uint32_t unrecognized = value & ~KNOWN_FEEDBACK_BITS;
    if (unrecognized == 0) {
        return;
    }
    faults |= FAULT_UNRECOGNIZED_FEEDBACK;
    if (unrecognized != m_last_unrecognized_feedback) {
        VRX_LOG(SFA_FAULTS_LOG_PATH, Log::Thread, Log::Info, "Unrecognized FPGA Fbk, bits = 0x%x", unrecognized);
        m_last_unrecognized_feedback = unrecognized;
    }
}
