#include "Safety/CSafetyDevice.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CDebugVariable.h"
#include "CLogPublisherISR.h"
#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CSafetyRxFrame.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "Utilities.h"

namespace Safety {

namespace {

constexpr std::uint16_t NO_WARNING_NUMBER = 255;
constexpr std::uint8_t FSOE_PROCESS_DATA = 0x36;

// The interrupt-context log's message of a transition out of the
// process-data state (0 for none).
std::uint32_t FsoeTransitionMessage(std::uint8_t state)
{
    switch (state) {
    case 0x08: return 19;
    case 0x2A: return 18;
    case 0x4E: return 20;
    default: return 0;
    }
}

}  // namespace

CSafetyDevice::CSafetyDevice(std::uint32_t card_type, std::uint8_t axis_count)
    : CSafetySystem(card_type, 4), m_axis_count(axis_count)
{
    CDebugVariable::Register("CSafetyCyclicData", "m_data", m_cyclic_data.data(), CDebugVariable::TYPE_U8);
}

CSafetyDevice::~CSafetyDevice()
{
    if (m_link && m_failure_observer) {
        m_link->GetFailureNotifier().RemoveObserver(m_failure_observer.get());
    }
}

void CSafetyDevice::CreateLink(CFpgaSafetyUart* uart, CDriveParameters& drive_parameters, CCommandList* list,
                               std::uint32_t cyclic_wait_ms, std::uint32_t parameter_wait_ms)
{
    m_cyclic_handler =
        std::make_unique<CCyclicDataHandler>(drive_parameters, m_cyclic_data, m_drive_values, list, cyclic_wait_ms);
    m_parameter_handler = std::make_unique<CSafetyParametersDataHandler>(parameter_wait_ms);
    m_firmware_handler = std::make_unique<CFirmwareUpdateDataHandler>(m_verify_firmware_information);
    m_image_writer = std::make_unique<CSafetyImageWriter>(*this);
    m_image_reader = std::make_unique<CSafetyImageReader>(*this);
    m_link = std::make_unique<CDataLinkLayer>(uart, m_cyclic_handler.get(), m_parameter_handler.get(),
                                              m_firmware_handler.get(), &drive_parameters);
    m_failure_observer = std::make_unique<CDataLinkLayer::FailureNotifier::CCustomisedObserverStdFunction>(
        [this](unsigned int) { m_cyclic_data.Clear(); });
    (void)m_link->GetFailureNotifier().AppendObserver(m_failure_observer.get());
}

SafetyFaultWord CSafetyDevice::GetModuleFaults() const
{
    SafetyFaultWord word;
    if (m_link->m_module_lost) {
        word.bits |= FAULT_COMMUNICATION;
    }
    if (HasCardMismatch()) {
        word.bits |= FAULT_CARD_MISMATCH;
    }
    if (m_module_failed) {
        word.bits |= 0x10;
    }
    return word;
}

std::uint16_t CSafetyDevice::RunFirmwareUpgrade(const char* image, std::uint32_t value,
                                                const FirmwareUpgradeTexts& texts, bool invalidate_cache)
{
    m_link->m_firmware_update_step = CDataLinkLayer::StepUpdate;
    if (!m_link->WaitForFirmwareUpdateSignal(m_firmware_update_wait_ms)) {
        // The upgrade did not start: the link is not left to enter its
        // update mode later with nobody to drive it.
        m_link->m_firmware_update_step = CDataLinkLayer::StepNone;
        VRX_LOG(texts.path, Log::Thread, Log::Error, "Failed to transition to FW update state: %d",
                static_cast<int>(STATUS_TIMEOUT));
        return STATUS_TIMEOUT;
    }
    if (invalidate_cache) {
        m_parameter_cache.InvalidateAll();
    }
    (void)PostMessage(MESSAGE_FIRMWARE_UPGRADE);
    std::uint16_t status = m_firmware_handler->StartDownload(image);
    if (status != 0) {
        VRX_LOG(texts.path, Log::Thread, Log::Error, texts.failed, static_cast<int>(status));
    } else {
        status = m_link->WaitForModuleRestart();
        if (status != 0) {
            VRX_LOG(texts.path, Log::Thread, Log::Error, texts.ready_blocked, static_cast<int>(status));
        } else {
            (void)value;
            status = m_firmware_handler->Transfer(nullptr);
            if (status == 0) {
                m_link->m_firmware_update_step = CDataLinkLayer::StepFinish;
                return 0;
            }
            VRX_LOG(texts.path, Log::Thread, Log::Error, texts.failed, static_cast<int>(status));
        }
    }
    m_link->m_firmware_update_step = CDataLinkLayer::StepAbort;
    return status;
}

std::uint16_t CSafetyDevice::ComposeParameterNumber(std::uint16_t value_number, std::uint8_t instance,
                                                    std::uint8_t sub_instance)
{
    VRX_ASSERT_AT(!((value_number & 0x4000U) != 0 && (value_number & 0xFU) == 0 && sub_instance == 0), SOURCE_PATH,
                  182);
    VRX_ASSERT_AT(instance < 3, SOURCE_PATH, 203);
    const auto sub = static_cast<std::uint16_t>(sub_instance * 256U);
    if (value_number < 63) {
        return static_cast<std::uint16_t>(value_number + sub);
    }
    if (instance == 0) {
        return static_cast<std::uint16_t>(value_number + 0x3000U + sub);
    }
    return static_cast<std::uint16_t>(value_number + 4096U * instance + sub);
}

std::uint16_t CSafetyDevice::RebootModule()
{
    return m_cyclic_handler->RequestReboot();
}

void CSafetyDevice::StopLink() { m_link->m_stop_request = true; }

std::uint16_t CSafetyDevice::RestartModule()
{
    const std::uint16_t status = RebootModule();
    m_link->Fail(false, 0);
    return status;
}

std::uint16_t CSafetyDevice::WriteParameter(std::uint16_t number, const void* value, std::uint8_t type,
                                            std::uint8_t length)
{
    const std::uint32_t state = m_cyclic_handler->GetLinkState();
    if (state != CDataLinkLayer::Cyclic) {
        VRX_LOG(SOURCE_PATH, Log::Thread, state == CDataLinkLayer::Stopped ? Log::Info : Log::Error,
                "The cyclic data handler cannot handle request when the data link layer is not in Cyclic state (%d, "
                "Write parameter: 0x%x)",
                static_cast<int>(state), static_cast<unsigned>(number));
        return STATUS_LINK_STATE;
    }
    if (value == nullptr || !CCyclicDataHandler::IsValidParameterSize(type, length) ||
        length > CCyclicDataHandler::MAX_REQUEST - 3U) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Invalid parameters (%d, %016" PRIXPTR ", %d, %d)",
                static_cast<int>(number), reinterpret_cast<std::uintptr_t>(value), static_cast<int>(type),
                static_cast<int>(length));
        return STATUS_BAD_ARGUMENT;
    }
    VRX_ASSERT_AT(type >= CParameterEntry::TYPE_BOOL && type <= CParameterEntry::TYPE_ARRAY, SOURCE_PATH, 275);
    std::array<std::uint8_t, CCyclicDataHandler::MAX_REQUEST> request{};
    request[0] = CSafetyRxFrame::REQUEST_WRITE;
    WriteU16(request.data() + 1, number);
    switch (type) {
    case CParameterEntry::TYPE_U16: {
        std::uint16_t v = 0;
        std::memcpy(&v, value, sizeof(v));
        WriteU16(request.data() + 3, v);
        break;
    }
    case CParameterEntry::TYPE_U32:
    case CParameterEntry::TYPE_S32: {
        std::uint32_t v = 0;
        std::memcpy(&v, value, sizeof(v));
        WriteU32(request.data() + 3, v);
        break;
    }
    case CParameterEntry::TYPE_TEXT:
    case CParameterEntry::TYPE_ARRAY:
        std::memcpy(request.data() + 3, value, length);
        break;
    default:
        request[3] = *static_cast<const std::uint8_t*>(value);
        break;
    }
    // Not waited for: the bytes are copied into the handler's queue.
    return m_cyclic_handler->CreateRequest(request.data(), static_cast<std::uint8_t>(length + 3U), nullptr, 0, nullptr,
                                           true);
}

