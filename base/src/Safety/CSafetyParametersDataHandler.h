// The handler of the safety link's parameter channel (0xA4): the download of
// a safety parameter file to the module, the upload of the module's file,
// the validation and invalidation of the parameters with user name, password
// and date, and the SafeID validation message the module sends on its own.
// Every request needs the link's cyclic state.
#pragma once

#include <array>
#include <cstdint>

#include "CNotifier.h"
#include "EStatus.h"
#include "Safety/CSmmFileDataHandler.h"

namespace Safety {

namespace SafetyParameters::SafeIDValidationInformation {
// The module's SafeID validation message.
struct Data
{
    // 0x55, 0xAA or 0xFF.
    std::uint32_t status = 0;
    std::uint8_t value = 0;
};
}  // namespace SafetyParameters::SafeIDValidationInformation

class CSafetyParametersDataHandler : public CSmmFileDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyParametersDataHandler";
    static constexpr const char* CLASS_NAME = "CSafetyParametersDataHandler";
    static constexpr Timing TIMING = {120, 110, 100};
    // Commands of the channel.
    static constexpr std::uint8_t COMMAND_START = 1;
    static constexpr std::uint8_t COMMAND_FIRST_BLOCK = 2;
    static constexpr std::uint8_t COMMAND_VALIDATE = 3;
    static constexpr std::uint8_t COMMAND_INVALIDATE = 4;
    static constexpr std::uint8_t MODULE_SAFE_ID = 5;
    static constexpr std::uint8_t COMMAND_CHANGE_PASSWORD = 6;
    static constexpr std::uint8_t COMMAND_UPLOAD_FIRST = 8;
    static constexpr std::uint8_t COMMAND_NEXT_BLOCK = 0x12;
    static constexpr std::uint8_t COMMAND_UPLOAD_NEXT = 0x18;
    static constexpr std::uint8_t FLAG_MORE = 0x10;
    static constexpr std::uint8_t BLOCK_DATA = 254;
    static constexpr std::size_t DATE_TEXT_SIZE = 20;
    static constexpr std::size_t RECORD_LENGTH = 43;
    // SafeID validation statuses.
    static constexpr std::uint8_t SAFE_ID_CHANGED = 0x55;
    static constexpr std::uint8_t SAFE_ID_INVALID = 0xAA;
    static constexpr std::uint8_t SAFE_ID_CONFIRMED = 0xFF;

    using SafeIdData = SafetyParameters::SafeIDValidationInformation::Data;
    using SafeIdNotifier = CNotifier<SafeIdData, 2>;

    // `wait_timeout_ms` replaces the 110 ms wait (tests).
    explicit CSafetyParametersDataHandler(std::uint32_t wait_timeout_ms = TIMING.wait_timeout_ms);

    int ReceiveFrame(const std::uint8_t* payload, std::uint8_t length) override;
    int BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length) override;
    void OnCycle() override { CountDown(); }
    void Reset(bool silent) override;

    // Observers run on the link's thread.
    SafeIdNotifier& GetSafeIdNotifier() { return m_safe_id_notifier; }
    // Tells the observers about a SafeID validation message of the module.
    void NotifySafeId(std::uint32_t status, std::uint8_t value);

    // False (with the log line) outside the link's cyclic state.
    bool CanHandleRequest() const;
    // Reads the module's parameter file into `buffer`; `size` is its total
    // byte count (0 on every failure). Runs on the caller's thread.
    EStatus Upload(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& size);
    // Request 3: user name, password, date text "YYYY-MM-DDThh:mm:ssZ" and SafeID.
    EStatus Validate(const char* user, const char* password, const char* date, std::uint8_t safe_id);
    // Request 4 with selector 0 (invalidate, 0x55) or 1 (clear the SafeID, 0xAA).
    EStatus Invalidate(const char* user, const char* password, const char* date, std::uint32_t selector);

protected:
    EStatus StartTransfer() override;
    EStatus SendBlocks(CProgressNotifier* progress) override;

private:
    // Checks user name, password and date and writes them into a request.
    EStatus PutCredentials(std::uint8_t* record, const char* user, const char* password) const;
    static EStatus PutDate(std::uint8_t* destination, const char* date);
    void HandleModuleMessage(const std::uint8_t* payload, std::uint8_t length);

    SafeIdNotifier m_safe_id_notifier;
    bool m_module_message_pending = false;
    std::uint8_t m_module_message_code = 0;
    std::uint32_t m_module_message_command = 0;
    std::array<std::uint8_t, 255> m_upload_buffer{};
};

}  // namespace Safety
