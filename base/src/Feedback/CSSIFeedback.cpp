#include "Feedback/CSSIFeedback.h"

#include "Feedback/CBiSSCFeedback.h"
#include "Feedback/CIncrementalFeedback.h"
#include "Feedback/FeedbackType.h"
#include "Log.h"

static_assert(sizeof(CSSIFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

namespace {
constexpr const char* SSI_FEEDBACK_LOG_PATH = "base/src/Feedback/CSSIFeedback";
constexpr const char* SSI_FEEDBACK_LOG_OBSERVER_FAILED = "Failed observing feedback parameters";
constexpr const char* SSI_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed setting SSI feedback type, status = %d";
constexpr const char* SSI_FEEDBACK_LOG_POSITION_BITS_FAILED = "Failed to set position bits, status = %d";
constexpr const char* LOG_SSI_TYPE_UNKNOWN = "Failed to retrieve SSI type";
constexpr const char* LOG_SPECIAL_MODES_FAILED = "Failed to set special modes, status = %d";
constexpr const char* SSI_FEEDBACK_LOG_LINE_PITCH_ZERO = "Line pitch is zero";
constexpr const char* LOG_FORMAT_FAILED = "Failed to set encoder resolution scale, status = %d";
constexpr const char* SSI_FEEDBACK_LOG_RESOLUTION_FAILED = "Failed to set encoder resolution, status = %d";
constexpr const char* LOG_INCREMENTAL_FAILED = "Failed to set encoder incremental channel resolution, status = %d";

constexpr std::uint32_t SSI_FEEDBACK_CMD_SPECIAL_MODES = 41;
// The special modes of SSI types 0, 1 and 2.
constexpr std::uint32_t SPECIAL_MODES[] = {0x20000000, 0x20000001, 0x2000007C};

constexpr std::uint64_t WATCHED_BITS = CBiSSCFeedback::POSITION_CHANGE_BITS | CFeedbackUserParameters::CHANGE_SSI_TYPE;
}  // namespace

CSSIFeedback::CSSIFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, std::uint8_t resolution_format)
    : CUniFeedback(fpga, FEEDBACK_SSI, resolution_format), m_parameters(parameters),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
}

std::uint64_t CSSIFeedback::GetResolution() const { return CBiSSCFeedback::SerialResolution(m_parameters); }

std::uint64_t CSSIFeedback::GetPositionResolution() const
{
    return CIncrementalFeedback::UserPositionResolution(m_parameters, GetResolution());
}

void CSSIFeedback::PrintIdentity(CCharBuf& out) { CBiSSCFeedback::PrintMultiturnBits(out, m_multiturn_bits); }

bool CSSIFeedback::Initialize()
{
    const SObservedSetup setup{SSI_FEEDBACK_LOG_PATH, false, SSI_FEEDBACK_LOG_OBSERVER_FAILED, Log::Warning,
                               TIMEOUT_SET_TYPE_SSI, Log::Warning, SSI_FEEDBACK_LOG_SET_TYPE_FAILED};
    return InitializeObserved(m_observer, setup, [this] {
        EStatus status = SetPositionBits();
        if (status == STATUS_SUCCESS) {
            status = SetSpecialModes();
        }
        return status != STATUS_SUCCESS ? status : SetResolution();
    });
}

EStatus CSSIFeedback::SetPositionBits()
{
    std::uint8_t singleturn = 0;
    CBiSSCFeedback::PositionBits(m_parameters, singleturn, m_multiturn_bits);
    const EStatus status = SendPositionBits(m_multiturn_bits, singleturn);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, SSI_FEEDBACK_LOG_POSITION_BITS_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CSSIFeedback::SetSpecialModes()
{
    const auto type = static_cast<std::size_t>(m_parameters.GetSsiType());
    if (type >= sizeof(SPECIAL_MODES) / sizeof(SPECIAL_MODES[0])) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_SSI_TYPE_UNKNOWN);
        return CmdStatus::UnknownFault;
    }
    const EStatus status =
        ExecuteFpgaCommand(SSI_FEEDBACK_CMD_SPECIAL_MODES, SPECIAL_MODES[type], 0, nullptr, TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_SPECIAL_MODES_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CSSIFeedback::SetResolution()
{
    std::uint64_t count = 0;
    if (!CBiSSCFeedback::LinearCount(m_parameters, count)) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, SSI_FEEDBACK_LOG_LINE_PITCH_ZERO);
        return CmdStatus::UnknownFault;
    }
    // This module always takes the resolution unshifted.
    EStatus status = ExecuteFpgaCommand(CMD_RESOLUTION_FORMAT, 1, 0, nullptr, TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_FORMAT_FAILED, static_cast<int>(status));
        return status;
    }
    // A refused resolution is logged and the incremental channel's
    // resolution is still sent; the first failure is the answer.
    status = ExecuteFpgaCommand(CMD_RESOLUTION, static_cast<std::uint32_t>(count), 0, nullptr,
                                TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, SSI_FEEDBACK_LOG_RESOLUTION_FAILED, static_cast<int>(status));
    }
    const EStatus incremental = ExecuteFpgaCommand(CMD_INCREMENTAL_RESOLUTION, 0, 0, nullptr, TIMEOUT_SHORT);
    if (incremental != STATUS_SUCCESS) {
        VRX_LOG(SSI_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_INCREMENTAL_FAILED, static_cast<int>(incremental));
    }
    return status != STATUS_SUCCESS ? status : incremental;
}

void CSSIFeedback::Reconfigure()
{
    // Failures are not reported: the next change or identification retries.
    (void)EnterSetupMode();
    (void)SetPositionBits();
    (void)SetSpecialModes();
    (void)SetResolution();
    (void)ExitSetupMode();
    m_parameters.Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
}

void CSSIFeedback::OnParametersChanged(std::uint64_t bits)
{
    if ((bits & WATCHED_BITS) != 0) {
        Reconfigure();
    }
}
