#include "Feedback/CIncrementalFeedback.h"

#include "Feedback/CFeedbackUserParameters.h"
#include "Log.h"

static_assert(sizeof(CIncrementalFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* INCREMENTAL_FEEDBACK_LOG_PATH = "base/src/Feedback/CIncrementalFeedback";
constexpr const char* INCREMENTAL_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed to set FB type (%d)";
constexpr const char* INCREMENTAL_FEEDBACK_LOG_SET_RESOLUTION_FAILED = "Failed to set FB Resolution (%d)";

constexpr std::uint32_t CMD_COUNTER_SETUP = 10;
constexpr std::uint32_t COUNTER_SETUP_DATA = 3409110;
constexpr std::uint32_t TIMEOUT_COUNTER_SETUP = 100;
constexpr std::uint32_t INCREMENTAL_FEEDBACK_TIMEOUT_RESOLUTION = 800;

}  // namespace

CIncrementalFeedback::CIncrementalFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& parameters,
                                           bool has_halls, std::uint32_t multiplier, std::uint8_t resolution_format)
    : CUniFeedback(fpga, type, resolution_format), m_parameters(parameters), m_multiplier(multiplier),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
    m_has_halls = has_halls ? 1 : 0;
}

std::uint64_t CIncrementalFeedback::LinesPerMotorPitch(const CFeedbackUserParameters& parameters)
{
    const std::uint32_t line_pitch = parameters.GetLinePitch();
    if (line_pitch == 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(parameters.GetMotorPitch()) * 1000000ULL / line_pitch;
}

std::uint64_t CIncrementalFeedback::UserPositionResolution(const CFeedbackUserParameters& parameters,
                                                           std::uint64_t resolution)
{
    if (!parameters.IsLinear()) {
        return 1ULL << 32;
    }
    if (!parameters.IsUsedByAxis()) {
        return resolution;
    }
    const std::uint32_t motor_pitch = parameters.GetMotorPitch();
    return motor_pitch == 0 ? 0 : (1000ULL << 32) / motor_pitch;
}

bool CIncrementalFeedback::Initialize()
{
    const SObservedSetup setup{INCREMENTAL_FEEDBACK_LOG_PATH, true, nullptr, Log::Error,
                               TIMEOUT_SET_TYPE, Log::Warning, INCREMENTAL_FEEDBACK_LOG_SET_TYPE_FAILED};
    return InitializeObserved(m_observer, setup, [this] {
        const EStatus status =
            ExecuteFpgaCommand(CMD_COUNTER_SETUP, COUNTER_SETUP_DATA, 0, nullptr, TIMEOUT_COUNTER_SETUP);
        return status != STATUS_SUCCESS ? status : SetResolution();
    });
}

EStatus CIncrementalFeedback::SetResolution()
{
    std::uint32_t count = 0;
    if (m_parameters.IsLinear()) {
        if (m_parameters.IsUsedByAxis()) {
            count = static_cast<std::uint32_t>(LinesPerMotorPitch(m_parameters)) * m_multiplier;
        }
    } else {
        count = m_parameters.GetEncoderLines() * m_multiplier;
    }
    const EStatus status = SendResolution(CMD_RESOLUTION, count, INCREMENTAL_FEEDBACK_TIMEOUT_RESOLUTION);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(INCREMENTAL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, INCREMENTAL_FEEDBACK_LOG_SET_RESOLUTION_FAILED, static_cast<int>(status));
    }
    return status;
}

std::uint64_t CIncrementalFeedback::GetResolution() const
{
    if (!m_parameters.IsLinear()) {
        return static_cast<std::uint64_t>(m_parameters.GetEncoderLines()) * m_multiplier;
    }
    // Line pitch in units of the counts' pitch, in nanometres.
    const std::uint64_t divisor = m_parameters.GetLinePitch() / (static_cast<std::uint64_t>(m_multiplier) * 1000U);
    return divisor == 0 ? 0 : 1000000ULL / divisor;
}

std::uint64_t CIncrementalFeedback::GetPositionResolution() const
{
    return UserPositionResolution(m_parameters, GetResolution());
}

void CIncrementalFeedback::Reconfigure() { ResendResolution(); }

void CIncrementalFeedback::OnParametersChanged(std::uint64_t bits)
{
    if ((bits & CIncrementalFeedback::RESOLUTION_CHANGE_BITS) != 0) {
        Reconfigure();
    }
}
