#include "Safety/CPassThroughPlusSimulation.h"

#include "AssertException.h"

namespace {
constexpr const char* PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH = "base/src/Safety/CPassThroughPlusSimulation";
using Safety::CSafetyRxFrame;
}  // namespace

EStatus CPassThroughPlusSimulation::HandleRequestFrame(const Safety::CUartFrame& frame, std::uint32_t channel)
{
    if (channel == LINK_FSOE) {
        HandleFsoeRequest(frame);
        return STATUS_SUCCESS;
    }
    VRX_ASSERT_AT(channel == LINK_MAIN, PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 418);
    return HandleMainLinkRequest(frame);
}

EStatus CPassThroughPlusSimulation::GetAnswerFrame(Safety::CUartFrame& frame, std::uint32_t channel)
{
    if (channel == LINK_FSOE) {
        return GetFsoeAnswer(frame);
    }
    VRX_ASSERT_AT(channel == LINK_MAIN, PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 348);
    return GiveMainLinkAnswer(frame);
}

EStatus CPassThroughPlusSimulation::HandleCyclicRequest(CSafetyRxFrame& request)
{
    return RunCyclicPhases(request, m_version_text.c_str(), PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 137, 145);
}

void CPassThroughPlusSimulation::HandleDriveRequest(const CSafetyRxFrame& request)
{
    if (!TakeDriveRequest(request)) {
        return;
    }
    VRX_ASSERT_AT(request.RequestCode() == CSafetyRxFrame::REQUEST_READ, PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 496);
    VRX_ASSERT_AT(request.RequestLength() == 3, PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 478);
    BeginReadRequest(request, m_ptplus_parameters);
}

void CPassThroughPlusSimulation::AppendAnswerBlock()
{
    VRX_ASSERT_AT(AppendCommonAnswer(m_ptplus_parameters), PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 103);
}

void CPassThroughPlusSimulation::UpdateModuleState()
{
    std::uint8_t& state = m_process_image[IMAGE_MODULE_STATE];
    if (m_phase != 4) {
        state = USER_STATE_STARTUP;
        return;
    }
    VRX_ASSERT_AT(m_validation_state == 0, PASS_THROUGH_PLUS_SIMULATION_SOURCE_PATH, 128);
    state = static_cast<std::uint8_t>(m_user_safety_state);
}
