#include "Safety/CSmmSimulation.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "Log.h"
#include "ProcessorPins.h"
#include "Safety/BigEndian.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "SecretWords.h"

namespace {

constexpr const char* SMM_SIMULATION_SOURCE_PATH = "base/src/Safety/CSmmSimulation";
constexpr const char* CLASS_NAME = "CSmmSimulation";

using Safety::CSafetyRxFrame;
using Safety::CUartFrame;

// Parameter channel commands; a reply is the command plus 0x60.
constexpr std::uint8_t CMD_OPEN_DOWNLOAD = 1;
constexpr std::uint8_t CMD_DATA = 2;
constexpr std::uint8_t CMD_DATA_MORE = 0x12;
constexpr std::uint8_t CMD_VALIDATE = 3;
constexpr std::uint8_t CMD_INVALIDATE = 4;
constexpr std::uint8_t CMD_CHANGE_PASSWORD = 6;
constexpr std::uint8_t CMD_IMAGE_READ = 0x08;
constexpr std::uint8_t CMD_IMAGE_NEXT = 0x10;
constexpr std::uint8_t ACKNOWLEDGE_BITS = 0x60;
constexpr std::uint8_t REPLY_OFFSET = 0x60;
constexpr std::uint8_t REPLY_IMAGE_MORE = 0x78;
constexpr std::uint8_t REPLY_IMAGE_LAST = 0x68;

constexpr std::size_t SMM_SIMULATION_RECORD_LENGTH = 43;
constexpr std::size_t SMM_SIMULATION_PASSWORD_RECORD_LENGTH = 51;

constexpr std::uint8_t INVALIDATE_PARAMETERS = 0x55;
constexpr std::uint8_t CLEAR_SAFEID = 0xAA;

using Safety::ReadU16;

// A user name of 1 to 8 characters and a password of 8 to 25.
std::string UserName(const std::uint8_t* field, int short_line, int long_line)
{
    std::string text = CSafetyDeviceSimulation::FieldText(field, CSimulatedModuleParameters::USER_SIZE);
    VRX_ASSERT_AT(!text.empty(), SMM_SIMULATION_SOURCE_PATH, short_line);
    VRX_ASSERT_AT(text.size() <= CSimulatedModuleParameters::USER_SIZE, SMM_SIMULATION_SOURCE_PATH, long_line);
    return text;
}

std::string Password(const std::uint8_t* field, int short_line, int long_line)
{
    std::string text = CSafetyDeviceSimulation::FieldText(field, CSimulatedModuleParameters::PASSWORD_SIZE);
    VRX_ASSERT_AT(text.size() >= CSimulatedModuleParameters::PASSWORD_MIN, SMM_SIMULATION_SOURCE_PATH, short_line);
    VRX_ASSERT_AT(text.size() <= CSimulatedModuleParameters::PASSWORD_SIZE, SMM_SIMULATION_SOURCE_PATH, long_line);
    return text;
}

// Forgets a password: the simulation keeps none after a command.
void Forget(std::string& password)
{
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
}

}  // namespace

CSmmSimulation::CSmmSimulation() : m_firmware_image(std::make_unique<std::uint8_t[]>(FIRMWARE_IMAGE_SIZE))
{
    // Bytes 0, 1, ..., 255 over and over: one period written, then copied
    // in doubling pieces (each piece starts on a period boundary).
    constexpr std::size_t PERIOD = 256;
    for (std::size_t i = 0; i < PERIOD; ++i) {
        m_firmware_image[i] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t filled = PERIOD; filled < FIRMWARE_IMAGE_SIZE;) {
        const std::size_t piece = std::min(filled, FIRMWARE_IMAGE_SIZE - filled);
        std::memcpy(m_firmware_image.get() + filled, m_firmware_image.get(), piece);
        filled += piece;
    }
    m_smm_parameters.m_brake1_current = 220;
    m_smm_parameters.m_brake2_current = 220;
    RegisterDebugVariables();
}

CSmmSimulation::~CSmmSimulation() = default;

