#include "CCommunicationProfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CFieldbusAsciiBuffer.h"
#include "CManager.h"
#include "CGetCommandData.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "DeviceIdentity.h"
#include "CanCore.h"

namespace CanOpen {

namespace {

constexpr std::uint16_t kCommProfile_DeviceType = 0x1000;
constexpr std::uint16_t kCommProfile_DeviceName = 0x1008;
constexpr std::uint16_t kCommProfile_HardwareVersion = 0x1009;
constexpr std::uint16_t kCommProfile_SoftwareVersion = 0x100A;
constexpr std::uint16_t kCommProfile_Store = 0x1010;
constexpr std::uint16_t kCommProfile_Restore = 0x1011;
constexpr std::uint16_t kCommProfile_Identity = 0x1018;
constexpr std::uint16_t kCommProfile_Console = 0x1026;
constexpr std::uint16_t kCommProfile_ErrorSettings = 0x10F1;
// Copies at most size - 1 characters of `text`, NUL-terminated.
template <std::size_t N>
void CommProfile_CopyText(std::array<char, N>& target, const char* text)
{
    target.fill('\0');
    if (text != nullptr) {
        std::memcpy(target.data(), text, strnlen(text, N - 1));
    }
}

using CommProfile_Self = CCommunicationProfile;

template <typename T>
std::shared_ptr<CGetCommandData> CommProfile_Getter(CommProfile_Self* self, std::function<T(CommProfile_Self*)> get)
{
    return std::make_shared<CGetCmdDataReturnType<CommProfile_Self, T>>(self, std::move(get));
}

template <typename T>
std::shared_ptr<CSetCommandData> CommProfile_Setter(CommProfile_Self* self,
                                                    std::function<EStatus(CommProfile_Self*, T)> set)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CommProfile_Self, T>>(self, std::move(set));
}

}  // namespace

CCommunicationProfile::CCommunicationProfile(CCanOpenStack& stack, CSystemInfo& system_info,
                                             CFieldbusAsciiBuffer* ascii_buffer)
    : m_stack(stack),
      m_hardware(system_info),
      m_ascii_buffer(ascii_buffer),
      m_vendor_id(DeviceIdentity::VENDOR_ID)
{
    FillEnumTables();
    // As many slots per PDO as the stack's PDO handler allows.
    const std::uint16_t slot_count = stack.GetPdoHandler().GetPdoCount();
    for (auto* slots : {&m_rx_mappings, &m_tx_mappings}) {
        for (auto& pdo : *slots) {
            pdo.assign(slot_count, 0);
        }
    }
    const std::uint8_t kind = system_info.GetControlFactoryParams().GetBoardType();
    if (CControlFactoryParams::IsDriveBoardType(kind)) {
        FillDrivePdoConfiguration(system_info.GetAxisCount());
    } else if (kind == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        FillPowerSupplyPdoConfiguration();
    }
    CommProfile_CopyText(m_device_name, system_info.GetModelNumber());
    CommProfile_CopyText(m_hardware_version, system_info.GetControlFactoryParams().HardwareRevision().GetText());
    CommProfile_CopyText(m_software_version, system_info.GetFirmwareVersion());
    m_serial_number = system_info.GetSerialNumberValue();
    if ((SafetyFittedValue() & 1U) != 0) {
        BuildFsoeMappings(system_info.GetAxisCount(), m_fsoe_rx_mappings, m_fsoe_tx_mappings);
    }
}

std::uint32_t CCommunicationProfile::SafetyFittedValue() const { return m_stack.GetSafetyOptionWord(); }

std::uint32_t CCommunicationProfile::GetDeviceType() const
{
    if ((SafetyFittedValue() & 1U) != 0 && m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT) {
        return DEVICE_TYPE_SAFE_DRIVE;
    }
    const std::uint8_t kind = m_hardware.GetControlFactoryParams().GetBoardType();
    if (CControlFactoryParams::IsDriveBoardType(kind)) {
        return DEVICE_TYPE_DRIVE;
    }
    return kind == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY ? DEVICE_TYPE_POWER_SUPPLY : 0;
}

EStatus CCommunicationProfile::RunSignedAction(std::uint32_t signature, std::uint32_t expected, std::uint16_t id)
{
    if (signature != expected) {
        return m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT ? CmdStatus::AccessDenied
                                                                         : CmdStatus::InvalidAccess;
    }
    if (m_command_list == nullptr) {
        return CmdStatus::DataNotFound;
    }
    const std::vector<CCommand*>& places = m_command_list->InstancesOf(id);
    if (places.empty() || places.front() == nullptr) {
        return CmdStatus::DataNotFound;
    }
    return places.front()->RunAction(2, 0, 0);
}

EStatus CCommunicationProfile::StoreParameters(std::uint32_t signature)
{
    return RunSignedAction(signature, SIGNATURE_SAVE, NvParameters::CManager::ID_NVSAVE);
}