std::uint16_t CSafetyDevice::ReadParameter(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length)
{
    if (m_cyclic_handler->GetLinkState() != CDataLinkLayer::Cyclic) {
        return STATUS_LINK_STATE;
    }
    if (buffer == nullptr || !CCyclicDataHandler::IsValidParameterSize(type, length)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Invalid parameters (%d, %016" PRIXPTR ", %d, %d)",
                static_cast<int>(number), reinterpret_cast<std::uintptr_t>(buffer), static_cast<int>(type),
                static_cast<int>(length));
        return STATUS_BAD_ARGUMENT;
    }
    std::memset(buffer, 0, length);
    std::uint8_t request[3] = {CSafetyRxFrame::REQUEST_READ, 0, 0};
    WriteU16(request + 1, number);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const std::uint16_t status =
        m_cyclic_handler->CreateRequest(request, sizeof(request), bytes, length, nullptr, false);
    if (status != 0) {
        if (number != NO_WARNING_NUMBER) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Error reading parameter %d, %d",
                    static_cast<int>(number), static_cast<int>(status));
        }
        return status;
    }
    if (type == CParameterEntry::TYPE_U16) {
        const std::uint16_t v = ReadU16(bytes);
        std::memcpy(buffer, &v, sizeof(v));
    } else if (type == CParameterEntry::TYPE_U32 || type == CParameterEntry::TYPE_S32) {
        const std::uint32_t v = ReadU32(bytes);
        std::memcpy(buffer, &v, sizeof(v));
    }
    return 0;
}