void CSmmSimulation::RegisterDebugVariables()
{
    CDebugVariable::Register(CLASS_NAME, "sout_states", &m_process_image[IMAGE_SAFE_OUTPUTS], CDebugVariable::TYPE_U8);
    CDebugVariable::Register(CLASS_NAME, "m_brake1_current", &m_smm_parameters.m_brake1_current,
                             CDebugVariable::TYPE_U16);
    CDebugVariable::Register(CLASS_NAME, "m_brake2_current", &m_smm_parameters.m_brake2_current,
                             CDebugVariable::TYPE_U16);
    CDebugVariable::Register(CLASS_NAME, "m_operation_time", &m_drive_parameters.m_operation_time,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(CLASS_NAME, "monitor_1", &m_process_image[IMAGE_MONITOR_1], CDebugVariable::TYPE_U32);
    CDebugVariable::Register(CLASS_NAME, "axis_1_states_1", &m_process_image[IMAGE_AXIS_RECORD[0] + 2],
                             CDebugVariable::TYPE_U8);
    CDebugVariable::Register(CLASS_NAME, "axis_2_states_1", &m_process_image[IMAGE_AXIS_RECORD[1] + 2],
                             CDebugVariable::TYPE_U8);
    CDebugVariable::Register(CLASS_NAME, "m_user_safety_state", &m_user_safety_state, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(CLASS_NAME, "safe_crc", m_smm_parameters.m_safe_crc.data(), CDebugVariable::TYPE_U32);
    CDebugVariable::Register(CLASS_NAME, "safe_crc_id", &m_smm_parameters.m_safe_crc[4], CDebugVariable::TYPE_U8);
}

EStatus CSmmSimulation::HandleRequestFrame(const CUartFrame& frame, std::uint32_t channel)
{
    if (channel == LINK_FSOE) {
        HandleFsoeRequest(frame);
        return STATUS_SUCCESS;
    }
    VRX_ASSERT_AT(channel == LINK_MAIN, SMM_SIMULATION_SOURCE_PATH, __LINE__);
    return HandleMainLinkRequest(frame);
}

EStatus CSmmSimulation::GetAnswerFrame(CUartFrame& frame, std::uint32_t channel)
{
    if (channel == LINK_FSOE) {
        return GetFsoeAnswer(frame);
    }
    VRX_ASSERT_AT(channel == LINK_MAIN, SMM_SIMULATION_SOURCE_PATH, __LINE__);
    return GiveMainLinkAnswer(frame);
}

void CSmmSimulation::SetAxisStateBits(std::uint8_t axis, std::uint16_t index_and_bits)
{
    const std::size_t index = index_and_bits >> 8;
    VRX_ASSERT_AT((axis == 1 || axis == 2) && index < AXIS_RECORD_SIZE, SMM_SIMULATION_SOURCE_PATH, __LINE__);
    m_process_image[IMAGE_AXIS_RECORD[axis - 1] + index] |= static_cast<std::uint8_t>(index_and_bits);
}

void CSmmSimulation::ClearAxisStateBits(std::uint8_t axis, std::uint16_t index_and_bits)
{
    const std::size_t index = index_and_bits >> 8;
    VRX_ASSERT_AT((axis == 1 || axis == 2) && index < AXIS_RECORD_SIZE, SMM_SIMULATION_SOURCE_PATH, __LINE__);
    m_process_image[IMAGE_AXIS_RECORD[axis - 1] + index] &= static_cast<std::uint8_t>(~index_and_bits);
}

void CSmmSimulation::SetMonitorWord1(std::uint32_t value)
{
    std::memcpy(&m_process_image[IMAGE_MONITOR_1], &value, sizeof(value));
}

EStatus CSmmSimulation::HandleCyclicRequest(CSafetyRxFrame& request)
{
    return RunCyclicPhases(request, m_version_text.c_str(), SMM_SIMULATION_SOURCE_PATH, 704, 712);
}

void CSmmSimulation::HandleDriveRequest(const CSafetyRxFrame& request)
{
    if (!TakeDriveRequest(request)) {
        return;
    }
    const std::uint8_t length = request.RequestLength();
    const std::uint8_t* data = request.RequestData();
    switch (request.RequestCode()) {
    case CSafetyRxFrame::REQUEST_READ:
        VRX_ASSERT_AT(length == 3, SMM_SIMULATION_SOURCE_PATH, 938);
        BeginReadRequest(request, m_smm_parameters);
        return;
    case CSafetyRxFrame::REQUEST_WRITE: {
        VRX_ASSERT_AT(length >= 4, SMM_SIMULATION_SOURCE_PATH, 957);
        const std::uint16_t id = ReadU16(data);
        m_request_active = true;
        Safety::CParameterEntry* entry = nullptr;
        if (m_smm_parameters.GetEntry(id, entry) != STATUS_SUCCESS) {
            AnswerWithError(2);
            return;
        }
        if (!entry->IsWritable()) {
            AnswerWithError(3);
            return;
        }
        VRX_ASSERT_AT(length == entry->GetSize() + 3, SMM_SIMULATION_SOURCE_PATH, 982);
        entry->Deserialize(data + 2);
        m_request_code = CSafetyRxFrame::REQUEST_WRITE;
        m_request_parameter_id = id;
        return;
    }
    case CSafetyRxFrame::REQUEST_AXIS_COMMAND:
        VRX_ASSERT_AT(length == 3, SMM_SIMULATION_SOURCE_PATH, 995);
        m_command_byte = data[0];
        m_axis_selector = data[1];
        VRX_ASSERT_AT(m_axis_selector == 0x40 || m_axis_selector == 0x80, SMM_SIMULATION_SOURCE_PATH, 1013);
        if (m_command_byte == 0xAA) {
            m_process_image[IMAGE_AXIS_BITS] |= m_axis_selector;
        } else if (m_command_byte == 0x55) {
            m_process_image[IMAGE_AXIS_BITS] &= static_cast<std::uint8_t>(~m_axis_selector);
        }
        m_request_active = true;
        m_request_code = CSafetyRxFrame::REQUEST_AXIS_COMMAND;
        return;
    case CSafetyRxFrame::REQUEST_RESTART:
        VRX_ASSERT_AT(length == 1, SMM_SIMULATION_SOURCE_PATH, 1035);
        m_startup_written = false;
        m_drive_parameter_id = 1;
        m_user_safety_state = USER_STATE_STARTUP;
        m_download_open = false;
        ProcessorPins::Set(CHwInterface::SAFETY_READY_PIN, 0);
        m_request_active = true;
        m_request_code = CSafetyRxFrame::REQUEST_RESTART;
        return;
    default:
        VRX_FAIL_AT(SMM_SIMULATION_SOURCE_PATH, 1054);
    }
}

void CSmmSimulation::AppendAnswerBlock()
{
    if (AppendCommonAnswer(m_smm_parameters)) {
        return;
    }
    switch (m_request_code) {
    case CSafetyRxFrame::REQUEST_WRITE:
    case CSafetyRxFrame::REQUEST_AXIS_COMMAND:
    case CSafetyRxFrame::REQUEST_RESTART: {
        const std::uint8_t block[] = {1, CSafetyRxFrame::ANSWER_DONE};
        m_cyclic_answer.Append(block, sizeof(block));
        return;
    }
    default:
        VRX_FAIL_AT(SMM_SIMULATION_SOURCE_PATH, 1116);
    }
}

void CSmmSimulation::UpdateModuleState()
{
    std::uint8_t& state = m_process_image[IMAGE_MODULE_STATE];
    if (m_phase != 4) {
        state = USER_STATE_STARTUP;
        return;
    }
    switch (m_validation_state) {
    case 0:
        state = static_cast<std::uint8_t>(m_user_safety_state);
        return;
    case 1:
        state = USER_STATE_CONFIRM_SAFEID;
        if (DriveByte2Fell()) {
            OpenModuleMessage(0x55);
            m_validation.Start();
            m_validation_state = 2;
        }
        return;
    case 2:
        state = USER_STATE_CONFIRM_SAFEID;
        if (DriveByte2Fell()) {
            m_validation.Stop();
            m_validation_state = 0;
        }
        return;
    case 3:
        state = USER_STATE_CONFIRM_SAFEID;
        OpenModuleMessage(0xFF);
        m_validation_state = 1;
        return;
    default:
        VRX_FAIL_AT(SMM_SIMULATION_SOURCE_PATH, 237);
    }
}

EStatus CSmmSimulation::HandleParameterChannel(const CSafetyRxFrame& request)
{
    std::fill(m_parameter_answer.bytes.begin() + 1, m_parameter_answer.bytes.end(), 0);
    m_parameter_answer.SetChannel(CUartFrame::CHANNEL_PARAMETERS);
    HandleParameterRequest(request);
    return STATUS_SUCCESS;
}

void CSmmSimulation::Reply(std::uint8_t code, const std::uint8_t* data, std::size_t length)
{
    m_parameter_answer.SetLength(0);
    m_parameter_answer.Append(code);
    if (length != 0) {
        m_parameter_answer.Append(data, length);
    }
    m_parameter_answer_ready = true;
    m_parameter_reply_pending = true;
}

void CSmmSimulation::HandleParameterRequest(const CSafetyRxFrame& request)
{
    const std::uint8_t* p = request.Payload();
    const std::size_t n = request.Length();
    VRX_ASSERT_AT(n != 0, SMM_SIMULATION_SOURCE_PATH, 299);
    const std::uint8_t command = p[0];

    if ((command & ACKNOWLEDGE_BITS) == ACKNOWLEDGE_BITS) {
        VRX_ASSERT_AT(m_module_message_open, SMM_SIMULATION_SOURCE_PATH, 309);
        m_module_message_open = false;
        return;
    }
    switch (command) {
    case CMD_OPEN_DOWNLOAD:
        VRX_ASSERT_AT(n == 1, SMM_SIMULATION_SOURCE_PATH, 315);
        VRX_ASSERT_AT(!m_download_open, SMM_SIMULATION_SOURCE_PATH, 316);
        VRX_ASSERT_AT(!m_parameter_reply_pending, SMM_SIMULATION_SOURCE_PATH, 317);
        m_download_open = true;
        m_user_safety_state = USER_STATE_DOWNLOAD;
        Reply(static_cast<std::uint8_t>(command + REPLY_OFFSET));
        return;
    case CMD_DATA:
    case CMD_DATA_MORE:
        VRX_ASSERT_AT(m_download_open, SMM_SIMULATION_SOURCE_PATH, 445);
        VRX_ASSERT_AT(!m_parameter_reply_pending, SMM_SIMULATION_SOURCE_PATH, 446);
        VRX_ASSERT_AT(n >= 2, SMM_SIMULATION_SOURCE_PATH, 447);
        // The data itself is not kept; a full frame announces more.
        if (n != Safety::CUartFrame::MAX_PAYLOAD) {
            m_download_open = false;
        }
        Reply(static_cast<std::uint8_t>(command + REPLY_OFFSET));
        return;
    case CMD_VALIDATE:
        VRX_ASSERT_AT(n == SMM_SIMULATION_RECORD_LENGTH, SMM_SIMULATION_SOURCE_PATH, 387);
        VRX_ASSERT_AT(!m_parameter_reply_pending, SMM_SIMULATION_SOURCE_PATH, 388);
        TakeValidateRecord(p + 1);
        m_user_safety_state = USER_STATE_OPERATIONAL;
        Reply(static_cast<std::uint8_t>(command + REPLY_OFFSET));
        return;
    case CMD_INVALIDATE:
        VRX_ASSERT_AT(n == SMM_SIMULATION_RECORD_LENGTH, SMM_SIMULATION_SOURCE_PATH, 425);
        VRX_ASSERT_AT(!m_parameter_reply_pending, SMM_SIMULATION_SOURCE_PATH, 426);
        TakeInvalidateRecord(p + 1);
        Reply(static_cast<std::uint8_t>(command + REPLY_OFFSET));
        return;
    case CMD_CHANGE_PASSWORD:
        VRX_ASSERT_AT(n == SMM_SIMULATION_PASSWORD_RECORD_LENGTH, SMM_SIMULATION_SOURCE_PATH, 406);
        VRX_ASSERT_AT(!m_parameter_reply_pending, SMM_SIMULATION_SOURCE_PATH, 407);
        TakeNewPassword(p + 1);
        Reply(static_cast<std::uint8_t>(command + REPLY_OFFSET));
        return;
    default:
        break;
    }
    VRX_ASSERT_AT((command & CMD_IMAGE_READ) != 0, SMM_SIMULATION_SOURCE_PATH, 487);
    VRX_ASSERT_AT(n == 1, SMM_SIMULATION_SOURCE_PATH, 334);
    VRX_ASSERT_AT(!m_download_open, SMM_SIMULATION_SOURCE_PATH, 335);
    VRX_ASSERT_AT(!m_parameter_reply_pending, SMM_SIMULATION_SOURCE_PATH, 336);
    if ((command & CMD_IMAGE_NEXT) != 0) {
        VRX_ASSERT_AT(m_image_read_active, SMM_SIMULATION_SOURCE_PATH, 341);
    } else {
        VRX_ASSERT_AT(!m_image_read_active, SMM_SIMULATION_SOURCE_PATH, 345);
        m_image_read_active = true;
        m_image_read_offset = 0;
    }
    SendImageBlock();
}

void CSmmSimulation::SendImageBlock()
{
    const std::uint32_t left = FIRMWARE_IMAGE_SIZE - m_image_read_offset;
    const std::uint32_t length = std::min(left, IMAGE_BLOCK_SIZE);
    const bool last = length == left;
    Reply(last ? REPLY_IMAGE_LAST : REPLY_IMAGE_MORE, m_firmware_image.get() + m_image_read_offset, length);
    m_image_read_offset += length;
    if (last) {
        m_image_read_active = false;
    }
}

void CSmmSimulation::LogDate(const char* prefix, const SDate& d)
{
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "%s: Year: %d, Month: %d, Day: %d, Hour: %d, Minute: %d, Second: %d",
            prefix, static_cast<int>(d.year), static_cast<int>(d.month), static_cast<int>(d.day),
            static_cast<int>(d.hour), static_cast<int>(d.minute), static_cast<int>(d.second));
}

void CSmmSimulation::TakeValidateRecord(const std::uint8_t* record)
{
    m_validate_user = UserName(record, 638, 639);
    m_validate_password = Password(record + 8, 653, 654);
    m_validate_date = {ReadU16(record + 33), record[35], record[36], record[37], record[38], record[39]};
    m_validate_safe_id = record[41];
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "SAFE.VALIDATEPARAM: User name %s", m_validate_user.c_str());
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "SAFE.VALIDATEPARAM: Password %s", SecretWords::MASK);
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "SAFE.VALIDATEPARAM: SafeID %d", static_cast<int>(m_validate_safe_id));
    LogDate("SAFE.VALIDATEPARAM", m_validate_date);
    Forget(m_validate_password);
}

