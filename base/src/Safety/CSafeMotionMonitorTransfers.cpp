// The safe motion monitor's transfers: parameter files to and from the
// module, firmware upgrade, password change, validation and invalidation,
// and the refresh of the drive's cache of module values.
#include <algorithm>
#include <array>
#include <cstring>

#include "AssertException.h"
#include "Log.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "Utilities.h"

namespace Safety {

namespace {

constexpr std::uint8_t REQUEST_CHANGE_PASSWORD = 6;
constexpr std::size_t PASSWORD_RECORD_LENGTH = 51;
constexpr std::uint32_t CACHE_REFRESH_MAX = 20;

bool LengthFits(const char* text)
{
    return std::strlen(text) >= CSimulatedModuleParameters::PASSWORD_MIN &&
           std::strlen(text) <= CSimulatedModuleParameters::PASSWORD_SIZE;
}

// The user name (8 characters) and password (25) pass the character rule.
bool CredentialsAreVisible(const char* user, const char* password)
{
    if (!IsVisibleAsciiText(user, CSimulatedModuleParameters::USER_SIZE)) {
        VRX_LOG(CSafeMotionMonitor::SOURCE_PATH, Log::Thread, Log::Error,
                "User name contains non visible ASCII characters");
        return false;
    }
    if (!IsVisibleAsciiText(password, CSimulatedModuleParameters::PASSWORD_SIZE)) {
        VRX_LOG(CSafeMotionMonitor::SOURCE_PATH, Log::Thread, Log::Error,
                "Password contains non visible ASCII characters");
        return false;
    }
    return true;
}

}  // namespace

std::uint16_t CSafeMotionMonitor::DownloadParameters(const char* file, std::uint32_t /*argument*/)
{
    if (IsAnyAxisActive()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "All axes must be disabled when running the safety parameters download");
        return STATUS_AXIS_ACTIVE;
    }
    WriteDslEncoderIds(true);
    const std::uint16_t status = m_parameter_handler->StartDownload(file);
    if (status != 0) {
        return status;
    }
    return m_parameter_handler->Transfer(nullptr);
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
    if (!IsVisibleAsciiText(new_password, CSimulatedModuleParameters::PASSWORD_SIZE)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "New password contains non visible ASCII characters");
        return STATUS_BAD_ARGUMENT;
    }
    if (!IsVisibleAsciiText(confirmation, CSimulatedModuleParameters::PASSWORD_SIZE)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Confirmation password contains non visible ASCII characters");
        return STATUS_BAD_ARGUMENT;
    }
    if (!m_parameter_handler->CanHandleRequest()) {
        return STATUS_LINK_STATE;
    }
    if (!LengthFits(new_password)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Length of new password must be min %d bytes and max %d bytes",
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_MIN),
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_SIZE));
        return STATUS_BAD_ARGUMENT;
    }
    if (!LengthFits(confirmation)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Length of confirmation password must be min %d bytes and max %d bytes",
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_MIN),
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_SIZE));
        return STATUS_BAD_ARGUMENT;
    }
    std::uint8_t request[PASSWORD_RECORD_LENGTH] = {REQUEST_CHANGE_PASSWORD};
    std::memcpy(request + 1, new_password, std::strlen(new_password));
    std::memcpy(request + 1 + CSimulatedModuleParameters::PASSWORD_SIZE, confirmation, std::strlen(confirmation));
    // Not waited for: the handler keeps its own copy until the link sent it.
    const std::uint16_t status =
        m_parameter_handler->CreateRequest(request, sizeof(request), nullptr, 0, nullptr, true);
    std::memset(request, 0, sizeof(request));
    return status;
}

std::uint16_t CSafeMotionMonitor::ValidateParameters(const char* user, const char* password, const char* date,
                                                     std::uint8_t safe_id)
{
    if (!CredentialsAreVisible(user, password)) {
        return STATUS_BAD_ARGUMENT;
    }
    return m_parameter_handler->Validate(user, password, date, safe_id);
}

std::uint16_t CSafeMotionMonitor::InvalidateParameters(const char* user, const char* password, const char* date,
                                                       std::uint32_t selector)
{
    if (IsAnyAxisActive()) {
        return STATUS_AXIS_ACTIVE;
    }
    if (!CredentialsAreVisible(user, password)) {
        return STATUS_BAD_ARGUMENT;
    }
    const std::uint16_t status = m_parameter_handler->Invalidate(user, password, date, selector);
    if (status != 0) {
        return status;
    }
    m_parameter_cache.InvalidateAll();
    (void)PostMessage(MESSAGE_FIRMWARE_UPGRADE);
    m_brake_inconsistent = {false, false};
    return 0;
}

void CSafeMotionMonitor::RefreshParameterCache()
{
    m_parameter_cache.InvalidateAll();
    bool skipped = false;
    for (auto& [number, entry] : m_parameter_cache) {
        if (entry.refresh != 1) {
            continue;
        }
        VRX_ASSERT_AT(entry.size <= CACHE_REFRESH_MAX, SOURCE_PATH, 2110);
        const std::uint8_t state = m_cyclic_data[0];
        if (number >= 0x1000 && number <= 0x3FFF && !(state >= 5 && state <= 8)) {
            skipped = true;
            continue;
        }
        std::array<std::uint8_t, CACHE_REFRESH_MAX> data{};
        const auto type = static_cast<std::uint8_t>(entry.type);
        const auto size = static_cast<std::uint8_t>(entry.size);
        std::uint16_t status = ReadParameter(number, data.data(), type, size);
        if (status != 0) {
            status = ReadParameter(number, data.data(), type, size);
        }
        if (status != 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "SMM parameters cache cannot be refreshed");
            m_brake_read_failed = true;
            continue;
        }
        std::copy(data.begin(), data.begin() + size, entry.data.begin());
        entry.state = CParameterCache::VALID;
    }
    if (!skipped) {
        CheckBrakeParameters();
    }
}

}  // namespace Safety