std::uint16_t CSafetyDevice::IsByteSet(std::uint16_t value_number, std::uint8_t instance, std::uint32_t& value)
{
    value = 0;
    std::uint8_t byte = 0;
    const std::uint16_t status =
        ReadValue(ComposeParameterNumber(value_number, instance, 0), &byte, CParameterEntry::TYPE_U8, 1);
    if (status != 0) {
        return status;
    }
    value = byte != 0 ? 1U : 0U;
    return 0;
}

std::uint16_t CSafetyDevice::ReadS32When(std::uint16_t condition_status, std::uint32_t condition,
                                         std::uint16_t value_number, std::uint8_t instance, std::uint32_t& value)
{
    value = 0;
    if (condition_status != 0) {
        return condition_status;
    }
    if (condition == 0) {
        return 0;
    }
    std::int32_t read = 0;
    const std::uint16_t status =
        ReadValue(ComposeParameterNumber(value_number, instance, 0), &read, CParameterEntry::TYPE_S32, sizeof(read));
    value = status == 0 ? static_cast<std::uint32_t>(read) : 0U;
    return status;
}

std::uint16_t CSafetyDevice::ReadWithEncoderSource(std::uint16_t value_number, std::uint8_t instance,
                                                   std::uint32_t& value)
{
    std::uint32_t condition = 0;
    const std::uint16_t status = HasEncoderSource(instance, condition);
    return ReadS32When(status, condition, value_number, instance, value);
}

std::uint16_t CSafetyDevice::HasEncoderSource(std::uint8_t instance, std::uint32_t& value)
{
    return IsByteSet(VALUE_ENCODER_SOURCE, instance, value);
}

