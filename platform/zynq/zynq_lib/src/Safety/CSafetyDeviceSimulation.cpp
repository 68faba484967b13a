#include "Safety/CSafetyDeviceSimulation.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "SecretWords.h"

namespace {

constexpr const char* SAFETY_DEVICE_SIMULATION_SOURCE_PATH = "base/src/Safety/CSafetyDeviceSimulation";

using Safety::CSafetyRxFrame;
using Safety::CUartFrame;

// Firmware channel commands; the answer is the command plus 0x60.
constexpr std::uint8_t FW_START = 1;
constexpr std::uint8_t FW_FINISH = 3;
constexpr std::uint8_t FW_VERIFY = 7;
constexpr std::uint8_t FW_DATA = 9;
constexpr std::uint8_t ANSWER_OFFSET = 0x60;
constexpr std::size_t FW_VERIFY_LENGTH = 38;
constexpr std::size_t FW_DATA_MIN = 6;
constexpr std::size_t FW_DATA_MAX = 205;

constexpr std::uint32_t DOWNLOAD_IDLE = 0;
constexpr std::uint32_t DOWNLOAD_STARTED = 1;
constexpr std::uint32_t DOWNLOAD_VERIFIED = 2;

// Module messages on the parameter channel.
constexpr std::uint8_t MODULE_MESSAGE = 0x05;
constexpr std::uint32_t MODULE_MESSAGE_BUDGET = 10;

constexpr std::uint32_t SAFEID_TIMER_PERIOD_MS = 10000;

using Safety::ReadU16;
using Safety::ReadU32;

}  // namespace

CSafetyDeviceSimulation::CSafetyDeviceSimulation()
{
    // Module state 0, both axis bits, status 0x40, the axis records' second
    // byte 0x80, then 0x08, 0x08.
    m_process_image[0] = Safety::CSafetyTxFrame::MODULE_PROCESS_DATA_LENGTH;
    m_process_image[IMAGE_AXIS_BITS] = 0xC0;
    m_process_image[3] = 0x40;
    m_process_image[IMAGE_AXIS_RECORD[0] + 1] = 0x80;
    m_process_image[IMAGE_AXIS_RECORD[1] + 1] = 0x80;
    m_process_image[24] = 0x08;
    m_process_image[25] = 0x08;
}

CSafetyDeviceSimulation::~CSafetyDeviceSimulation() = default;

std::string CSafetyDeviceSimulation::FieldText(const std::uint8_t* field, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (field[i] != 0) {
            text.push_back(static_cast<char>(field[i]));
        }
    }
    return text;
}

void CSafetyDeviceSimulation::CSafeIDValidation::Start()
{
    (void)m_timer.SetPeriod(SAFEID_TIMER_PERIOD_MS);
    (void)m_timer.Start();
}

void CSafetyDeviceSimulation::CSafeIDValidation::OnTimer()
{
    (void)m_timer.Stop();
    m_owner.m_validation_state = 3;
}

void CSafetyDeviceSimulation::SetFsoeConnections(std::uint8_t count)
{
    m_fsoe_connections = std::min(count, MAX_FSOE_CONNECTIONS);
}

EStatus CSafetyDeviceSimulation::HandleMainLinkRequest(const CUartFrame& frame)
{
    if (m_module_message_open) {
        --m_module_message_budget;
        VRX_ASSERT_AT(m_module_message_budget != 0, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 82);
    }
    CSafetyRxFrame request(frame);
    m_request_received = true;
    switch (request.Channel()) {
    case CUartFrame::CHANNEL_CYCLIC:
        m_cyclic_answer.Clear();
        return HandleCyclicRequest(request);
    case CUartFrame::CHANNEL_FIRMWARE:
        std::fill(m_firmware_answer.bytes.begin() + 1, m_firmware_answer.bytes.end(), 0);
        m_firmware_answer.SetChannel(CUartFrame::CHANNEL_FIRMWARE);
        HandleFirmwareRequest(request);
        return STATUS_SUCCESS;
    case CUartFrame::CHANNEL_PARAMETERS:
        return HandleParameterChannel(request);
    default:
        return STATUS_NO_ANSWER;
    }
}

