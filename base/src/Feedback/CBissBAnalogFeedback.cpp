#include "Feedback/CBissBAnalogFeedback.h"

#include "CCharBuf.h"
#include "CMotorDataFile.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/FeedbackType.h"
#include "Log.h"

static_assert(sizeof(CBissBAnalogFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* BISS_B_ANALOG_FEEDBACK_LOG_PATH = "base/src/Feedback/CBissBAnalogFeedback";
constexpr const char* BISS_B_ANALOG_FEEDBACK_LOG_SET_TYPE_FAILED = "Failed to set FB type (%d)";
constexpr const char* LOG_READ_FAILED = "Failed reading encoder memory (%d), bank %d, low offset %d, high offset %d";
constexpr const char* BISS_B_ANALOG_FEEDBACK_LOG_OBSERVER_FAILED = "Failed observing feedback parameters";
constexpr const char* BISS_B_ANALOG_FEEDBACK_LOG_POSITION_BITS_FAILED = "Failed to set number of position bits %d (%d)";
constexpr const char* BISS_B_ANALOG_FEEDBACK_LOG_SET_RESOLUTION_FAILED = "Failed to set Resolution %d (%d)";

// Busy tests per byte of a memory read.
constexpr std::uint32_t READ_TESTS_PER_BYTE = 20;
constexpr std::uint32_t READ_ALL_BANKS = 0xFF000000U;

// Where the motor data lie in the image: the version bytes of bank 0 at 200,
// bank 1 from 256.
constexpr std::uint8_t VERSION_FIRST = 0xC8;
constexpr std::uint8_t VERSION_LAST = 0xCA;
constexpr std::uint16_t IMAGE_OFFSET_VERSION = 200;
constexpr std::uint16_t IMAGE_OFFSET_BANK1 = 256;

constexpr std::uint64_t BISS_B_ANALOG_FEEDBACK_WATCHED_BITS = CFeedbackUserParameters::CHANGE_ENCODER_LINES |
                                       CFeedbackUserParameters::CHANGE_SINGLETURN_BITS |
                                       CFeedbackUserParameters::CHANGE_MULTITURN_BITS;
}  // namespace

CBissBAnalogFeedback::CBissBAnalogFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters,
                                           std::uint8_t resolution_format)
    : CMemoryFeedback(fpga, FEEDBACK_BISSB_ANALOG), m_parameters(parameters),
      m_observer(parameters, [this](std::uint64_t bits) { OnParametersChanged(bits); })
{
    SetResolutionFormat(resolution_format);
    m_known_layout.AddReadRequests(m_read_requests);
    m_read_requests.push_back({0, VERSION_FIRST, VERSION_LAST, Image() + IMAGE_OFFSET_VERSION});
    m_read_requests.push_back({1, 0x00, 0xFF, Image() + IMAGE_OFFSET_BANK1});
    m_layouts[0] = &m_known_layout;
}

bool CBissBAnalogFeedback::Initialize()
{
    // The type command comes first, before setup mode.
    EStatus status = ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(GetType()), 0, nullptr,
                                        TIMEOUT_SET_TYPE);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(BISS_B_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, BISS_B_ANALOG_FEEDBACK_LOG_SET_TYPE_FAILED, static_cast<int>(status));
    } else {
        LoadMotorMemory();
        RecogniseLayout();
        status = SetPositionBits();
    }
    if (status == STATUS_SUCCESS) {
        status = SetResolution();
    }
    return FinishSetup(status);
}

EStatus CBissBAnalogFeedback::ReadMotorMemory()
{
    for (const SEncoderMemoryReadRequest& request : m_read_requests) {
        const auto length = static_cast<std::uint16_t>(request.high - request.low + 1);
        const std::uint32_t data = READ_ALL_BANKS | static_cast<std::uint32_t>(request.bank) << 16 |
                                   static_cast<std::uint32_t>(request.high) << 8 | request.low;
        const EStatus status = ExecuteFpgaCommand(CMD_READ_MEMORY, data, length, request.destination,
                                                  (length + 1U) * READ_TESTS_PER_BYTE);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(BISS_B_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_READ_FAILED, static_cast<int>(status),
                    static_cast<int>(request.bank), static_cast<int>(request.low), static_cast<int>(request.high));
            return status;
        }
    }
    return STATUS_SUCCESS;
}

void CBissBAnalogFeedback::ConfigureMotorDataLayout() { MotorDataFile().SetLayout(CMotorDataFile::BISS_ANALOG_LAYOUT); }

void CBissBAnalogFeedback::RecogniseLayout()
{
    m_matched_layout = nullptr;
    for (CEncoderMemory* layout : m_layouts) {
        layout->Parse();
        if (layout->Matches()) {
            m_matched_layout = layout;
            break;
        }
    }
    if (m_matched_layout != nullptr) {
        m_singleturn_bits = m_matched_layout->GetSingleTurnBits();
        m_multiturn_bits = m_matched_layout->GetMultiTurnBits();
        m_cycles_per_revolution = m_matched_layout->GetCyclesPerRevolution();
        m_parameters.SetBitGuards(false, false);
        return;
    }
    TakeUserParameters();
    m_parameters.SetBitGuards(true, true);
    if (!m_observer.Attach()) {
        VRX_LOG(BISS_B_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, BISS_B_ANALOG_FEEDBACK_LOG_OBSERVER_FAILED);
    }
}

void CBissBAnalogFeedback::TakeUserParameters()
{
    m_singleturn_bits = m_parameters.GetSingleturnBits();
    m_multiturn_bits = m_parameters.GetMultiturnBits();
    m_cycles_per_revolution = m_parameters.GetEncoderLines();
}

EStatus CBissBAnalogFeedback::SetPositionBits()
{
    const EStatus status = SendPositionBits(m_multiturn_bits, m_singleturn_bits);
    if (status != STATUS_SUCCESS) {
        const int data = m_multiturn_bits << 8 | m_singleturn_bits;
        VRX_LOG(BISS_B_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, BISS_B_ANALOG_FEEDBACK_LOG_POSITION_BITS_FAILED, data,
                static_cast<int>(status));
    }
    return status;
}

EStatus CBissBAnalogFeedback::SetResolution()
{
    const auto value = static_cast<std::uint32_t>(m_cycles_per_revolution);
    const EStatus status = SendResolution(CMD_INCREMENTAL_RESOLUTION, value, TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        const std::uint32_t sent = GetResolutionFormat() == 0 ? value << 8 : value;
        VRX_LOG(BISS_B_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, BISS_B_ANALOG_FEEDBACK_LOG_SET_RESOLUTION_FAILED, static_cast<int>(sent),
                static_cast<int>(status));
    }
    return status;
}

void CBissBAnalogFeedback::OnParametersChanged(std::uint64_t bits)
{
    if ((bits & BISS_B_ANALOG_FEEDBACK_WATCHED_BITS) == 0) {
        return;
    }
    // Failures are not reported: the next change or identification retries.
    TakeUserParameters();
    (void)EnterSetupMode();
    (void)SetPositionBits();
    (void)SetResolution();
    (void)ExitSetupMode();
    m_parameters.Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
}

void CBissBAnalogFeedback::PrintIdentity(CCharBuf& out)
{
    CMemoryFeedback::PrintIdentity(out);
    if (m_matched_layout != nullptr) {
        m_matched_layout->Print(out);
    }
    if (m_cycles_per_revolution != 0) {
        out << "Cycles per rev.: " << m_cycles_per_revolution << "\r\n";
    }
    if (m_multiturn_bits != 0) {
        out << "Multi-turn bits: " << m_multiturn_bits << "\r\n";
    }
}
