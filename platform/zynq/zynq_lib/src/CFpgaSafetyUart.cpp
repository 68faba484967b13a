#include "CFpgaSafetyUart.h"

#include <algorithm>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "CFpga.h"
#include "CFpgaGeneralPurposeDouble.h"
#include "CLogPublisherISR.h"
#include "Log.h"
#include "ProcessorPins.h"

namespace {
constexpr std::uint32_t STATUS_RECEIVING = 1u << 9;
constexpr std::uint32_t STATUS_FRAME = 1u << 10;
constexpr std::uint32_t STATUS_ERRORS = 0x3Fu << 16;
constexpr std::uint32_t TRANSMIT_REQUEST = 1u << 0;
constexpr std::uint32_t TRANSMIT_BUSY = 1u << 8;
constexpr std::uint32_t TRANSMIT_FAULT = 1u << 16;
constexpr std::uint8_t CHANNEL_LOGGED = 0xFF;
}  // namespace

CFpgaSafetyUart::CFpgaSafetyUart(CFpgaGeneralPurposeDouble& fpga, const std::uint8_t& ready_pin,
                                 std::uint16_t uart_index)
    : m_fpga(fpga), m_ready_pin(ready_pin), m_base(GetFpgaModuleOffset(uart_index)), m_uart_index(uart_index)
{
    RegisterDebugVariables();
}

void CFpgaSafetyUart::RegisterDebugVariables()
{
    const char* cls = "CFpgaSafetyUart";
    const auto instance = static_cast<std::uint8_t>(m_uart_index + 1);
    CDebugVariable::RegisterIndexed(cls, instance, "m_smm_ready_debug", &m_smm_ready_debug);
    CDebugVariable::RegisterIndexed(cls, instance, "m_smm_ready_override", &m_smm_ready_override);
    CDebugVariable::RegisterIndexed(cls, instance, "m_short_uart_communication", &m_short_uart_communication);
    CDebugVariable::RegisterIndexed(cls, instance, "m_bcc_errors", &m_bcc_errors);
    CDebugVariable::RegisterIndexed(cls, instance, "m_too_short_errors", &m_too_short_errors);
    CDebugVariable::RegisterIndexed(cls, instance, "m_too_long_errors", &m_too_long_errors);
    CDebugVariable::RegisterIndexed(cls, instance, "m_data_comm_error", &m_data_comm_error);
    CDebugVariable::RegisterIndexed(cls, instance, "m_uart_error", &m_uart_error);
    CDebugVariable::RegisterIndexed(cls, instance, "m_overrun_error", &m_overrun_error);
    CDebugVariable::RegisterIndexed(cls, instance, "m_ignored_packets", &m_ignored_packets);
    CDebugVariable::RegisterIndexed(cls, instance, "m_logging_mode", &m_logging_mode);
}

bool CFpgaSafetyUart::IsSmmReady() { return ProcessorPins::Get(m_ready_pin) != 0; }

bool CFpgaSafetyUart::HasFrame(std::uint32_t status)
{
    return m_short_uart_communication == 0 && (status & STATUS_FRAME) != 0;
}

bool CFpgaSafetyUart::HasError(std::uint32_t status)
{
    return m_short_uart_communication == 0 && (status & STATUS_ERRORS) != 0;
}

bool CFpgaSafetyUart::IsReceiving(std::uint32_t status)
{
    return m_short_uart_communication == 0 && (status & STATUS_RECEIVING) != 0;
}

std::uint32_t CFpgaSafetyUart::CountErrors(std::uint32_t status)
{
    std::uint32_t* counters[6] = {&m_bcc_errors, &m_too_short_errors, &m_too_long_errors,
                                  &m_data_comm_error, &m_uart_error, &m_overrun_error};
    for (unsigned bit = 0; bit < 6; ++bit) {
        if ((status & (1u << (16 + bit))) != 0) {
            ++*counters[bit];
        }
    }
    return status;
}

void CFpgaSafetyUart::ReadFrame(Safety::CUartFrame& frame, std::uint8_t buffer_index)
{
    VRX_ASSERT_AT(buffer_index < 3, "CFpgaSafetyUart", 77);
    const std::uint32_t buffer = m_base + RECEIVE_BUFFER[buffer_index];
    const std::uint8_t length = m_fpga.Read8(buffer + 2);
    m_fpga.ReadBlock(frame.bytes.data(), buffer, Safety::CUartFrame::HEADER + length);
    // The length read first decides the size, whatever the buffer holds now.
    frame.bytes[2] = length;
    m_ignored_packets = length;
    LogFrame(frame, true);
}