void CSafetyDeviceSimulation::CopyAnswer(const Safety::CSafetyTxFrame& answer, CUartFrame& frame) const
{
    frame.bytes = answer.bytes;
    frame.bytes[1] = 0;
}

EStatus CSafetyDeviceSimulation::GiveMainLinkAnswer(CUartFrame& frame)
{
    if (!m_request_received) {
        return STATUS_NOTHING_READY;
    }
    m_request_received = false;
    UpdateModuleState();
    if (m_firmware_answer_ready) {
        CopyAnswer(m_firmware_answer, frame);
        m_firmware_answer_ready = false;
        return STATUS_SUCCESS;
    }
    if (m_parameter_answer_ready && m_last_answer_cyclic && MayGiveParameterAnswer()) {
        CopyAnswer(m_parameter_answer, frame);
        m_parameter_answer_ready = false;
        m_last_answer_cyclic = false;
        OnParameterAnswerGiven();
        return STATUS_SUCCESS;
    }
    if (m_cyclic_answer_ready) {
        CopyAnswer(m_cyclic_answer, frame);
        m_cyclic_answer_ready = false;
        m_last_answer_cyclic = true;
        return STATUS_SUCCESS;
    }
    return STATUS_NOTHING_READY;
}

void CSafetyDeviceSimulation::HandleFirmwareRequest(const CSafetyRxFrame& request)
{
    const std::uint8_t* p = request.Payload();
    const std::size_t n = request.Length();
    VRX_ASSERT_AT(n != 0, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
    const std::uint8_t command = p[0];
    switch (command) {
    case FW_START:
        VRX_ASSERT_AT(n == 1, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        // After a finished download a start command begins a new one.
        VRX_ASSERT_AT(m_download_state == DOWNLOAD_IDLE || m_download_finished, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        m_download_state = DOWNLOAD_STARTED;
        m_download_offset = 0;
        m_download_finished = false;
        break;
    case FW_VERIFY: {
        VRX_ASSERT_AT(n == FW_VERIFY_LENGTH, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        VRX_ASSERT_AT(m_download_state == DOWNLOAD_STARTED, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        VRX_LOG(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "Verifying firmware");
        m_verify_user = FieldText(p + 1, CSimulatedModuleParameters::USER_SIZE);
        m_verify_password = FieldText(p + 9, CSimulatedModuleParameters::PASSWORD_SIZE);
        VRX_ASSERT_AT(m_verify_password.size() >= CSimulatedModuleParameters::PASSWORD_MIN,
                      SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        m_verify_checksum = ReadU32(p + 34);
        VRX_LOG(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "(Verify Firmware) Username: %s", m_verify_user.c_str());
        // The password itself is never logged.
        VRX_LOG(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "(Verify Firmware) Password: %s", SecretWords::MASK);
        VRX_LOG(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "(Verify Firmware) Checksum: %d",
                static_cast<int>(m_verify_checksum));
        m_verify_user.clear();
        m_verify_password.clear();
        m_verify_checksum = 0;
        m_download_state = DOWNLOAD_VERIFIED;
        break;
    }
    case FW_DATA: {
        VRX_ASSERT_AT(n >= FW_DATA_MIN && n <= FW_DATA_MAX, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        VRX_ASSERT_AT(m_download_state == DOWNLOAD_VERIFIED, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        VRX_ASSERT_AT(ReadU32(p + 1) == m_download_offset, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        const auto length = static_cast<std::uint32_t>(n - 5);
        if (m_download_buffer != nullptr && m_download_offset <= m_download_capacity &&
            length <= m_download_capacity - m_download_offset) {
            std::memcpy(m_download_buffer + m_download_offset, p + 5, length);
        }
        m_download_offset += length;
        break;
    }
    case FW_FINISH:
        VRX_ASSERT_AT(n == 1, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        VRX_ASSERT_AT(m_download_state == DOWNLOAD_VERIFIED, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        VRX_LOG(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, Log::Thread, Log::Info, "Finished downloading binary.");
        m_download_finished = true;
        break;
    default:
        VRX_LOG(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, Log::Thread, Log::Error, "Simulation not setup to handle firmware update command %d",
                static_cast<int>(command));
        VRX_FAIL_AT(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
    }
    m_firmware_answer.Payload()[0] = static_cast<std::uint8_t>(command + ANSWER_OFFSET);
    m_firmware_answer.SetLength(1);
    m_firmware_answer_ready = true;
}

void CSafetyDeviceSimulation::HandleFsoeRequest(const CUartFrame& frame)
{
    VRX_ASSERT_AT(frame.Length() == FSOE_MASTER_FRAME_SIZE, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 1064);
    VRX_ASSERT_AT(frame.Channel() == CUartFrame::CHANNEL_FSOE, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 1065);
    const std::uint8_t* p = frame.Payload();
    std::memcpy(m_fsoe_master_data.data(), p, m_fsoe_master_data.size());
    m_fsoe_master_value = ReadU32(p + 16);
    m_fsoe_master_word = ReadU16(p + 20);
}

EStatus CSafetyDeviceSimulation::GetFsoeAnswer(CUartFrame& frame) const
{
    const std::size_t length = FSOE_RECORD_SIZE * m_fsoe_connections;
    frame.SetChannel(CUartFrame::CHANNEL_FSOE);
    frame.bytes[1] = 0;
    frame.SetLength(static_cast<std::uint8_t>(length));
    std::memcpy(frame.Payload(), m_fsoe_records.data(), length);
    return STATUS_SUCCESS;
}

bool CSafetyDeviceSimulation::StoreDriveParameterAnswer(const CSafetyRxFrame& request)
{
    Safety::CParameterEntry* entry = nullptr;
    VRX_ASSERT_AT(m_drive_parameters.GetEntry(m_drive_parameter_id, entry) == STATUS_SUCCESS, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 886);
    VRX_ASSERT_AT(entry != nullptr, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 887);
    if (m_drive_parameter_id != 9) {
        VRX_ASSERT_AT(request.AnswerLength() == entry->GetSize() + 1, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 88);
        VRX_ASSERT_AT(request.AnswerCode() == CSafetyRxFrame::ANSWER_VALUE, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 89);
        entry->Deserialize(request.AnswerData());
    }
    m_drive_parameter_id = static_cast<std::uint16_t>(m_drive_parameter_id == 7 ? 9 : m_drive_parameter_id + 1);
    return m_drive_parameters.Contains(m_drive_parameter_id);
}

void CSafetyDeviceSimulation::HandleModuleRequestAnswer(const CSafetyRxFrame& request)
{
    if (m_module_request_answered) {
        if (request.AnswerLength() == 0) {
            m_module_request_active = false;
            m_module_request_answered = false;
            m_module_request_code = 0;
        }
        return;
    }
    if (request.AnswerLength() == 0) {
        return;
    }
    VRX_ASSERT_AT(m_module_request_code == CSafetyRxFrame::REQUEST_READ_DRIVE_VALUES, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 828);
    VRX_ASSERT_AT(request.AnswerLength() == 5, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 813);
    VRX_ASSERT_AT(request.AnswerCode() == CSafetyRxFrame::ANSWER_VALUE, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 814);
    m_drive_values[0] = ReadU16(request.AnswerData());
    m_drive_values[1] = ReadU16(request.AnswerData() + 2);
    m_module_request_answered = true;
}

void CSafetyDeviceSimulation::AppendModuleRequestBlock()
{
    if (!m_module_request_active || m_module_request_answered) {
        m_cyclic_answer.Append(0);
        return;
    }
    switch (m_module_request_code) {
    case CSafetyRxFrame::REQUEST_READ_DRIVE_VALUES: {
        const std::uint8_t block[] = {1, CSafetyRxFrame::REQUEST_READ_DRIVE_VALUES};
        m_cyclic_answer.Append(block, sizeof(block));
        return;
    }
    case CSafetyRxFrame::REQUEST_READ:
        VRX_FAIL_AT(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 855);
    case CSafetyRxFrame::REQUEST_WRITE:
        VRX_FAIL_AT(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 859);
    default:
        VRX_FAIL_AT(SAFETY_DEVICE_SIMULATION_SOURCE_PATH, 865);
    }
}

void CSafetyDeviceSimulation::BuildEmptyAnswer()
{
    m_cyclic_answer.SetChannel(CUartFrame::CHANNEL_CYCLIC);
    std::uint8_t* p = m_cyclic_answer.Payload();
    p[0] = p[1] = p[2] = 0;
    m_cyclic_answer.SetLength(3);
}

void CSafetyDeviceSimulation::Serve(const CSafetyRxFrame& request)
{
    HandleDriveRequest(request);
    // The answer block of a served request takes the place of the empty
    // answer block the start-up answers end with.
    if (m_request_active && m_cyclic_answer.Length() != 0) {
        m_cyclic_answer.SetLength(static_cast<std::uint8_t>(m_cyclic_answer.Length() - 1));
    }
    AppendAnswerBlock();
}

EStatus CSafetyDeviceSimulation::RunCyclicPhases(CSafetyRxFrame& request, const char* version_text,
                                                 const char* path, int bad_payload_line, int phase_0_line)
{
    VRX_ASSERT_AT(request.Parse(), path, bad_payload_line);
    const bool answered = request.AnswerLength() != 0;
    switch (m_phase) {
    case 0:
        VRX_FAIL_AT(path, phase_0_line);
    case 1:
    case 2:
        m_cyclic_answer.BuildReadParameterRequest(m_drive_parameter_id);
        Serve(request);
        m_phase = 5;
        break;
    case 5:
        if (request.AnswerCode() == CSafetyRxFrame::ANSWER_VALUE) {
            (void)StoreDriveParameterAnswer(request);
            BuildEmptyAnswer();
            Serve(request);
            m_phase = 7;
        } else {
            m_cyclic_answer.BuildReadParameterRequest(m_drive_parameter_id);
        }
        break;
    case 7:
        BuildEmptyAnswer();
        Serve(request);
        if (!answered && m_drive_parameters.Contains(m_drive_parameter_id)) {
            m_phase = m_drive_parameter_id == 9 ? 10 : 2;
        }
        break;
    case 10:
        m_cyclic_answer.BuildWriteVersionText(version_text);
        m_phase = 11;
        break;
    case 11:
        if (answered) {
            (void)StoreDriveParameterAnswer(request);
            BuildEmptyAnswer();
            Serve(request);
            m_phase = 8;
        } else if (m_drive_parameter_id == 9) {
            // Repeated until the drive answers.
            m_cyclic_answer.BuildWriteVersionText(version_text);
        } else {
            return STATUS_NO_ANSWER;
        }
        break;
    case 3:
        m_cyclic_answer.BuildStartUpDone();
        m_phase = 6;
        break;
    case 6:
        if (answered) {
            BuildEmptyAnswer();
            Serve(request);
            m_phase = 8;
        } else {
            m_cyclic_answer.BuildStartUpDone();
        }
        break;
    case 8:
        if (answered) {
            BuildEmptyAnswer();
            Serve(request);
        } else if (m_startup_written) {
            m_process_image[0] = Safety::CSafetyTxFrame::MODULE_PROCESS_DATA_LENGTH;
            m_cyclic_answer.BuildProcessData(m_process_image.data());
            m_cyclic_answer.Append(0);
            m_cyclic_answer.Append(0);
            Serve(request);
            m_phase = 4;
        } else {
            m_startup_written = true;
            BuildEmptyAnswer();
            Serve(request);
            m_phase = 3;
        }
        break;
    case 4:
        if (m_process_image[IMAGE_MODULE_STATE] == USER_STATE_STARTUP) {
            const auto state = m_validation_state == 1 ? USER_STATE_CONFIRM_SAFEID : USER_STATE_OPERATIONAL;
            m_process_image[IMAGE_MODULE_STATE] = static_cast<std::uint8_t>(state);
            m_user_safety_state = state;
        }
        if (request.IsEmptyRequest()) {
            // The drive restarted its link: the start-up begins again.
            m_drive_parameter_id = 1;
            m_phase = 1;
            return STATUS_SUCCESS;
        }
        m_process_image[0] = Safety::CSafetyTxFrame::MODULE_PROCESS_DATA_LENGTH;
        m_cyclic_answer.BuildProcessData(m_process_image.data());
        m_drive_process_data = {request.DriveValue1(), request.DriveValue2(), request.DriveByte1(),
                                request.DriveByte2(),  request.DriveValue3(), request.DriveValue4()};
        HandleDriveRequest(request);
        HandleModuleRequestAnswer(request);
        AppendModuleRequestBlock();
        AppendAnswerBlock();
        break;
    default:
        return STATUS_NO_ANSWER;
    }
    m_cyclic_answer_ready = true;
    return STATUS_SUCCESS;
}

bool CSafetyDeviceSimulation::TakeDriveRequest(const CSafetyRxFrame& request)
{
    if (request.RequestLength() == 0) {
        if (m_request_active) {
            m_request_active = false;
            m_request_error = false;
            m_request_error_code = 0;
            m_request_parameter_id = 0;
            m_request_code = 0;
            m_command_byte = 0xAA;
            m_axis_selector = 1;
        }
        return false;
    }
    // The drive repeats its request until the answer is seen.
    return !m_request_active;
}

void CSafetyDeviceSimulation::AnswerWithError(std::uint8_t error_code)
{
    m_request_error = true;
    m_request_error_code = error_code;
}

void CSafetyDeviceSimulation::BeginReadRequest(const CSafetyRxFrame& request, const Safety::CParameters& parameters)
{
    const std::uint16_t id = ReadU16(request.RequestData());
    m_request_active = true;
    if (parameters.Contains(id)) {
        m_request_code = CSafetyRxFrame::REQUEST_READ;
        m_request_parameter_id = id;
    } else {
        AnswerWithError(2);
    }
}

bool CSafetyDeviceSimulation::AppendCommonAnswer(const Safety::CParameters& parameters)
{
    if (!m_request_active) {
        m_cyclic_answer.Append(0);
        return true;
    }
    if (m_request_error) {
        const std::uint8_t block[] = {2, CSafetyRxFrame::ANSWER_ERROR, m_request_error_code};
        m_cyclic_answer.Append(block, sizeof(block));
        return true;
    }
    if (m_request_code == CSafetyRxFrame::REQUEST_READ) {
        Safety::CParameterEntry* entry = nullptr;
        VRX_ASSERT_AT(parameters.GetEntry(m_request_parameter_id, entry) == STATUS_SUCCESS, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        std::array<std::uint8_t, 2 + 255> block{};
        const std::uint8_t size = entry->GetSize();
        VRX_ASSERT_AT(size < 254, SAFETY_DEVICE_SIMULATION_SOURCE_PATH, __LINE__);
        block[0] = static_cast<std::uint8_t>(size + 1);
        block[1] = CSafetyRxFrame::ANSWER_VALUE;
        entry->Serialize(block.data() + 2);
        m_cyclic_answer.Append(block.data(), 2u + size);
        return true;
    }
    return false;
}

void CSafetyDeviceSimulation::OpenModuleMessage(std::uint8_t code)
{
    m_module_message_open = true;
    m_module_message_budget = MODULE_MESSAGE_BUDGET;
    m_parameter_answer.Clear();
    m_parameter_answer.SetChannel(CUartFrame::CHANNEL_PARAMETERS);
    const std::uint8_t payload[] = {MODULE_MESSAGE, code, m_module_id_byte};
    std::memcpy(m_parameter_answer.Payload(), payload, sizeof(payload));
    m_parameter_answer.SetLength(sizeof(payload));
    m_parameter_answer_ready = true;
}

bool CSafetyDeviceSimulation::DriveByte2Fell()
{
    const bool fell = m_previous_drive_byte2 == 1 && m_drive_process_data.byte_2 == 0;
    m_previous_drive_byte2 = m_drive_process_data.byte_2;
    return fell;
}
