// The safe motion monitor's transfers: parameter files to and from the
// module, firmware upgrade, password change, validation and invalidation,
// and the refresh of the drive's cache of module values.
#include <cstring>

#include "AssertException.h"
#include "Log.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Utilities.h"

namespace Safety {

namespace {

constexpr std::size_t SAFE_MOTION_MONITOR_TRANSFERS_USER_MAX = 8;
constexpr std::size_t PASSWORD_MAX = 25;
constexpr std::size_t SAFE_MOTION_MONITOR_TRANSFERS_PASSWORD_MIN = 8;
constexpr std::uint8_t REQUEST_VALIDATE = 3;
constexpr std::uint8_t REQUEST_INVALIDATE = 4;
constexpr std::uint8_t REQUEST_CHANGE_PASSWORD = 6;
constexpr std::size_t SAFE_MOTION_MONITOR_TRANSFERS_RECORD_LENGTH = 43;
constexpr std::size_t SAFE_MOTION_MONITOR_TRANSFERS_PASSWORD_RECORD_LENGTH = 51;

bool LengthFits(const char* text) { return std::strlen(text) >= SAFE_MOTION_MONITOR_TRANSFERS_PASSWORD_MIN && std::strlen(text) <= PASSWORD_MAX; }

// The user name (8 bytes) and password (25 bytes) of a record, zero-padded.
void PutCredentials(std::uint8_t* record, const char* user, const char* password)
{
    std::memcpy(record, user, strnlen(user, SAFE_MOTION_MONITOR_TRANSFERS_USER_MAX));
    std::memcpy(record + SAFE_MOTION_MONITOR_TRANSFERS_USER_MAX, password, strnlen(password, PASSWORD_MAX));
}

// The user name (8 characters) and password (25) pass the character rule.
bool CredentialsAreVisible(const char* user, const char* password)
{
    if (!IsVisibleAsciiText(user, SAFE_MOTION_MONITOR_TRANSFERS_USER_MAX)) {
        VRX_LOG(CSafeMotionMonitor::SOURCE_PATH, Log::Thread, Log::Error,
                "User name contains non visible ASCII characters");
        return false;
    }
    if (!IsVisibleAsciiText(password, PASSWORD_MAX)) {
        VRX_LOG(CSafeMotionMonitor::SOURCE_PATH, Log::Thread, Log::Error,
                "Password contains non visible ASCII characters");
        return false;
    }
    return true;
}

// Sends a request that carries credentials and clears it afterwards.
std::uint16_t SendCredentialRequest(CSafetyParametersDataHandler& handler, std::uint8_t* request, std::size_t length)
{
    std::uint8_t answer[CSafetyParametersDataHandler::ANSWER_SIZE] = {};
    std::size_t answer_length = 0;
    const std::uint16_t status = handler.Request(request, length, answer, answer_length);
    std::memset(request, 0, length);
    return status;
}

}  // namespace

std::uint16_t CSafeMotionMonitor::DownloadParameters(const char* file, std::uint32_t argument)
{
    if (IsAnyAxisActive()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "All axes must be disabled when running the safety parameters download");
        return STATUS_AXIS_ACTIVE;
    }
    WriteDslEncoderIds(true);
    const std::uint16_t status = m_parameter_handler->BeginFileDownload(file);
    if (status != 0) {
        return status;
    }
    return m_parameter_handler->CompleteFileDownload(argument);
}

std::uint16_t CSafeMotionMonitor::UploadParameters(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& length)
{
    length = 0;
    const std::uint8_t state = m_cyclic_data[0];
    if ((state >= 1 && state <= 4) || state == 9) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Parameter upload not allowed in %d state",
                static_cast<int>(state));
        return STATUS_MODULE_STATE;
    }
    if (buffer == nullptr) {
        return STATUS_BAD_ARGUMENT;
    }
    return m_parameter_handler->Upload(buffer, size, length);
}

std::uint16_t CSafeMotionMonitor::UpgradeFirmware(const char* file, std::uint32_t argument)
{
    if (IsAnyAxisActive()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "All axes must be disabled when running the SMM firmware upgrade");
        return STATUS_AXIS_ACTIVE;
    }
    static constexpr FirmwareUpgradeTexts TEXTS = {SOURCE_PATH, "Failed updating SMM FW: %d",
                                                   "Ready signal seems to blocked to low during smm firmware update: %d"};
    return RunFirmwareUpgrade(file, argument, TEXTS, true);
}

