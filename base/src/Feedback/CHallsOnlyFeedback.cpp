#include "Feedback/CHallsOnlyFeedback.h"

#include "Feedback/CFeedbackUserParameters.h"
#include "Log.h"

static_assert(sizeof(CHallsOnlyFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* HALLS_ONLY_FEEDBACK_LOG_PATH = "base/src/Feedback/CHallsOnlyFeedback";
constexpr const char* HALLS_ONLY_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed to set FB type (%d)";
constexpr const char* HALLS_ONLY_FEEDBACK_LOG_SET_RESOLUTION_FAILED = "Failed to set Resolution %d (%d)";

constexpr std::uint64_t HALL_STATES_PER_POLE = 3;
}  // namespace

CHallsOnlyFeedback::CHallsOnlyFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& parameters,
                                       std::uint8_t resolution_format)
    : CUniFeedback(fpga, type, resolution_format), m_parameters(parameters),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
}

std::uint64_t CHallsOnlyFeedback::GetResolution() const
{
    return m_parameters.GetMotorPoles() * HALL_STATES_PER_POLE;
}

bool CHallsOnlyFeedback::Initialize()
{
    const SObservedSetup setup{HALLS_ONLY_FEEDBACK_LOG_PATH, false, nullptr, Log::Error,
                               TIMEOUT_SET_TYPE, Log::Warning, HALLS_ONLY_FEEDBACK_LOG_SET_TYPE_FAILED};
    return InitializeObserved(m_observer, setup, [this] { return SetResolution(); });
}

EStatus CHallsOnlyFeedback::SetResolution()
{
    const auto value = static_cast<std::uint32_t>(GetResolution());
    const EStatus status = SendResolution(CMD_INCREMENTAL_RESOLUTION, value, TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        const std::uint32_t sent = GetResolutionFormat() == 0 ? value << 8 : value;
        VRX_LOG(HALLS_ONLY_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, HALLS_ONLY_FEEDBACK_LOG_SET_RESOLUTION_FAILED, static_cast<int>(sent),
                static_cast<int>(status));
    }
    return status;
}

void CHallsOnlyFeedback::OnParametersChanged(std::uint64_t bits)
{
    if ((bits & CFeedbackUserParameters::CHANGE_MOTOR_POLES) != 0) {
        ResendResolution();
    }
}
