// The FPGA's serial port to the safety module: moves whole frames between
// the safety link and the FPGA's transmit buffer and three receive buffers,
// counts the receive errors the FPGA reports, tells whether the module
// signals ready and optionally logs frames to the safety-device log.
// Framing and error detection are the FPGA's.
#pragma once

#include <array>
#include <cstdint>

#include "EStatus.h"
#include "Safety/CUartFrame.h"

class CFpgaGeneralPurposeDouble;

class CFpgaSafetyUart
{
public:
    static constexpr std::uint32_t REG_TRANSMIT_STATUS = 0x3C00;
    static constexpr std::uint32_t REG_RECEIVE_STATUS[3] = {0x3C04, 0x3C08, 0x3C0C};
    static constexpr std::uint32_t TRANSMIT_BUFFER = 0x4000;
    static constexpr std::uint32_t RECEIVE_BUFFER[3] = {0x4400, 0x4800, 0x4C00};

    enum EReceive : std::uint8_t
    {
        Nothing = 0,
        FrameRead = 1,
        FrameRejected = 2,
        Receiving = 3
    };

    // Logging mode bits.
    static constexpr std::uint32_t LOG_ALL = 0x1;
    static constexpr std::uint32_t LOG_CYCLIC = 0x2;
    static constexpr std::uint32_t LOG_PARAMETERS = 0x4;
    static constexpr std::uint32_t LOG_FIRMWARE = 0x8;
    static constexpr std::uint32_t LOG_UART1_RECEIVED = 0x20;
    static constexpr std::uint32_t LOG_UART1_TRANSMITTED = 0x40;

    // ready_pin: the byte holding the processor pin of the module's ready signal.
    CFpgaSafetyUart(CFpgaGeneralPurposeDouble& fpga, const std::uint8_t& ready_pin, std::uint16_t uart_index);
    virtual ~CFpgaSafetyUart() = default;
    CFpgaSafetyUart(const CFpgaSafetyUart&) = delete;
    CFpgaSafetyUart& operator=(const CFpgaSafetyUart&) = delete;

    // The debug variables of class "CFpgaSafetyUart", instance UART index + 1
    // (while the registry accepts registrations).
    void RegisterDebugVariables();

    // Polls the receive buffer at the poll index and moves it on.
    virtual EReceive Receive(Safety::CUartFrame& frame);
    // 0 sent (or short communication), 19 busy, 1 transmitter fault.
    virtual EStatus Transmit(const Safety::CUartFrame& frame);
    virtual void ReleaseReceiveBuffers();
    virtual bool IsSmmReady();
    virtual bool HasFrame(std::uint32_t status);
    virtual bool HasError(std::uint32_t status);
    virtual bool IsReceiving(std::uint32_t status);
    virtual std::uint32_t CountErrors(std::uint32_t status);
    // Buffer index 0 to 2; another index is an assertion.
    virtual void ReadFrame(Safety::CUartFrame& frame, std::uint8_t buffer_index);

    std::uint8_t GetPollIndex() const { return m_poll_index; }
    void SetPollIndex(std::uint8_t index) { m_poll_index = static_cast<std::uint8_t>(index % 3); }
    std::uint8_t GetNextIndex() const { return m_next_index; }
    void SetLoggingMode(std::uint32_t mode) { m_logging_mode = mode; }
    void SetShortCommunication(bool on) { m_short_uart_communication = on ? 1 : 0; }
    std::uint32_t GetBase() const { return m_base; }

    std::uint32_t m_bcc_errors = 0;
    std::uint32_t m_too_short_errors = 0;
    std::uint32_t m_too_long_errors = 0;
    std::uint32_t m_data_comm_error = 0;
    std::uint32_t m_uart_error = 0;
    std::uint32_t m_overrun_error = 0;
    std::uint32_t m_ignored_packets = 0;

private:
    // Hands a frame the logging mode selects to the interrupt-level log as a
    // frame record (UART 0) or a safety-over-fieldbus record (UART 1).
    void LogFrame(const Safety::CUartFrame& frame, bool received);

    CFpgaGeneralPurposeDouble& m_fpga;
    const std::uint8_t& m_ready_pin;
    std::uint8_t m_smm_ready_debug = 0;
    std::uint8_t m_smm_ready_override = 0;
    std::uint8_t m_short_uart_communication = 0;
    std::uint32_t m_base;
    std::uint8_t m_poll_index = 0;
    std::uint8_t m_next_index = 0;
    std::uint16_t m_uart_index;
    std::uint32_t m_logging_mode = 0;
    std::array<std::uint8_t, 11> m_last_logged_transmit{};
    std::array<std::uint8_t, 11> m_last_logged_receive{};
};