EStatus CCommunicationProfile::RestoreParameters(std::uint32_t signature)
{
    return RunSignedAction(signature, SIGNATURE_LOAD, NvParameters::CManager::ID_RSTVAR);
}

EStatus CCommunicationProfile::WriteStdIn(std::uint8_t byte)
{
    m_stdin_byte = byte;
    if (m_ascii_buffer != nullptr) {
        const char character = static_cast<char>(byte);
        (void)m_ascii_buffer->AddInputChar(&character);
    }
    return CmdStatus::Success;
}

std::uint8_t CCommunicationProfile::ReadStdOut()
{
    if (m_ascii_buffer == nullptr) {
        return 0;
    }
    char output[2] = {};
    std::uint16_t length = 0;
    m_ascii_buffer->ReadReplyByte(output, length);
    return length > 1 ? static_cast<std::uint8_t>(output[0]) : 0;
}

void CCommunicationProfile::WriteSyncErrorCounterLimit(std::uint16_t value)
{
    m_sync_error_counter_limit = value;
    m_stack.ResetSyncErrorCounting();
}

void CCommunicationProfile::CreateObjects(CObjectDictionary& dictionary, CCommandList& list,
                                          SafetyContext context)
{
    m_command_list = &list;
    CreateDummyObjects(dictionary);
    if ((SafetyFittedValue() & 1U) != 0) {
        CreateEnumerationObjects(dictionary, context);
    }
    CreateIdentityObjects(dictionary);
    CreateConsoleObjects(dictionary);
    CreatePdoObjects(dictionary);
    CreateFsoeDescriptions(dictionary, context);
}