void CSmmSimulation::TakeInvalidateRecord(const std::uint8_t* record)
{
    m_invalidate_user = UserName(record, 546, 547);
    m_invalidate_password = Password(record + 8, 560, 561);
    const std::uint8_t action = record[33];
    VRX_ASSERT_AT(action == INVALIDATE_PARAMETERS || action == CLEAR_SAFEID, SMM_SIMULATION_SOURCE_PATH, 608);
    m_invalidate_date = {ReadU16(record + 34), record[36], record[37], record[38], record[39], record[40]};
    const char* name = action == CLEAR_SAFEID ? "SAFE.CLEARSAFEID" : "SAFE.INVALIDATEPARAMS";
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "%s: User name %s", name, m_invalidate_user.c_str());
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "%s: Password %s", name, SecretWords::MASK);
    LogDate("SAFE.VALIDATE", m_invalidate_date);
    Forget(m_invalidate_password);
    if (action == CLEAR_SAFEID) {
        m_validation_state = 1;
    }
}

void CSmmSimulation::TakeNewPassword(const std::uint8_t* record)
{
    // Taken as given: the simulation neither compares nor keeps them.
    m_new_password = Password(record, 509, 510);
    m_confirm_password = Password(record + CSimulatedModuleParameters::PASSWORD_SIZE, 524, 525);
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "(Change password) New password: %s", SecretWords::MASK);
    VRX_LOG(SMM_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "(Change password) Confirmation password: %s", SecretWords::MASK);
    Forget(m_new_password);
    Forget(m_confirm_password);
}