std::uint16_t CSafetyDevice::HasAbsolutePosition(std::uint8_t instance, std::uint32_t& value)
{
    const std::uint16_t status = IsByteSet(VALUE_ABSOLUTE_POSITION_ENABLED, instance, value);
    if (status != 0 || value == 0) {
        return status;
    }
    return HasEncoderSource(instance, value);
}

std::uint16_t CSafetyDevice::GetSafePosition(std::uint8_t instance, std::uint32_t& value)
{
    return ReadWithEncoderSource(VALUE_SAFE_POSITION, instance, value);
}

std::uint16_t CSafetyDevice::GetSafeAbsolutePosition(std::uint8_t instance, std::uint32_t& value)
{
    std::uint32_t condition = 0;
    const std::uint16_t status = HasAbsolutePosition(instance, condition);
    return ReadS32When(status, condition, VALUE_SAFE_ABSOLUTE_POSITION, instance, value);
}

std::uint16_t CSafetyDevice::GetSafeAcceleration(std::uint8_t instance, std::uint32_t& value)
{
    return ReadWithEncoderSource(VALUE_SAFE_ACCELERATION, instance, value);
}

std::uint16_t CSafetyDevice::GetSafeVelocity(std::uint8_t instance, std::uint32_t& value)
{
    return ReadWithEncoderSource(VALUE_SAFE_VELOCITY, instance, value);
}

std::uint16_t CSafetyDevice::GetParameterCrc(std::uint32_t& value)
{
    value = 0;
    std::uint8_t bytes[5] = {};
    const std::uint16_t status = ReadValue(ComposeParameterNumber(VALUE_PARAMETER_CRC, 0, 0), bytes,
                                           CParameterEntry::TYPE_ARRAY, sizeof(bytes));
    if (status == 0) {
        std::memcpy(&value, bytes, sizeof(value));
    }
    return status;
}

std::uint16_t CSafetyDevice::ReadSafeId(std::uint8_t& safe_id)
{
    std::uint8_t bytes[5] = {};
    const std::uint16_t status = ReadValue(VALUE_PARAMETER_CRC, bytes, CParameterEntry::TYPE_ARRAY, sizeof(bytes));
    safe_id = status == 0 ? bytes[4] : 0;
    return status;
}

void CSafetyDevice::CheckSafeIdSwitch()
{
    const std::uint8_t state = m_cyclic_data[0];
    if (state == 1 || state == 2 || state == 9) {
        m_safe_id_switch_differs = false;
        return;
    }
    std::uint8_t switch_value = 0;
    std::uint8_t safe_id = 0;
    if (ReadValue(VALUE_SAFE_ID_SWITCH, &switch_value, CParameterEntry::TYPE_U8, 1) != 0 || ReadSafeId(safe_id) != 0) {
        return;
    }
    m_safe_id_switch_differs = switch_value != safe_id;
}

CExpected<const char*> CSafetyDevice::GetHardwareRevision()
{
    m_hardware_revision.fill('\0');
    const std::uint16_t status =
        ReadValue(VALUE_HARDWARE_REVISION, m_hardware_revision.data(), CParameterEntry::TYPE_TEXT,
                  CSimulatedModuleParameters::REVISION_SIZE);
    if (status != 0) {
        m_hardware_revision.fill('\0');
        return CExpected<const char*>(nullptr, status);
    }
    return CExpected<const char*>(m_hardware_revision.data());
}

std::uint32_t CSafetyDevice::GetErrorInstance(std::uint16_t& status)
{
    std::uint32_t value = 0;
    status = ReadValue(VALUE_ERROR_INSTANCE, &value, CParameterEntry::TYPE_U32, sizeof(value));
    if (status != 0 || value == 100 || value == 0xFFFFFFFFU) {
        return 0;
    }
    return value + 1U;
}

bool CSafetyDevice::HasErrorInstance()
{
    std::uint16_t status = 0;
    return GetErrorInstance(status) != 0;
}

