#include "Feedback/CResolverFeedback.h"

#include <cmath>
#include <utility>

#include "CFeedbackCfgGroup.h"
#include "CFpgaFeedback.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/FeedbackType.h"
#include "Log.h"

static_assert(sizeof(CResolverFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* RESOLVER_FEEDBACK_LOG_PATH = "base/src/Feedback/CResolverFeedback";
constexpr const char* LOG_GAIN_OUT_OF_RANGE = "Failed to set gain scale from system info (%d)";
constexpr const char* RESOLVER_FEEDBACK_LOG_OBSERVER_FAILED = "Failed observing feedback parameters";
constexpr const char* RESOLVER_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed to set FB type (%d)";
constexpr const char* LOG_KTR_STEP_FAILED = "Failed to set resolver Ktr (%d)";
constexpr const char* LOG_PHASE_STEP_FAILED = "Failed to set resolver reference phase (%d)";
constexpr const char* LOG_GAIN_STEP_FAILED = "Failed to set init sine cal gain (%d)";
constexpr const char* LOG_BANDWIDTH_STEP_FAILED = "Failed to set cal bandwidth (loop gain) (%d)";
constexpr const char* RESOLVER_FEEDBACK_LOG_SET_RESOLUTION_FAILED = "Failed to set Resolution (%d)";
constexpr const char* LOG_KTR_FAILED = "Failed to set resolver resolver Ktr (%d)";
constexpr const char* LOG_PHASE_FAILED = "Failed to set resolver reference phase (%d)";


constexpr std::uint32_t CMD_REFERENCE_PHASE = 12;
constexpr std::uint32_t CMD_TRANSFORMATION_RATIO = 13;
constexpr std::uint32_t RESOLVER_FEEDBACK_CALIBRATION_BANDWIDTH = 16;
constexpr unsigned RESOLVER_FEEDBACK_INTERPOLATION_SHIFT = 24;

constexpr double GAIN_MAXIMUM = 1.5;
constexpr double GAIN_HIGH = 1.2;
constexpr double GAIN_SCALE_HIGH = 16384.0;
constexpr double GAIN_SCALE = 32768.0;
constexpr std::int64_t GAIN_OFFSET = 0x8000;
// The FPGA's ratio for a transformation ratio of 1.
constexpr double TRANSFORMATION_RATIO_UNIT = 14143.71;
// The FPGA's own phase delay in degrees.
constexpr double PHASE_DELAY_DEGREES = 14.4;

// The low 16 bits of the integer part; a value beyond the 64-bit range (or
// not a number) gives 0.
std::uint16_t Truncate16(double value)
{
    if (!(std::fabs(value) < 9.0e18)) {
        return 0;
    }
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(value));
}
}  // namespace

CResolverFeedback::CResolverFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, BoardEntry board,
                                     std::uint8_t resolution_format)
    : CUniFeedback(fpga, FEEDBACK_RESOLVER, resolution_format), m_parameters(parameters), m_board(std::move(board)),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
    const double gain = m_board().ResolverSineCalibrationGainPct / 100.0;
    if (gain > GAIN_MAXIMUM) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_GAIN_OUT_OF_RANGE, static_cast<int>(CmdStatus::AboveMaximum));
    } else if (gain < 0) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_GAIN_OUT_OF_RANGE, static_cast<int>(CmdStatus::BelowMinimum));
    } else {
        m_parameters.SetInitSineCalGain(gain);
        m_parameters.Notify(CFeedbackUserParameters::CHANGE_INIT_SINE_CAL_GAIN);
    }
}

EStatus CResolverFeedback::ExecuteFpgaCommand(std::uint32_t command, std::uint32_t data, std::uint32_t timeout)
{
    return ExecuteFpgaCommand(command, data, 0, nullptr, timeout);
}

