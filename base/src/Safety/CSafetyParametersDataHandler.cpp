#include "Safety/CSafetyParametersDataHandler.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "CProgressNotifier.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "Safety/CDataLinkLayer.h"

namespace Safety {

namespace {

constexpr std::uint8_t SAFETY_PARAMETERS_DATA_HANDLER_REFUSED = 0x80;
constexpr std::uint8_t ACKNOWLEDGED = 0x60;
constexpr std::uint8_t READS_DATA = 0x08;
constexpr std::uint8_t SELECTORS[2] = {0x55, 0xAA};
// The user name and password fields at the start of a request record.
constexpr std::size_t CREDENTIALS_SIZE =
    CSimulatedModuleParameters::USER_SIZE + CSimulatedModuleParameters::PASSWORD_SIZE;

// One field of the date text: its digits, range and the character after it.
struct DateField
{
    std::size_t at;
    std::size_t width;
    int min;
    int max;
    char separator;
};
constexpr DateField DATE_FIELDS[] = {{0, 4, 2016, 3000, '-'}, {5, 2, 1, 12, '-'}, {8, 2, 1, 31, 'T'},
                                     {11, 2, 0, 23, ':'},     {14, 2, 0, 59, ':'}, {17, 2, 0, 59, 'Z'}};

bool IsModuleMessage(std::uint8_t header)
{
    return (header & SAFETY_PARAMETERS_DATA_HANDLER_REFUSED) == 0 && (header & ACKNOWLEDGED) != ACKNOWLEDGED;
}

}  // namespace

CSafetyParametersDataHandler::CSafetyParametersDataHandler(std::uint32_t wait_timeout_ms)
    : CSmmFileDataHandler(CLASS_NAME, Timing{TIMING.lock_timeout_ms, wait_timeout_ms, TIMING.timeout_cycles}, 1)
{
}

void CSafetyParametersDataHandler::Reset(bool silent)
{
    m_module_message_pending = false;
    m_module_message_code = 0;
    ResetRequests(silent);
}

void CSafetyParametersDataHandler::NotifySafeId(std::uint32_t status, std::uint8_t value)
{
    m_safe_id_notifier.Notify(SafeIdData{status, value});
}

bool CSafetyParametersDataHandler::CanHandleRequest() const
{
    if (GetLinkState() != CDataLinkLayer::Cyclic) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "The safety parameters data handler cannot handle request when the data link layer is not in Cyclic "
                "state (%d)",
                static_cast<int>(GetLinkState()));
        return false;
    }
    return true;
}

int CSafetyParametersDataHandler::BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length,
                                                     std::uint8_t& length)
{
    length = 0;
    if (payload == nullptr || max_length < 2) {
        return FRAME_NOTHING;
    }
    if (m_module_message_pending) {
        const auto command = static_cast<std::uint8_t>(m_module_message_command);
        if (m_module_message_code == 0) {
            payload[0] = static_cast<std::uint8_t>(command | ACKNOWLEDGED);
            length = 1;
        } else {
            payload[0] = static_cast<std::uint8_t>(command | SAFETY_PARAMETERS_DATA_HANDLER_REFUSED);
            payload[1] = m_module_message_code;
            length = 2;
        }
        m_module_message_pending = false;
        return FRAME_READY;
    }
    return TransmitServedRequest(payload, max_length, length);
}

void CSafetyParametersDataHandler::HandleModuleMessage(const std::uint8_t* payload, std::uint8_t length)
{
    if (m_module_message_pending) {
        ++m_diagnostics_reject_request;
        return;
    }
    const std::uint8_t command = payload[0] & 0x1FU;
    m_module_message_pending = true;
    m_module_message_command = command;
    m_module_message_code = CRequestFromDrive::CODE_BAD_ANSWER;
    if (command != MODULE_SAFE_ID) {
        return;
    }
    const std::uint8_t status = length == 3 ? payload[1] : 0;
    if (status == SAFE_ID_CHANGED || status == SAFE_ID_INVALID || status == SAFE_ID_CONFIRMED) {
        m_module_message_code = 0;
        NotifySafeId(status, payload[2]);
    } else {
        ++m_diagnostics_reject_request;
    }
}