EStatus CSafetyDevice::PrintValidationLog(CCharBuf& output)
{
    for (std::size_t n = 0; n < CSimulatedModuleParameters::LOG_RECORDS; ++n) {
        const std::uint16_t number = n < 16 ? static_cast<std::uint16_t>(0x11 + 256U * n)
                                            : static_cast<std::uint16_t>(0x12 + 256U * (n - 16));
        std::uint8_t record[CSimulatedModuleParameters::LOG_RECORD_SIZE] = {};
        const std::uint16_t status =
            ReadValue(number, record, CParameterEntry::TYPE_ARRAY, CSimulatedModuleParameters::LOG_RECORD_SIZE);
        if (status != 0) {
            return status;
        }
        if (record[0] == 0 && record[CSimulatedModuleParameters::USER_SIZE] == 0) {
            break;
        }
        const auto* bytes = reinterpret_cast<const char*>(record);
        const std::string user(bytes, strnlen(bytes, CSimulatedModuleParameters::USER_SIZE));
        const char* action = bytes + CSimulatedModuleParameters::USER_SIZE;
        const std::string text(action, strnlen(action, CSimulatedModuleParameters::LOG_ACTION_SIZE));
        char time[64] = {};
        std::snprintf(time, sizeof(time), "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(ReadU16(record + 40)),
                      record[42], record[43], record[44], record[45], record[46]);
        output << std::to_string(n) << ";" << user << ";" << text << ";" << time << "\r\n";
    }
    return STATUS_SUCCESS;
}

std::uint16_t CSafetyDevice::ReadFromParameterSet(CParameters& set, std::uint16_t number, void* buffer,
                                                  std::uint8_t type, std::uint8_t length)
{
    if (buffer == nullptr) {
        return STATUS_NOT_READABLE;
    }
    CParameterEntry* entry = nullptr;
    const EStatus status = set.GetEntry(number, entry);
    if (status != STATUS_SUCCESS || entry == nullptr) {
        return static_cast<std::uint16_t>(status != STATUS_SUCCESS ? status : CmdStatus::DataNotFound);
    }
    if (entry->GetType() != type) {
        return STATUS_WRONG_TYPE;
    }
    if (entry->GetSize() != length) {
        return STATUS_WRONG_LENGTH;
    }
    std::uint8_t wire[256] = {};
    entry->Serialize(wire);
    switch (type) {
    case CParameterEntry::TYPE_U16: {
        const std::uint16_t v = ReadU16(wire);
        std::memcpy(buffer, &v, sizeof(v));
        break;
    }
    case CParameterEntry::TYPE_U32:
    case CParameterEntry::TYPE_S32: {
        const std::uint32_t v = ReadU32(wire);
        std::memcpy(buffer, &v, sizeof(v));
        break;
    }
    default:
        std::memcpy(buffer, wire, length);
        break;
    }
    return 0;
}

void CSafetyDevice::PrintModuleInfo(CCharBuf& output, const char* type_name, const char* version)
{
    output << "\r\n";
    output << "Safety\r\n";
    output << "Safety type           : " << type_name << "\r\n";
    char assembly[CSimulatedModuleParameters::MODEL_NUMBER_SIZE + 1] = {};
    if (ReadValue(VALUE_ASSEMBLY_NUMBER, assembly, CParameterEntry::TYPE_TEXT,
                  CSimulatedModuleParameters::MODEL_NUMBER_SIZE) == 0) {
        output << "Safety assembly number: " << assembly << "\r\n";
    }
    char serial[CSimulatedModuleParameters::SERIAL_NUMBER_SIZE + 1] = {};
    if (ReadValue(VALUE_SERIAL_NUMBER, serial, CParameterEntry::TYPE_TEXT,
                  CSimulatedModuleParameters::SERIAL_NUMBER_SIZE) == 0) {
        output << "Safety serial         : " << serial << "\r\n";
    }
    const CExpected<const char*> revision = GetHardwareRevision();
    if (revision.HasValue()) {
        output << "Safety hw revision    : " << revision.Value() << "\r\n";
    }
    output << "Safety version        : " << version << "\r\n";
}