CFpgaSafetyUart::EReceive CFpgaSafetyUart::Receive(Safety::CUartFrame& frame)
{
    const std::uint8_t index = m_poll_index;
    const std::uint32_t status_register = m_base + REG_RECEIVE_STATUS[index];
    const std::uint32_t status = m_fpga.Read32(status_register);
    EReceive result = Nothing;
    if (HasError(status)) {
        (void)CountErrors(status);
        m_fpga.Write32(status_register, 1);
        result = FrameRejected;
        m_next_index = static_cast<std::uint8_t>((index + 1) % 3);
    } else if (HasFrame(status)) {
        ReadFrame(frame, index);
        m_fpga.Write32(status_register, 1);
        result = FrameRead;
        m_next_index = static_cast<std::uint8_t>((index + 1) % 3);
    } else if (IsReceiving(status)) {
        result = Receiving;
    }
    m_poll_index = static_cast<std::uint8_t>((index + 1) % 3);
    return result;
}

EStatus CFpgaSafetyUart::Transmit(const Safety::CUartFrame& frame)
{
    if (m_short_uart_communication != 0) {
        return STATUS_SUCCESS;
    }
    const std::uint32_t control = m_fpga.Read32(m_base + REG_TRANSMIT_STATUS);
    if ((control & TRANSMIT_BUSY) != 0) {
        return CmdStatus::DeviceBusy;
    }
    if ((control & TRANSMIT_FAULT) != 0) {
        return CmdStatus::UnknownFault;
    }
    m_fpga.WriteBlock(m_base + TRANSMIT_BUFFER, frame.bytes.data(), static_cast<std::uint32_t>(frame.WireSize()));
    m_fpga.Write32(m_base + REG_TRANSMIT_STATUS, control | TRANSMIT_REQUEST);
    LogFrame(frame, false);
    return STATUS_SUCCESS;
}

void CFpgaSafetyUart::ReleaseReceiveBuffers()
{
    for (const std::uint32_t offset : REG_RECEIVE_STATUS) {
        m_fpga.Write32(m_base + offset, m_fpga.Read32(m_base + offset) | 1u);
    }
}

void CFpgaSafetyUart::LogFrame(const Safety::CUartFrame& frame, bool received)
{
    if (m_logging_mode == 0) {
        return;
    }
    const std::uint8_t* payload = frame.Payload();
    // Both records take 1 for a frame from the module and 0 for one to it:
    // "S->D" and "D->S" on UART 0; on UART 1 the module's side of the
    // safety-over-fieldbus connection ("Slave") and the master's ("Master").
    const std::uint8_t direction = received ? 1 : 0;
    if (m_uart_index == 0) {
        bool log = (m_logging_mode & LOG_ALL) != 0;
        if (!log) {
            switch (frame.Channel()) {
            case CHANNEL_LOGGED: log = true; break;
            case Safety::CUartFrame::CHANNEL_PARAMETERS: log = (m_logging_mode & LOG_PARAMETERS) != 0; break;
            case Safety::CUartFrame::CHANNEL_FIRMWARE: log = (m_logging_mode & LOG_FIRMWARE) != 0; break;
            case Safety::CUartFrame::CHANNEL_CYCLIC: {
                const std::size_t limit = payload[0] == 0 ? 3 : (received ? 36 : 21);
                log = (m_logging_mode & LOG_CYCLIC) != 0 && frame.Length() > limit;
                break;
            }
            default: break;
            }
        }
        if (!log) {
            return;
        }
        if (CLogPublisherISR* publisher = CLogPublisherISR::GetGlobalIfEnabled()) {
            publisher->LogFrame(__LINE__, Log::SafetyDevice, Log::Info, frame.Channel(), frame.Flags(),
                                frame.Length(), payload, direction);
        }
        return;
    }
    // UART 1's cyclic data are the safety-over-fieldbus frames, the only
    // frames it carries: the module sends slave frames (31 bytes logged) and
    // receives master frames (11 bytes logged).
    const std::uint32_t bit = received ? LOG_UART1_RECEIVED : LOG_UART1_TRANSMITTED;
    if ((m_logging_mode & bit) == 0 || frame.Channel() != Safety::CUartFrame::CHANNEL_FSOE) {
        return;
    }
    auto& stored = received ? m_last_logged_receive : m_last_logged_transmit;
    if (payload[3] == stored[3] && payload[4] == stored[4]) {
        return;
    }
    std::copy_n(payload, stored.size(), stored.begin());
    if (CLogPublisherISR* publisher = CLogPublisherISR::GetGlobalIfEnabled()) {
        publisher->LogFsoeFrame(__LINE__, Log::SafetyDevice, Log::Info, payload, received ? 31 : 11, direction);
    }
}
