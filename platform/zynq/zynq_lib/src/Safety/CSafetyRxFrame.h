// A received cyclic frame with its three blocks (process data, request,
// answer) parsed out. The request and answer data are kept as offsets into
// the frame's own payload, so a copy stays valid.
#pragma once

#include <cstdint>

#include "Safety/CUartFrame.h"

namespace Safety {

class CSafetyRxFrame : public CUartFrame
{
public:
    // Request and answer codes of the cyclic blocks.
    static constexpr std::uint8_t REQUEST_READ = 1;
    static constexpr std::uint8_t REQUEST_WRITE = 2;
    static constexpr std::uint8_t REQUEST_AXIS_COMMAND = 5;
    static constexpr std::uint8_t REQUEST_READ_DRIVE_VALUES = 8;
    static constexpr std::uint8_t REQUEST_RESTART = 15;
    static constexpr std::uint8_t ANSWER_VALUE = 19;
    static constexpr std::uint8_t ANSWER_DONE = 26;
    static constexpr std::uint8_t ANSWER_ERROR = 21;

    CSafetyRxFrame() = default;
    // Copies the frame bytes; the parsed fields start at 0.
    explicit CSafetyRxFrame(const CUartFrame& frame) { bytes = frame.bytes; }

    // Fills the parsed fields from the payload. True when the three blocks
    // exactly fill the payload length; a block that would run past the
    // payload answers false without being read.
    bool Parse();
    // True when the first three payload bytes are 0 (three empty blocks).
    bool IsEmptyRequest() const;

    std::uint8_t ProcessDataLength() const { return m_process_data_length; }
    std::uint32_t DriveValue1() const { return m_drive_value_1; }
    std::uint32_t DriveValue2() const { return m_drive_value_2; }
    std::uint8_t DriveByte1() const { return m_drive_byte_1; }
    std::uint8_t DriveByte2() const { return m_drive_byte_2; }
    std::uint32_t DriveValue3() const { return m_drive_value_3; }
    std::uint32_t DriveValue4() const { return m_drive_value_4; }

    // Block length (code byte included) and code; the data follows the code.
    std::uint8_t RequestLength() const { return m_request_length; }
    std::uint8_t RequestCode() const { return m_request_code; }
    const std::uint8_t* RequestData() const { return Payload() + m_request_data; }
    std::uint8_t AnswerLength() const { return m_answer_length; }
    std::uint8_t AnswerCode() const { return m_answer_code; }
    const std::uint8_t* AnswerData() const { return Payload() + m_answer_data; }

private:
    std::uint8_t m_process_data_length = 0;
    std::uint32_t m_drive_value_1 = 0;
    std::uint32_t m_drive_value_2 = 0;
    std::uint8_t m_drive_byte_1 = 0;
    std::uint8_t m_drive_byte_2 = 0;
    std::uint32_t m_drive_value_3 = 0;
    std::uint32_t m_drive_value_4 = 0;
    std::uint8_t m_request_length = 0;
    std::uint8_t m_request_code = 0;
    std::uint16_t m_request_data = 0;
    std::uint8_t m_answer_length = 0;
    std::uint8_t m_answer_code = 0;
    std::uint16_t m_answer_data = 0;
};

}  // namespace Safety