int CSafetyParametersDataHandler::ReceiveFrame(const std::uint8_t* payload, std::uint8_t length)
{
    if (payload == nullptr || length == 0) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::uint8_t header = payload[0];
    if (IsModuleMessage(header)) {
        HandleModuleMessage(payload, length);
        return RECEIVE_ACCEPTED;
    }
    CRequestFromDrive& request = ServedRequest();
    const std::lock_guard<std::recursive_mutex> hold(request.access);
    if (!request.IsPending() || request.finished.load(std::memory_order_relaxed) != 0) {
        ++m_diagnostics_reject_response;
        return RECEIVE_ACCEPTED;
    }
    const std::uint8_t command = request.length != 0 ? request.Bytes()[0] : 0;
    if ((header & SAFETY_PARAMETERS_DATA_HANDLER_REFUSED) != 0) {
        if (request.length == 0 || (header & ~SAFETY_PARAMETERS_DATA_HANDLER_REFUSED) == command) {
            request.Complete(length >= 2 ? payload[1] : CRequestFromDrive::CODE_BAD_ANSWER);
            EndServedRequest(request);
        } else {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "Receive an unexpected NACK (expected command %d, received command %d)", static_cast<int>(command),
                    static_cast<int>(header & ~SAFETY_PARAMETERS_DATA_HANDLER_REFUSED));
            ++m_diagnostics_reject_response;
        }
        return RECEIVE_ACCEPTED;
    }
    if ((command & READS_DATA) == 0) {
        const auto answered = static_cast<std::uint8_t>(header & ~ACKNOWLEDGED);
        if (answered != command) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "Receive an unexpected ACK (expected command %d, received command %d)", static_cast<int>(command),
                    static_cast<int>(answered));
            ++m_diagnostics_reject_response;
            return RECEIVE_ACCEPTED;
        }
    } else if ((header & READS_DATA) == 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Receive an unexpected safety parameters frame (%d)",
                static_cast<int>(header));
        request.Complete(CRequestFromDrive::CODE_BAD_ANSWER);
    } else if (length == 1) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Receive a safety parameters read frame with no data in it");
        request.Complete(CRequestFromDrive::CODE_BAD_ANSWER);
    } else if (!request.response || length > request.response_length) {
        request.Complete(CRequestFromDrive::CODE_RESPONSE_LENGTH);
    } else {
        std::memcpy(request.Answer(), payload, length);
        request.response_length = length;
    }
    EndServedRequest(request);
    return RECEIVE_ACCEPTED;
}

EStatus CSafetyParametersDataHandler::StartTransfer()
{
    if (!CanHandleRequest()) {
        return CmdStatus::AccessDenied;
    }
    const std::uint8_t start = COMMAND_START;
    return CreateRequest(&start, 1, nullptr, 0, nullptr, false);
}

EStatus CSafetyParametersDataHandler::SendBlocks(CProgressNotifier* progress)
{
    if (!CanHandleRequest()) {
        return CmdStatus::AccessDenied;
    }
    EStatus status = STATUS_SUCCESS;
    std::uint8_t header = COMMAND_FIRST_BLOCK;
    for (;;) {
        const int read = ReadBytes(m_block.data() + 1, BLOCK_DATA);
        if (read < 0) {
            // A file that cannot be read to its end is not a complete download.
            status = CmdStatus::InvalidData;
            break;
        }
        if (read == 0) {
            break;
        }
        m_block[0] = header;
        status = CreateRequest(m_block.data(), static_cast<std::uint8_t>(read + 1), nullptr, 0, nullptr, false);
        if (status != STATUS_SUCCESS) {
            break;
        }
        if (progress != nullptr) {
            progress->AddProgress(static_cast<double>(read));
        }
        if (read < BLOCK_DATA) {
            break;
        }
        header = COMMAND_NEXT_BLOCK;
    }
    return status;
}

EStatus CSafetyParametersDataHandler::Upload(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& size)
{
    size = 0;
    if (!CanHandleRequest()) {
        return CmdStatus::AccessDenied;
    }
    if (buffer == nullptr) {
        return CmdStatus::InvalidData;
    }
    std::uint32_t total = 0;
    std::uint8_t command = COMMAND_UPLOAD_FIRST;
    for (;;) {
        std::uint8_t answer_length = 0;
        const EStatus status = CreateRequest(&command, 1, m_upload_buffer.data(),
                                             static_cast<std::uint8_t>(m_upload_buffer.size()), &answer_length, false);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to upload the safety parameters file (%d)",
                    static_cast<int>(status));
            return status;
        }
        const std::uint32_t data_length = answer_length > 0 ? answer_length - 1U : 0U;
        if (data_length > capacity - total) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Not enough memory to download the safety parameters file");
            return CmdStatus::NotEnoughMemory;
        }
        std::memcpy(buffer + total, m_upload_buffer.data() + 1, data_length);
        total += data_length;
        if ((m_upload_buffer[0] & FLAG_MORE) == 0) {
            size = total;
            return STATUS_SUCCESS;
        }
        command = COMMAND_UPLOAD_NEXT;
    }
}

