#include "Feedback/CBiSSCFeedback.h"

#include "CCharBuf.h"
#include "Feedback/CIncrementalFeedback.h"
#include "Feedback/FeedbackType.h"
#include "Log.h"

static_assert(sizeof(CBiSSCFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

namespace {
constexpr const char* BI_SSC_FEEDBACK_LOG_PATH = "base/src/Feedback/CBiSSCFeedback";
constexpr const char* BI_SSC_FEEDBACK_LOG_OBSERVER_FAILED = "Failed observing feedback parameters";
constexpr const char* BI_SSC_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed initializing feedback %d";
constexpr const char* BI_SSC_FEEDBACK_LOG_POSITION_BITS_FAILED = "Failed to set number bits (%d)";
constexpr const char* BI_SSC_FEEDBACK_LOG_LINE_PITCH_ZERO = "Line pitch zero";
constexpr const char* BI_SSC_FEEDBACK_LOG_SET_RESOLUTION_FAILED = "Failed to set Resolution (%d)";

constexpr unsigned POSITION_WORD_BITS = 32;
}  // namespace

CBiSSCFeedback::CBiSSCFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters,
                               std::uint8_t resolution_format)
    : CUniFeedback(fpga, FEEDBACK_BISSC, resolution_format), m_parameters(parameters),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
}

void CBiSSCFeedback::PositionBits(const CFeedbackUserParameters& parameters, std::uint8_t& singleturn,
                                  std::uint8_t& multiturn)
{
    singleturn = 0;
    multiturn = 0;
    const std::uint8_t mech_type = parameters.GetMechType().Value();
    if (mech_type == CFeedbackUserParameters::ROTARY) {
        singleturn = parameters.GetSingleturnBits();
        multiturn = parameters.GetMultiturnBits();
    } else if (mech_type == CFeedbackUserParameters::LINEAR) {
        const std::uint16_t bits = parameters.GetBits().Value();
        if (bits >= POSITION_WORD_BITS) {
            singleturn = POSITION_WORD_BITS;
            multiturn = static_cast<std::uint8_t>(bits - POSITION_WORD_BITS);
        } else {
            singleturn = static_cast<std::uint8_t>(bits);
        }
    }
}

bool CBiSSCFeedback::LinearCount(const CFeedbackUserParameters& parameters, std::uint64_t& count)
{
    count = 0;
    if (!parameters.IsLinear() || !parameters.IsUsedByAxis()) {
        return true;
    }
    if (parameters.GetLinePitch() == 0) {
        return false;
    }
    count = CIncrementalFeedback::LinesPerMotorPitch(parameters);
    const std::uint16_t bits = parameters.GetBits().Value();
    if (bits < POSITION_WORD_BITS) {
        count <<= POSITION_WORD_BITS - bits;
    }
    return true;
}

std::uint64_t CBiSSCFeedback::SerialResolution(const CFeedbackUserParameters& parameters)
{
    if (parameters.IsLinear()) {
        const std::uint32_t line_pitch = parameters.GetLinePitch();
        return line_pitch == 0 ? 0 : 1000000000ULL / line_pitch;
    }
    const std::uint16_t bits = parameters.GetBits().Value();
    return bits < 64 ? 1ULL << bits : 0;
}

void CBiSSCFeedback::PrintMultiturnBits(CCharBuf& out, std::uint8_t bits)
{
    out << "Multi-turn bits: " << bits << "\r\n";
}

std::uint64_t CBiSSCFeedback::GetPositionResolution() const
{
    return CIncrementalFeedback::UserPositionResolution(m_parameters, GetResolution());
}

bool CBiSSCFeedback::Initialize()
{
    const SObservedSetup setup{BI_SSC_FEEDBACK_LOG_PATH, false, BI_SSC_FEEDBACK_LOG_OBSERVER_FAILED, Log::Error,
                               TIMEOUT_SET_TYPE, Log::Info, BI_SSC_FEEDBACK_LOG_SET_TYPE_FAILED};
    return InitializeObserved(m_observer, setup, [this] {
        const EStatus status = SetPositionBits();
        return status != STATUS_SUCCESS ? status : SetResolution();
    });
}

EStatus CBiSSCFeedback::SetPositionBits()
{
    std::uint8_t singleturn = 0;
    PositionBits(m_parameters, singleturn, m_multiturn_bits);
    const EStatus status = SendPositionBits(m_multiturn_bits, singleturn);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(BI_SSC_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, BI_SSC_FEEDBACK_LOG_POSITION_BITS_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CBiSSCFeedback::SetResolution()
{
    std::uint64_t count = 0;
    if (!LinearCount(m_parameters, count)) {
        VRX_LOG(BI_SSC_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, BI_SSC_FEEDBACK_LOG_LINE_PITCH_ZERO);
        return CmdStatus::UnknownFault;
    }
    const EStatus status =
        ExecuteFpgaCommand(CMD_RESOLUTION, static_cast<std::uint32_t>(count), 0, nullptr, TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(BI_SSC_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, BI_SSC_FEEDBACK_LOG_SET_RESOLUTION_FAILED, static_cast<int>(status));
    }
    return status;
}

void CBiSSCFeedback::Reconfigure()
{
    // Failures are not reported: the next change or identification retries.
    (void)EnterSetupMode();
    (void)SetPositionBits();
    (void)SetResolution();
    (void)ExitSetupMode();
    m_parameters.Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
}

void CBiSSCFeedback::OnParametersChanged(std::uint64_t bits)
{
    if ((bits & POSITION_CHANGE_BITS) != 0) {
        Reconfigure();
    }
}
