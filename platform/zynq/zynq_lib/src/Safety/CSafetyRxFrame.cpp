#include "Safety/CSafetyRxFrame.h"

#include "Safety/BigEndian.h"

namespace Safety {

namespace {

// Drive-to-module process data: the block's length byte and 18 bytes.
constexpr std::size_t PROCESS_DATA_END = 19;

}  // namespace

bool CSafetyRxFrame::Parse()
{
    const std::uint8_t* p = Payload();
    const std::size_t n = Length();
    if (n == 0) {
        return false;
    }
    std::size_t index = 1;
    m_process_data_length = p[0];
    if (m_process_data_length != 0) {
        if (n < PROCESS_DATA_END) {
            return false;
        }
        m_drive_value_1 = ReadU32(p + 1);
        m_drive_value_2 = ReadU32(p + 5);
        m_drive_byte_1 = p[9];
        m_drive_byte_2 = p[10];
        m_drive_value_3 = ReadU32(p + 11);
        m_drive_value_4 = ReadU32(p + 15);
        index = PROCESS_DATA_END;
    }

    // Request block, then answer block: a length byte, then code and data.
    auto block = [&](std::uint8_t& length, std::uint8_t& code, std::uint16_t& data) {
        if (index >= n) {
            return false;
        }
        length = p[index];
        if (length == 0) {
            code = 0;
            ++index;
            return true;
        }
        if (index + 1 + length > n) {
            return false;
        }
        code = p[index + 1];
        data = static_cast<std::uint16_t>(index + 2);
        index += static_cast<std::size_t>(length) + 1;
        return true;
    };
    if (!block(m_request_length, m_request_code, m_request_data)) {
        return false;
    }
    if (!block(m_answer_length, m_answer_code, m_answer_data)) {
        return false;
    }
    return index == n;
}

bool CSafetyRxFrame::IsEmptyRequest() const
{
    const std::uint8_t* p = Payload();
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

}  // namespace Safety
