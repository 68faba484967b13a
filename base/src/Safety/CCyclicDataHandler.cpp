#include "Safety/CCyclicDataHandler.h"

#include <algorithm>
#include <cstring>

#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CParameterData.h"

namespace Safety {

namespace {

constexpr std::uint32_t LINK_STARTUP = 2;
constexpr std::uint32_t CYCLIC_DATA_HANDLER_LINK_CYCLIC = 3;

}  // namespace

CCyclicDataHandler::CCyclicDataHandler(CDriveParameters& drive_parameters, CyclicData& cyclic_data,
                                       const SafetyDriveValues& values)
    : m_drive_parameters(drive_parameters), m_cyclic_data(cyclic_data), m_values(values)
{
}

std::uint16_t CCyclicDataHandler::Request(const std::uint8_t* data, std::uint8_t length, std::uint8_t* answer,
                                          std::uint8_t /*answer_length*/)
{
    if (data == nullptr || length == 0 || length > MAX_REQUEST - 1) {
        return 3;
    }
    if (data[0] == REQUEST_REBOOT && GetLinkState() != LINK_STARTUP && GetLinkState() != CYCLIC_DATA_HANDLER_LINK_CYCLIC) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "The cyclic data handler cannot reboot the module when the data link layer is not in StartUp or "
                "Cyclic state (%u)",
                static_cast<unsigned>(GetLinkState()));
        return STATUS_LINK_STATE;
    }
    if (answer != nullptr) {
        // Nothing cycles the link to bring the module's answer.
        return STATUS_TIMEOUT;
    }
    if (m_request_length != 0) {
        return STATUS_BUSY;
    }
    std::copy(data, data + length, m_request.begin());
    m_request_length = length;
    return 0;
}

std::uint8_t CCyclicDataHandler::ReceivePayload(const std::uint8_t* payload, std::uint8_t length)
{
    if (payload == nullptr || length < MIN_PAYLOAD || length > MAX_PAYLOAD) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::uint8_t process_length = payload[0];
    if (process_length != 0 && process_length != MODULE_PROCESS_DATA_LENGTH) {
        return RECEIVE_BAD_PAYLOAD;
    }
    std::size_t position = 1U + process_length;
    if (position >= length) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::uint8_t request_length = payload[position];
    const std::size_t request_start = position + 1U;
    position = request_start + request_length;
    if (position >= length) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::uint8_t answer_length = payload[position];
    const std::size_t answer_end = position + 1U + answer_length;
    if (answer_end > length || (answer_length != 0 && answer_end != length)) {
        return RECEIVE_BAD_PAYLOAD;
    }
    if (process_length != 0) {
        std::copy(payload, payload + 1 + process_length, m_cyclic_data.begin());
    }
    if (request_length != 0 && request_length <= MAX_REQUEST) {
        std::copy(payload + request_start, payload + request_start + request_length, m_module_request.begin());
        m_module_request_length = request_length;
    }
    if (answer_length != 0) {
        // The module answered the drive's open request.
        m_request_length = 0;
    }
    return RECEIVE_ACCEPTED;
}

std::uint8_t CCyclicDataHandler::FillPayload(std::uint8_t* buffer, std::size_t capacity, std::uint8_t& length)
{
    length = 0;
    if (buffer == nullptr || capacity < 1U + DRIVE_PROCESS_DATA_LENGTH + 2U * MAX_REQUEST) {
        return FILL_NOTHING;
    }
    std::uint8_t position = 0;
    if (GetLinkState() == CYCLIC_DATA_HANDLER_LINK_CYCLIC) {
        buffer[position++] = DRIVE_PROCESS_DATA_LENGTH;
        WriteU32(buffer + position, static_cast<std::uint32_t>(m_values.position[0]));
        WriteU32(buffer + position + 4, static_cast<std::uint32_t>(m_values.position[1]));
        buffer[position + 8] = m_values.input_bits;
        buffer[position + 9] = m_values.input_pin;
        WriteU32(buffer + position + 10, static_cast<std::uint32_t>(m_values.current[0]));
        WriteU32(buffer + position + 14, static_cast<std::uint32_t>(m_values.current[1]));
        position = static_cast<std::uint8_t>(position + DRIVE_PROCESS_DATA_LENGTH);
    } else {
        buffer[position++] = 0;
    }
    buffer[position++] = m_request_length;
    std::copy(m_request.begin(), m_request.begin() + m_request_length, buffer + position);
    position = static_cast<std::uint8_t>(position + m_request_length);
    length = AppendModuleAnswer(buffer, position);
    return FILL_NOTHING;
}

std::uint8_t CCyclicDataHandler::AppendModuleAnswer(std::uint8_t* buffer, std::uint8_t position)
{
    if (m_module_request_length < 3 ||
        (m_module_request[0] != REQUEST_READ && m_module_request[0] != REQUEST_WRITE)) {
        m_module_request_length = 0;
        buffer[position] = 0;
        return static_cast<std::uint8_t>(position + 1);
    }
    std::uint16_t id = ReadU16(m_module_request.data() + 1);
    CParameterEntry* entry = nullptr;
    std::uint8_t* block = buffer + position;
    if (m_module_request[0] == REQUEST_READ) {
        if (m_drive_parameters.PrepareRead(id) == 0 && m_drive_parameters.GetEntry(id, entry) == 0 &&
            entry != nullptr && entry->GetSize() + 1U < MAX_REQUEST) {
            block[0] = static_cast<std::uint8_t>(entry->GetSize() + 1U);
            block[1] = ANSWER_VALUE;
            entry->Serialize(block + 2);
        } else {
            block[0] = 2;
            block[1] = ANSWER_ERROR;
            block[2] = 1;
        }
    } else if (m_drive_parameters.GetEntry(id, entry) == 0 && entry != nullptr && entry->IsWritable() &&
               m_module_request_length >= 3U + entry->GetSize()) {
        entry->Deserialize(m_module_request.data() + 3);
        block[0] = 1;
        block[1] = ANSWER_DONE;
    } else {
        block[0] = 2;
        block[1] = ANSWER_ERROR;
        block[2] = 1;
    }
    m_module_request_length = 0;
    return static_cast<std::uint8_t>(position + 1 + block[0]);
}

void CCyclicDataHandler::Reset(std::uint8_t /*value*/)
{
    m_request_length = 0;
    m_module_request_length = 0;
}

}  // namespace Safety