// One read-write VAR per basic integer type, receive-mappable over its full
// range, so that a receive mapping can reserve room of that width.
template <typename T>
static void CommProfile_AddDummy(CObjectDictionary& dictionary, CCommunicationProfile* self, const char* name,
                                 std::uint16_t index, T* value)
{
    constexpr std::uint8_t kWriteState = 6;
    CObjectDictionaryHelper::AddDataObject<T>(
        dictionary, name, index, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, 1, CATEGORY_OPTIONAL, false, false,
        kWriteState, 0, CommProfile_Getter<T>(self, [value](CommProfile_Self*) { return *value; }),
        CommProfile_Setter<T>(self,
                              [value](CommProfile_Self*, T v) {
                                  *value = v;
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<T>>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

void CCommunicationProfile::CreateDummyObjects(CObjectDictionary& dictionary)
{
    CommProfile_AddDummy<std::uint8_t>(dictionary, this, "DummyU8", 0x0002, &m_dummy_values.u8);
    CommProfile_AddDummy<std::uint16_t>(dictionary, this, "DummyU16", 0x0003, &m_dummy_values.u16);
    CommProfile_AddDummy<std::uint32_t>(dictionary, this, "DummyU32", 0x0004, &m_dummy_values.u32);
    CommProfile_AddDummy<std::int8_t>(dictionary, this, "DummyS8", 0x0005, &m_dummy_values.s8);
    CommProfile_AddDummy<std::int16_t>(dictionary, this, "DummyS16", 0x0006, &m_dummy_values.s16);
    CommProfile_AddDummy<std::int32_t>(dictionary, this, "DummyS32", 0x0007, &m_dummy_values.s32);
}

void CCommunicationProfile::CreateIdentityObjects(CObjectDictionary& dictionary)
{
    using Self = CCommunicationProfile;
    using Helper = CObjectDictionaryHelper;
    Helper::AddReadOnlyDataObject<std::uint32_t>(
        dictionary, "Device type", kCommProfile_DeviceType, 0, ACCESS_CONSTANT, PDO_MAPPING_NONE, 1,
        CATEGORY_MANDATORY, false, false, 0,
        CommProfile_Getter<std::uint32_t>(this, [](Self* self) { return self->GetDeviceType(); }));
    const struct
    {
        std::uint16_t index;
        const char* name;
        const char* text;
        std::size_t length;
    } texts[] = {
        {kCommProfile_DeviceName, "Manufacturer device name", m_device_name.data(), m_device_name.size()},
        {kCommProfile_HardwareVersion, "Manufacturer hardware version", m_hardware_version.data(),
         m_hardware_version.size()},
        {kCommProfile_SoftwareVersion, "Manufacturer software version", m_software_version.data(),
         m_software_version.size()},
    };
    for (const auto& text : texts) {
        Helper::AddStringDataObject(dictionary, text.name, text.index, 0, ACCESS_CONSTANT,
                                    static_cast<std::uint32_t>(text.length), 1,
                                    CATEGORY_OPTIONAL, false, false, 0, MakeGetCmdDataString(text.text), nullptr);
    }

    const auto full_range = [] {
        return std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, std::numeric_limits<std::uint32_t>::max());
    };
    const auto one = CommProfile_Getter<std::uint32_t>(this, [](Self*) { return 1U; });
    Helper::AddNumElementsObject(dictionary, "Store parameters", kCommProfile_Store, OBJECT_CODE_ARRAY, 1);
    // Saving and restoring run DRV.NVSAVE and DRV.RSTVAR, which take long:
    // they run as keyword jobs.
    CObject* save = Helper::AddDataObject<std::uint32_t>(
        dictionary, "Save all parameters", kCommProfile_Store, 1, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1,
        CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0, one,
        CommProfile_Setter<std::uint32_t>(this, [](Self* self, std::uint32_t v) { return self->StoreParameters(v); }),
        full_range());
    Helper::AddNumElementsObject(dictionary, "Restore default parameters", kCommProfile_Restore, OBJECT_CODE_ARRAY,
                                 1);
    CObject* restore = Helper::AddDataObject<std::uint32_t>(
        dictionary, "Restore all default parameters", kCommProfile_Restore, 1, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1,
        CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0, one,
        CommProfile_Setter<std::uint32_t>(this,
                                          [](Self* self, std::uint32_t v) { return self->RestoreParameters(v); }),
        full_range());
    for (CObject* object : {save, restore}) {
        if (object != nullptr) {
            object->m_deferred = true;
        }
    }

    m_product_code = Helper::GetProductCode(m_hardware.GetModelNumber(), std::strlen(m_hardware.GetModelNumber()));
    m_revision_number = DeviceIdentity::REVISION_NUMBER;
    Helper::AddNumElementsObject(dictionary, "Identity object", kCommProfile_Identity, OBJECT_CODE_RECORD, 1);
    const struct
    {
        std::uint8_t sub_index;
        const char* name;
        const std::uint32_t* value;
    } identity[] = {{1, "Vendor ID", &m_vendor_id},
                    {2, "Product code", &m_product_code},
                    {3, "Revision number", &m_revision_number},
                    {4, "Serial number", &m_serial_number}};
    for (const auto& entry : identity) {
        Helper::AddReadOnlyDataObject<std::uint32_t>(dictionary, entry.name, kCommProfile_Identity, entry.sub_index,
                                                     ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false,
                                                     false, 0,
                                                     std::make_shared<CGetCmdDataDirect<std::uint32_t>>(entry.value));
    }
}

void CCommunicationProfile::CreateConsoleObjects(CObjectDictionary& dictionary)
{
    using Self = CCommunicationProfile;
    using Helper = CObjectDictionaryHelper;
    Helper::AddNumElementsObject(dictionary, "OS Prompt", kCommProfile_Console, OBJECT_CODE_RECORD, 1);
    Helper::AddDataObject<std::uint8_t>(
        dictionary, "StdIn", kCommProfile_Console, 1, ACCESS_READ_WRITE, PDO_MAPPING_RX, 1, CATEGORY_OPTIONAL, false,
        false, CObject::DEFAULT_WRITE_STATE, 0, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_stdin_byte),
        CommProfile_Setter<std::uint8_t>(this, [](Self* self, std::uint8_t v) { return self->WriteStdIn(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 0xFF), std::uint8_t{0});
    Helper::AddReadOnlyDataObject<std::uint8_t>(
        dictionary, "StdOut", kCommProfile_Console, 2, ACCESS_READ_ONLY, PDO_MAPPING_TX, 1, CATEGORY_OPTIONAL, false,
        false, 0, CommProfile_Getter<std::uint8_t>(this, [](Self* self) { return self->ReadStdOut(); }),
        std::uint8_t{0});

    if (m_stack.m_comm_type != CCanOpenStack::COMM_TYPE_ETHERCAT) {
        return;
    }
    Helper::AddNumElementsObject(dictionary, "Error settings", kCommProfile_ErrorSettings, OBJECT_CODE_RECORD, 1);
    Helper::AddReadOnlyDataObject<std::uint32_t>(
        dictionary, "Local error reaction", kCommProfile_ErrorSettings, 1, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1,
        CATEGORY_OPTIONAL, false, false, 0, CommProfile_Getter<std::uint32_t>(this, [](Self*) { return 1U; }));
    Helper::AddDataObject<std::uint16_t>(
        dictionary, "Sync error counter limit", kCommProfile_ErrorSettings, 2, ACCESS_READ_WRITE, PDO_MAPPING_NONE,
        1, CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
        std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_sync_error_counter_limit),
        CommProfile_Setter<std::uint16_t>(this,
                                          [](Self* self, std::uint16_t v) {
                                              self->WriteSyncErrorCounterLimit(v);
                                              return CmdStatus::Success;
                                          }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, MAX_SYNC_ERROR_LIMIT));
}

}  // namespace CanOpen