bool CResolverFeedback::Initialize()
{
    if (!m_observer.Attach()) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, RESOLVER_FEEDBACK_LOG_OBSERVER_FAILED);
        return false;
    }
    if (EnterSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    EStatus status = ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(GetType()), TIMEOUT_SET_TYPE);
    const char* failed_step = RESOLVER_FEEDBACK_LOG_SET_TYPE_FAILED;
    if (status == STATUS_SUCCESS) {
        failed_step = nullptr;
        status = SetResolution();
    }
    if (status == STATUS_SUCCESS) {
        status = SetTransformationRatio();
        failed_step = LOG_KTR_STEP_FAILED;
    }
    if (status == STATUS_SUCCESS) {
        status = SetReferencePhase();
        failed_step = LOG_PHASE_STEP_FAILED;
    }
    if (status == STATUS_SUCCESS) {
        status = SetInitialSineGain();
        failed_step = LOG_GAIN_STEP_FAILED;
    }
    if (status == STATUS_SUCCESS) {
        status = Fpga().WriteRegister32(REG_CALIBRATION_BANDWIDTH, RESOLVER_FEEDBACK_CALIBRATION_BANDWIDTH);
        failed_step = LOG_BANDWIDTH_STEP_FAILED;
    }
    if (status != STATUS_SUCCESS && failed_step != nullptr) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, failed_step, static_cast<int>(status));
    }
    return FinishSetup(status);
}

EStatus CResolverFeedback::SetResolution()
{
    const std::uint32_t pole_pairs = m_parameters.GetResolverPoles() / 2U;
    const EStatus status = SendResolution(CMD_RESOLUTION, pole_pairs, TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, RESOLVER_FEEDBACK_LOG_SET_RESOLUTION_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CResolverFeedback::SetTransformationRatio()
{
    const double ratio = m_parameters.GetResolverKtr() / 1000.0;
    const EStatus status =
        ExecuteFpgaCommand(CMD_TRANSFORMATION_RATIO, Truncate16(TRANSFORMATION_RATIO_UNIT / ratio), TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_KTR_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CResolverFeedback::SetReferencePhase()
{
    const double degrees =
        m_parameters.GetResolverRefPhase() / 1000.0 + m_board().ResolverPhaseAdj - PHASE_DELAY_DEGREES;
    const EStatus status =
        ExecuteFpgaCommand(CMD_REFERENCE_PHASE, Truncate16(degrees * 32768.0 / 180.0), TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(RESOLVER_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_PHASE_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CResolverFeedback::SetInitialSineGain()
{
    const double gain = m_parameters.GetInitSineCalGain();
    const double scale = gain > GAIN_HIGH ? GAIN_SCALE_HIGH : GAIN_SCALE;
    const auto value = static_cast<std::uint16_t>(Truncate16(scale * gain) - GAIN_OFFSET);
    return Fpga().WriteRegister16(REG_GAIN_CALIBRATION, value);
}

std::uint64_t CResolverFeedback::GetResolution() const
{
    return static_cast<std::uint64_t>(m_parameters.GetResolverPoles() / 2U) << RESOLVER_FEEDBACK_INTERPOLATION_SHIFT;
}

void CResolverFeedback::OnParametersChanged(std::uint64_t bits)
{
    // One change per notification, without setup mode; failures are not reported.
    if ((bits & CFeedbackUserParameters::CHANGE_RESOLVER_POLES) != 0) {
        (void)SetResolution();
        (void)SetCalibrationThreshold(m_parameters.GetResolverCalThreshold(), m_parameters.GetResolverPoles());
    } else if ((bits & CFeedbackUserParameters::CHANGE_RESOLVER_KTR) != 0) {
        (void)SetTransformationRatio();
    } else if ((bits & CFeedbackUserParameters::CHANGE_RESOLVER_REF_PHASE) != 0) {
        (void)SetReferencePhase();
    } else if ((bits & CFeedbackUserParameters::CHANGE_INIT_SINE_CAL_GAIN) != 0) {
        (void)SetInitialSineGain();
    }
}