std::uint16_t CSafeMotionMonitor::ChangePassword(const char* new_password, const char* confirmation)
{
    if (!IsVisibleAsciiText(new_password, PASSWORD_MAX)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "New password contains non visible ASCII characters");
        return STATUS_BAD_ARGUMENT;
    }
    if (!IsVisibleAsciiText(confirmation, PASSWORD_MAX)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Confirmation password contains non visible ASCII characters");
        return STATUS_BAD_ARGUMENT;
    }
    if (!m_parameter_handler->CanHandleRequest()) {
        return STATUS_LINK_STATE;
    }
    if (!LengthFits(new_password)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Length of new password must be min %d bytes and max %d bytes",
                static_cast<int>(SAFE_MOTION_MONITOR_TRANSFERS_PASSWORD_MIN), static_cast<int>(PASSWORD_MAX));
        return STATUS_BAD_ARGUMENT;
    }
    if (!LengthFits(confirmation)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Length of confirmation password must be min %d bytes and max %d bytes",
                static_cast<int>(SAFE_MOTION_MONITOR_TRANSFERS_PASSWORD_MIN), static_cast<int>(PASSWORD_MAX));
        return STATUS_BAD_ARGUMENT;
    }
    std::uint8_t request[SAFE_MOTION_MONITOR_TRANSFERS_PASSWORD_RECORD_LENGTH] = {REQUEST_CHANGE_PASSWORD};
    std::memcpy(request + 1, new_password, std::strlen(new_password));
    std::memcpy(request + 1 + PASSWORD_MAX, confirmation, std::strlen(confirmation));
    const std::uint16_t status = SendCredentialRequest(*m_parameter_handler, request, sizeof(request));
    return status;
}

std::uint16_t CSafeMotionMonitor::ValidateParameters(const char* user, const char* password, const char* safe_id,
                                                     std::uint32_t /*argument*/)
{
    if (!CredentialsAreVisible(user, password)) {
        return STATUS_BAD_ARGUMENT;
    }
    std::uint8_t request[SAFE_MOTION_MONITOR_TRANSFERS_RECORD_LENGTH] = {REQUEST_VALIDATE};
    PutCredentials(request + 1, user, password);
    std::uint32_t id = 0;
    if (safe_id != nullptr && ParseUInt32(safe_id, id)) {
        request[SAFE_MOTION_MONITOR_TRANSFERS_RECORD_LENGTH - 1] = static_cast<std::uint8_t>(id);
    }
    const std::uint16_t status = SendCredentialRequest(*m_parameter_handler, request, sizeof(request));
    return status;
}

std::uint16_t CSafeMotionMonitor::InvalidateParameters(const char* user, const char* password, std::uint32_t a,
                                                       std::uint32_t b)
{
    if (IsAnyAxisActive()) {
        return STATUS_AXIS_ACTIVE;
    }
    if (!CredentialsAreVisible(user, password)) {
        return STATUS_BAD_ARGUMENT;
    }
    std::uint8_t request[SAFE_MOTION_MONITOR_TRANSFERS_RECORD_LENGTH] = {REQUEST_INVALIDATE};
    PutCredentials(request + 1, user, password);
    request[1 + SAFE_MOTION_MONITOR_TRANSFERS_USER_MAX + PASSWORD_MAX] = static_cast<std::uint8_t>(a);
    request[SAFE_MOTION_MONITOR_TRANSFERS_RECORD_LENGTH - 1] = static_cast<std::uint8_t>(b);
    const std::uint16_t status = SendCredentialRequest(*m_parameter_handler, request, sizeof(request));
    if (status != 0) {
        return status;
    }
    for (auto& [number, entry] : m_parameter_cache) {
        (void)number;
        entry.valid = false;
    }
    (void)PostMessage(MESSAGE_FIRMWARE_UPGRADE);
    m_brake_inconsistent = {false, false};
    return 0;
}

void CSafeMotionMonitor::RefreshParameterCache()
{
    for (auto& [number, entry] : m_parameter_cache) {
        (void)number;
        entry.valid = false;
    }
    bool skipped = false;
    for (auto& [number, entry] : m_parameter_cache) {
        VRX_ASSERT_AT(entry.length <= 20, SOURCE_PATH, 2110);
        const std::uint8_t state = m_cyclic_data[0];
        if (number >= 0x1000 && number <= 0x3FFF && !(state >= 5 && state <= 8)) {
            skipped = true;
            continue;
        }
        std::array<std::uint8_t, 32> data{};
        std::uint16_t status = ReadParameter(number, data.data(), entry.type, entry.length);
        if (status != 0) {
            status = ReadParameter(number, data.data(), entry.type, entry.length);
        }
        if (status != 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "SMM parameters cache cannot be refreshed");
            m_brake_read_failed = true;
            continue;
        }
        entry.data = data;
        entry.valid = true;
    }
    if (!skipped) {
        CheckBrakeParameters();
    }
}

}  // namespace Safety
