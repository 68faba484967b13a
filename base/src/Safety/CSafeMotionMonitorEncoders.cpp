// The safe motion monitor's test of the safety fieldbus UART and the hooks
// that keep the Hiperface DSL and EnDat encoders of feedbacks 1 to 3 in
// step with the module's encoder parameters.
#include <cstdio>
#include <limits>
#include <string>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CFpgaSafetyUart.h"
#include "Log.h"
#include "Safety/CSafeMotionMonitor.h"

namespace Safety {

namespace {

constexpr std::uint8_t STATE_CONFIGURATION = 3;
constexpr int STATE_READS = 10;
constexpr int RECEIVE_TRIES = 9;
constexpr std::uint8_t FSOE_RESET = 0x2A;
constexpr std::uint64_t FEEDBACK_HIPERFACE_DSL = 46;
constexpr std::uint64_t FEEDBACK_ENDAT_DIGITAL = 31;
constexpr std::size_t LOG_TEXT_LIMIT = 256;

// The module parameter of each feedback's encoder and the type it expects.
struct SEncoder
{
    std::uint16_t parameter;
    std::uint64_t type;
};
constexpr SEncoder ENCODERS[3] = {{0x304E, FEEDBACK_HIPERFACE_DSL},
                                  {0x304F, FEEDBACK_HIPERFACE_DSL},
                                  {0x3050, FEEDBACK_ENDAT_DIGITAL}};

// The feedback's type (keyword 358); the keyword must exist.
std::uint64_t ReadFeedbackType(CCommandList& list, std::uint16_t feedback)
{
    const CExpected<CCommand*> type = list.GetCommand(CSafeMotionMonitor::ID_FEEDBACK_TYPE, feedback);
    VRX_ASSERT_AT(type.HasValue() && type.Value() != nullptr, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
    std::uint64_t value = 0;
    (void)type.Value()->ReadDirect(value);
    return value;
}

CCommand* FindNamed(CCommandList& list, const char* pattern, std::uint16_t instance)
{
    const CExpected<CCommand*> found = list.FindInstance(pattern, instance);
    return found.HasValue() ? found.Value() : nullptr;
}

}  // namespace

// ---- the fieldbus UART test ----

std::uint16_t CSafeMotionMonitor::CUartInterfaceTester::Run()
{
    if (m_list == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Safe fielbus uart test: Command is not ready to execute");
        return STATUS_NOT_READY;
    }
    if (ReadState() != STATE_CONFIGURATION) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Safe fielbus uart test: SMM must be state 3 (configuration required)");
        return STATUS_NOT_CONFIGURABLE;
    }
    (void)RunAction(ID_SET_CAPABILITIES_1);
    std::uint16_t status = ResetAndWait();
    if (status != 0) {
        return status;
    }
    (void)RunAction(ID_SET_CAPABILITIES_2);
    const std::uint16_t exchange = Exchange();
    // The module is reset again whatever the exchange gave.
    (void)ResetAndWait();
    if (exchange != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Safe fielbus uart test: fail");
        return exchange;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Safe fielbus uart test: success");
    return 0;
}

std::uint8_t CSafeMotionMonitor::CUartInterfaceTester::ReadState()
{
    std::uint64_t value = 0;
    if (m_list->GetValue(ID_SAFE_STATE, value, 0, 1) != STATUS_SUCCESS) {
        return 0;
    }
    return static_cast<std::uint8_t>(value);
}

std::uint16_t CSafeMotionMonitor::CUartInterfaceTester::RunAction(std::uint16_t id)
{
    const CExpected<CCommand*> found = m_list->GetCommand(id, 1);
    return found.HasValue() ? found.Value()->RunAction(0, 0, 0) : STATUS_NOT_READABLE;
}

std::uint16_t CSafeMotionMonitor::CUartInterfaceTester::ResetAndWait()
{
    (void)RunAction(ID_RESTART_MODULE);
    for (int read = 0; read < STATE_READS && ReadState() != STATE_CONFIGURATION; ++read) {
    }
    if (ReadState() == STATE_CONFIGURATION) {
        return 0;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Safe fielbus uart test: Error while resetting the SMM");
    return CmdStatus::Timeout;
}

std::uint16_t CSafeMotionMonitor::CUartInterfaceTester::Exchange()
{
    if (m_uart == nullptr) {
        return STATUS_NOT_READY;
    }
    m_tx_frame.Clear();
    m_tx_frame.SetChannel(CUartFrame::CHANNEL_FSOE);
    m_tx_frame.Payload()[0] = 0x4E;
    m_tx_frame.Payload()[1] = 0x4A;
    m_tx_frame.Payload()[2] = 0xC5;
    m_tx_frame.SetLength(3);
    const EStatus sent = m_uart->Transmit(m_tx_frame);
    if (sent != STATUS_SUCCESS) {
        return static_cast<std::uint16_t>(sent);
    }
    bool received = false;
    for (int attempt = 0; attempt < RECEIVE_TRIES && !received; ++attempt) {
        m_rx_frame.Clear();
        received = m_uart->Receive(m_rx_frame) == CFpgaSafetyUart::FrameRead;
    }
    if (!received) {
        return CmdStatus::Timeout;
    }
    std::string text = "FSoE Packet: ";
    for (std::size_t i = 0; i < ANSWER_LENGTH; ++i) {
        char byte[8] = {};
        std::snprintf(byte, sizeof(byte), " %02x", static_cast<unsigned>(m_rx_frame.Payload()[i]));
        text += byte;
    }
    if (text.size() > LOG_TEXT_LIMIT - 1) {
        text.resize(LOG_TEXT_LIMIT - 1);
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", text.c_str());
    const std::uint8_t* payload = m_rx_frame.Payload();
    const bool good = m_rx_frame.Length() == ANSWER_LENGTH && payload[0] == FSOE_RESET &&
                      (m_axis_count < 2 || payload[31] == FSOE_RESET);
    return good ? 0 : STATUS_BAD_ARGUMENT;
}

// ---- encoder hooks ----

void CSafeMotionMonitor::WriteDslEncoderIds(bool force)
{
    for (std::uint16_t feedback = 1; feedback <= 2; ++feedback) {
        if (ReadFeedbackType(*m_command_list, feedback) != FEEDBACK_HIPERFACE_DSL) {
            continue;
        }
        CCommand* mode = FindNamed(*m_command_list, "FB#.FBMODE", feedback);
        if (mode == nullptr) {
            continue;
        }
        std::uint8_t value = 0;
        const bool set = ReadByteValue(ENCODERS[feedback - 1U].parameter, value) == 0 && value != 0;
        const std::uint64_t on = (set || force) ? 1 : 0;
        (void)mode->WriteDirect(0, &on);
    }
}

void CSafeMotionMonitor::OnDslFeedbackIdentified(std::uint16_t n)
{
    if (n != 1 && n != 2) {
        return;
    }
    std::uint8_t u1 = 0;
    std::uint8_t u2 = 0;
    (void)ReadByteValue(ENCODERS[0].parameter, u1);
    (void)ReadByteValue(ENCODERS[1].parameter, u2);
    const std::uint16_t id = m_drive_parameters.GetDslEncoderId(n);
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "Write Hiperface DSL Encoder ID from SMM: %d for feedback: %d.",
            static_cast<int>(id), static_cast<int>(n));
    if (CCommand* user_id = FindNamed(*m_command_list, "FB#.USERID", n)) {
        if (id > 15) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "Hiperface DSL Encoder ID from SMM is too high.");
        }
        if (id > std::numeric_limits<std::uint8_t>::max()) {
            // FB#.USERID holds one byte: a cut id would name another encoder.
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                    "Hiperface DSL Encoder ID from SMM does not fit FB%d.USERID; not written.", static_cast<int>(n));
        } else {
            const std::uint64_t value = id;
            (void)user_id->WriteDirect(0, &value);
            if (CCommand* reset = FindNamed(*m_command_list, "FB#.RESET", n)) {
                (void)reset->RunAction(0, 0, 0);
            }
        }
    }
    std::uint64_t id1 = 0;
    std::uint64_t id2 = 0;
    if (CCommand* first = FindNamed(*m_command_list, "FB#.USERID", 1)) {
        (void)first->ReadDirect(id1);
    }
    if (CCommand* second = FindNamed(*m_command_list, "FB#.USERID", 2)) {
        (void)second->ReadDirect(id2);
    }
    if ((u1 == 0 || id1 == 1) && (u2 == 0 || id2 == 2)) {
        (void)RestartModule();
    }
}

void CSafeMotionMonitor::FeedbackResetFunction::OnReset()
{
    if (m_card.GetSafetyOption() != 3) {
        return;
    }
    std::uint8_t value = 0;
    if (m_card.ReadByteValue(ENCODERS[m_feedback - 1U].parameter, value) != 0 || value == 0) {
        return;
    }
    const std::uint64_t type = ReadFeedbackType(*m_list, m_feedback);
    if (type == FEEDBACK_HIPERFACE_DSL) {
        m_card.WriteDslEncoderIds(false);
    }
    if (type == ENCODERS[m_feedback - 1U].type) {
        (void)m_card.RestartModule();
    }
}

FeedbackResetNotifier::IResetFunctions* CSafeMotionMonitor::GetFeedbackResetFunctions(std::uint16_t feedback_id)
{
    const auto it = m_feedback_reset_table.find(feedback_id);
    return it != m_feedback_reset_table.end() ? it->second : nullptr;
}

}  // namespace Safety
