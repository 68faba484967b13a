#include "Feedback/CSinCosFeedback.h"

#include "CFpgaFeedback.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CIncrementalFeedback.h"
#include "Log.h"

static_assert(sizeof(CSinCosFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

namespace {
constexpr const char* SIN_COS_FEEDBACK_LOG_PATH = "base/src/Feedback/CSinCosFeedback";
constexpr const char* SIN_COS_FEEDBACK_LOG_OBSERVER_FAILED = "Failed observing feedback parameters";
constexpr const char* SIN_COS_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed to set FB type (%d)";
constexpr const char* SIN_COS_FEEDBACK_LOG_SET_RESOLUTION_FAILED = "Failed to set FB Resolution (%d)";
constexpr const char* LOG_BANDWIDTH_FAILED = "Failed to set cal bandwidth (loop gain)";

constexpr std::uint32_t SIN_COS_FEEDBACK_TIMEOUT_RESOLUTION = 800;
constexpr std::uint32_t SIN_COS_FEEDBACK_CALIBRATION_BANDWIDTH = 1024;
// Lines sent for a linear encoder whose motor pitch is not known to an axis.
constexpr std::uint32_t LINEAR_LINES_WITHOUT_AXIS = 256;
constexpr unsigned SIN_COS_FEEDBACK_INTERPOLATION_SHIFT = 24;

}  // namespace

CSinCosFeedback::CSinCosFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& parameters,
                                 bool has_halls, std::uint8_t resolution_format)
    : CUniFeedback(fpga, type, resolution_format), m_parameters(parameters),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
    m_has_halls = has_halls ? 1 : 0;
}

bool CSinCosFeedback::Initialize()
{
    const SObservedSetup setup{SIN_COS_FEEDBACK_LOG_PATH, true, SIN_COS_FEEDBACK_LOG_OBSERVER_FAILED, Log::Error,
                               TIMEOUT_SET_TYPE, Log::Info, SIN_COS_FEEDBACK_LOG_SET_TYPE_FAILED};
    return InitializeObserved(m_observer, setup, [this] {
        EStatus status = SetResolution();
        if (status == STATUS_SUCCESS) {
            status = Fpga().WriteRegister32(REG_CALIBRATION_BANDWIDTH, SIN_COS_FEEDBACK_CALIBRATION_BANDWIDTH);
            if (status != STATUS_SUCCESS) {
                VRX_LOG(SIN_COS_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_BANDWIDTH_FAILED);
            }
        }
        return status;
    });
}

EStatus CSinCosFeedback::SetResolution()
{
    std::uint32_t lines = m_parameters.GetEncoderLines();
    if (m_parameters.IsLinear()) {
        lines = m_parameters.IsUsedByAxis()
                    ? static_cast<std::uint32_t>(CIncrementalFeedback::LinesPerMotorPitch(m_parameters))
                    : LINEAR_LINES_WITHOUT_AXIS;
    }
    const EStatus status = SendResolution(CMD_RESOLUTION, lines, SIN_COS_FEEDBACK_TIMEOUT_RESOLUTION);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SIN_COS_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, SIN_COS_FEEDBACK_LOG_SET_RESOLUTION_FAILED, static_cast<int>(status));
    }
    return status;
}

std::uint64_t CSinCosFeedback::GetResolution() const
{
    if (!m_parameters.IsLinear()) {
        return static_cast<std::uint64_t>(m_parameters.GetEncoderLines()) << SIN_COS_FEEDBACK_INTERPOLATION_SHIFT;
    }
    const std::uint64_t line_pitch_nm = m_parameters.GetLinePitch() / 1000U;
    return line_pitch_nm == 0 ? 0 : (1000000ULL << SIN_COS_FEEDBACK_INTERPOLATION_SHIFT) / line_pitch_nm;
}

std::uint64_t CSinCosFeedback::GetPositionResolution() const
{
    return CIncrementalFeedback::UserPositionResolution(m_parameters, GetResolution());
}

void CSinCosFeedback::Reconfigure() { ResendResolution(); }

void CSinCosFeedback::OnParametersChanged(std::uint64_t bits)
{
    if ((bits & CIncrementalFeedback::RESOLUTION_CHANGE_BITS) != 0) {
        Reconfigure();
    }
}