EStatus CSafetyParametersDataHandler::PutDate(std::uint8_t* destination, const char* date)
{
    const std::size_t length = date != nullptr ? std::strlen(date) : 0;
    if (length != DATE_TEXT_SIZE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Date and time string has an invalid size (expected: %d, received: %d)",
                static_cast<int>(DATE_TEXT_SIZE), static_cast<int>(length));
        return CmdStatus::InvalidData;
    }
    int values[6] = {};
    for (std::size_t i = 0; i < 6; ++i) {
        const DateField& field = DATE_FIELDS[i];
        const char separator = date[field.at + field.width];
        if (separator != field.separator) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "Unexpected separator. Date format is NOK (expected: %c, received %c)", field.separator, separator);
            return CmdStatus::InvalidData;
        }
        const std::string text(date + field.at, field.width);
        bool digits = true;
        int value = 0;
        for (const char c : text) {
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        if (!digits || value < field.min || value > field.max) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "String invalid or out of range (%s, min: %d, max: %d)",
                    text.c_str(), field.min, field.max);
            return CmdStatus::InvalidData;
        }
        values[i] = value;
    }
    WriteU16(destination, static_cast<std::uint16_t>(values[0]));
    for (std::size_t i = 1; i < 6; ++i) {
        destination[i + 1] = static_cast<std::uint8_t>(values[i]);
    }
    destination[7] = 0;
    return STATUS_SUCCESS;
}

EStatus CSafetyParametersDataHandler::PutCredentials(std::uint8_t* record, const char* user,
                                                     const char* password) const
{
    const std::size_t user_length = user != nullptr ? std::strlen(user) : 0;
    if (user == nullptr || user_length > CSimulatedModuleParameters::USER_SIZE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Length of user name must be %d max (%s)",
                static_cast<int>(CSimulatedModuleParameters::USER_SIZE), user != nullptr ? user : "");
        return CmdStatus::InvalidData;
    }
    const std::size_t password_length = password != nullptr ? std::strlen(password) : 0;
    if (password_length < CSimulatedModuleParameters::PASSWORD_MIN ||
        password_length > CSimulatedModuleParameters::PASSWORD_SIZE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Length of password must be min %d bytes and max %d bytes",
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_MIN),
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_SIZE));
        return CmdStatus::InvalidData;
    }
    std::memcpy(record, user, user_length);
    std::memcpy(record + CSimulatedModuleParameters::USER_SIZE, password, password_length);
    return STATUS_SUCCESS;
}

EStatus CSafetyParametersDataHandler::Validate(const char* user, const char* password, const char* date,
                                               std::uint8_t safe_id)
{
    if (!CanHandleRequest()) {
        return CmdStatus::AccessDenied;
    }
    std::uint8_t request[RECORD_LENGTH] = {COMMAND_VALIDATE};
    EStatus status = PutCredentials(request + 1, user, password);
    if (status == STATUS_SUCCESS) {
        status = PutDate(request + 1 + CREDENTIALS_SIZE, date);
    }
    if (status == STATUS_SUCCESS) {
        request[RECORD_LENGTH - 1] = safe_id;
        status = CreateRequest(request, sizeof(request), nullptr, 0, nullptr, false);
    }
    std::memset(request, 0, sizeof(request));
    return status;
}

EStatus CSafetyParametersDataHandler::Invalidate(const char* user, const char* password, const char* date,
                                                 std::uint32_t selector)
{
    if (selector > 1) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unexpected command %x", static_cast<unsigned>(selector));
        return CmdStatus::UnknownFault;
    }
    if (!CanHandleRequest()) {
        return CmdStatus::AccessDenied;
    }
    std::uint8_t request[RECORD_LENGTH] = {COMMAND_INVALIDATE};
    EStatus status = PutCredentials(request + 1, user, password);
    if (status == STATUS_SUCCESS) {
        status = PutDate(request + 2 + CREDENTIALS_SIZE, date);
    }
    if (status == STATUS_SUCCESS) {
        request[1 + CREDENTIALS_SIZE] = SELECTORS[selector];
        status = CreateRequest(request, sizeof(request), nullptr, 0, nullptr, false);
    }
    std::memset(request, 0, sizeof(request));
    return status;
}

}  // namespace Safety