bool CSafetyDevice::LinkIsCyclic() const { return m_link->GetState() == CDataLinkLayer::Cyclic; }

bool CSafetyDevice::PostMessage(std::uint32_t message)
{
    if (!m_safety_thread) {
        return false;
    }
    const std::uint32_t before = m_safety_thread->GetCount();
    switch (message) {
    case MESSAGE_BRAKE:
        return m_safety_thread->SendBrakeCommand();
    case MESSAGE_REFRESH_CACHE:
        m_safety_thread->SendCacheRefresh();
        return m_safety_thread->GetCount() != before;
    case MESSAGE_9:
        return m_safety_thread->SendModuleStateJob();
    case MESSAGE_12:
        m_safety_thread->SendSafetyStateJob();
        return m_safety_thread->GetCount() != before;
    case MESSAGE_READ_LOG:
        return m_safety_thread->SendReadLogJob();
    default:
        return m_safety_thread->Post(message);
    }
}

std::uint64_t CSafetyDevice::GetFunctionStatus(CId axis) const
{
    if (axis.Get() < 1 || axis.Get() > m_function_state.size()) {
        return 0;
    }
    return m_function_state[axis.Get() - 1U].function_status;
}

void CSafetyDevice::FollowFsoeStatesAndLogReader()
{
    CLogPublisherISR* isr = CLogPublisherISR::GetGlobalIfEnabled();
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        std::uint32_t& previous = m_function_state[axis - 1U].previous_fsoe_state;
        const std::uint8_t now = m_cyclic_data[FSOE_STATE[axis - 1U]];
        const std::uint32_t message = FsoeTransitionMessage(now);
        if (previous == FSOE_PROCESS_DATA && message != 0 && isr != nullptr) {
            isr->Log(__LINE__, Log::SafetyDevice, Log::Info, message);
        }
        previous = now;
    }
    m_uart_lines_reader.CountCycle();
}

std::string CSafetyDevice::GetKeywordName(std::uint32_t number) const
{
    const auto it = m_keyword_names.find(number);
    return it != m_keyword_names.end() ? it->second : std::string();
}

std::uint16_t CSafetyDevice::SetVerifyFirmwareInformation(const char* user, const char* password,
                                                          std::uint32_t checksum)
{
    VRX_ASSERT_AT(user != nullptr && password != nullptr, SOURCE_PATH, 640);
    if (!IsVisibleAsciiText(user, CSimulatedModuleParameters::USER_SIZE)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "User name contains non visible ASCII characters");
        return STATUS_BAD_ARGUMENT;
    }
    if (!IsVisibleAsciiText(password, CSimulatedModuleParameters::PASSWORD_SIZE)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Password contains non visible ASCII characters");
        return STATUS_BAD_ARGUMENT;
    }
    if (m_verify_firmware_information.state == CVerifyFirmwareInformation::IN_USE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Cannot update the verify firmware information. They are currently used.");
        return STATUS_LINK_STATE;
    }
    const std::size_t user_length = std::strlen(user);
    const std::size_t password_length = std::strlen(password);
    if (user_length > CSimulatedModuleParameters::USER_SIZE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Length of user name must be %d max (%s)",
                static_cast<int>(CSimulatedModuleParameters::USER_SIZE), user);
        return STATUS_BAD_ARGUMENT;
    }
    if (password_length < CSimulatedModuleParameters::PASSWORD_MIN ||
        password_length > CSimulatedModuleParameters::PASSWORD_SIZE) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Length of password must be min %d bytes and max %d bytes",
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_MIN),
                static_cast<int>(CSimulatedModuleParameters::PASSWORD_SIZE));
        return STATUS_BAD_ARGUMENT;
    }
    m_verify_firmware_information.Set(user, password, checksum);
    return 0;
}

}  // namespace Safety
