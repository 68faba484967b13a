// The communication profile: the CiA 301 communication area of the object
// dictionary. It keeps the device identity (names, versions, vendor id,
// product code, revision, serial number), the byte of the CoE console and
// the SYNC error counter limit (ECAT.MAXSYNCERROR: the missed-Rx count at
// which a sync error is flagged, 0 never), and creates 0x1000-0x10F1.
#pragma once

#include <array>
#include <cstdint>

#include "CProfile.h"
#include "CmdStatus.h"

class CCanOpenStack;
class CFieldbusAsciiBuffer;
class CSystemInfo;

namespace CanOpen {

class CCommunicationProfile : public CProfile
{
public:
    static constexpr std::uint16_t DEFAULT_MAX_SYNC_ERROR = 9;
    static constexpr std::uint16_t MAX_SYNC_ERROR_LIMIT = 65532;
    // "save" and "load", first character in the lowest byte.
    static constexpr std::uint32_t SIGNATURE_SAVE = 0x65766173;
    static constexpr std::uint32_t SIGNATURE_LOAD = 0x64616F6C;
    // Device types (0x1000): profile number in the low, additional
    // information in the high 16 bits.
    static constexpr std::uint32_t DEVICE_TYPE_DRIVE = 0x00020192;
    static constexpr std::uint32_t DEVICE_TYPE_SAFE_DRIVE = 0x000A0192;
    static constexpr std::uint32_t DEVICE_TYPE_POWER_SUPPLY = 0x00830191;
    static constexpr std::uint16_t ID_NVSAVE = 310;
    static constexpr std::uint16_t ID_RSTVAR = 311;

    CCommunicationProfile(CCanOpenStack& stack, CSystemInfo& system_info, CFieldbusAsciiBuffer* ascii_buffer,
                          SafetyContext safety_system);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

    std::uint16_t GetMaxSyncError() const { return m_sync_error_counter_limit; }
    void SetMaxSyncError(std::uint16_t value) { m_sync_error_counter_limit = value; }
    CFieldbusAsciiBuffer* GetAsciiBuffer() const { return m_ascii_buffer; }

    // The rules behind the objects.
    std::uint32_t GetDeviceType() const;
    EStatus StoreParameters(std::uint32_t signature);
    EStatus RestoreParameters(std::uint32_t signature);
    EStatus WriteStdIn(std::uint8_t byte);
    std::uint8_t ReadStdOut();
    void WriteSyncErrorCounterLimit(std::uint16_t value);

    const char* GetDeviceName() const { return m_device_name.data(); }
    std::uint32_t GetSerialNumber() const { return m_serial_number; }
    std::uint32_t GetProductCode() const { return m_product_code; }

    // The serial number text's digits as a decimal number; 0 when it has
    // none or the number does not fit 32 bits.
    static std::uint32_t SerialNumberFromText(const char* text);

private:
    void CreateIdentityObjects(CObjectDictionary& dictionary);
    void CreateConsoleObjects(CObjectDictionary& dictionary);
    EStatus RunSignedAction(std::uint32_t signature, std::uint32_t expected, std::uint16_t id);
    std::uint32_t SafetyFittedValue() const;

    CCanOpenStack& m_stack;
    CSystemInfo& m_hardware;
    CFieldbusAsciiBuffer* m_ascii_buffer;
    SafetyContext m_safety_system;
    CCommandList* m_command_list = nullptr;
    std::array<char, 40> m_device_name{};
    std::array<char, 6> m_hardware_version{};
    std::array<char, 60> m_software_version{};
    std::uint32_t m_serial_number = 0;
    std::uint32_t m_vendor_id;
    std::uint32_t m_product_code = 0;
    std::uint32_t m_revision_number = 0;
    std::uint8_t m_stdin_byte = 0;
    std::uint16_t m_sync_error_counter_limit = DEFAULT_MAX_SYNC_ERROR;
};

}  // namespace CanOpen
