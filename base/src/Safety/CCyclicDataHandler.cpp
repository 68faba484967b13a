#include "Safety/CCyclicDataHandler.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CHwInterface.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CSafetyRxFrame.h"
#include "Safety/CDataLinkLayer.h"

namespace Safety {

namespace {

// The value a module brake test error request (command 0xFF) maps its extra
// byte to.
std::uint8_t MapBrakeTestError(std::uint8_t extra)
{
    switch (extra) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 6;
    case 4: return 7;
    case 5: return 8;
    case 6: return 10;
    case 8: return 12;
    default: return 255;
    }
}

// A brake test block, the same both ways: 7, command, axis, value; or 7,
// command, extra, axis, value when the command is 0xFF or 6. False for a
// block of another length.
bool ReadBrakeTestBlock(const std::uint8_t* block, std::uint8_t length, Cyclic::Req::Brake::Test::Data& data,
                        std::uint8_t& extra)
{
    const std::uint8_t command = length > 1 ? block[1] : 0;
    const bool with_extra = command == BrakeTestCommand::ABORT || command == BrakeTestCommand::BRAKE_DONE;
    if (length != (with_extra ? 5 : 4)) {
        return false;
    }
    extra = with_extra ? block[2] : 0;
    data.command = command;
    data.axis = with_extra ? block[3] : block[2];
    data.value = with_extra ? block[4] : block[3];
    return true;
}

}  // namespace

CCyclicDataHandler::CCyclicDataHandler(CDriveParameters& drive_parameters, CCyclicData& cyclic_data,
                                       const SafetyDriveValues& values, CCommandList* list,
                                       std::uint32_t wait_timeout_ms)
    : CDataHandler(CLASS_NAME, Timing{TIMING.lock_timeout_ms, wait_timeout_ms, TIMING.timeout_cycles}, 3),
      m_drive_parameters(drive_parameters),
      m_cyclic_data(cyclic_data),
      m_values(values),
      m_command_list(list)
{
}

bool CCyclicDataHandler::IsValidParameterSize(std::uint32_t type, std::uint8_t length)
{
    switch (type) {
    case 1:
    case 2:
        return length == 1;
    case 3:
        return length == 2;
    case 4:
    case 5:
        return length == 4;
    case 6:
    case 7:
        return length >= 2;
    default:
        return false;
    }
}

EStatus CCyclicDataHandler::RequestReboot()
{
    const std::uint32_t state = GetLinkState();
    if (state != CDataLinkLayer::StartUp && state != CDataLinkLayer::Cyclic) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "The cyclic data handler cannot handle the smm reboot request when the data link layer is not in "
                "Cyclic or StartUp state (%d)",
                static_cast<int>(state));
        return CmdStatus::AccessDenied;
    }
    const std::uint8_t request = CSafetyRxFrame::REQUEST_RESTART;
    return CreateRequest(&request, 1, nullptr, 0, nullptr, false);
}

EStatus CCyclicDataHandler::RequestBrakeCommand(std::uint16_t axis, std::uint8_t command)
{
    VRX_ASSERT_AT(axis <= 255, SOURCE_PATH, 612);
    const std::uint32_t state = GetLinkState();
    if (state != CDataLinkLayer::StartUp && state != CDataLinkLayer::Cyclic) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "The cyclic data handler cannot handle request when the data link layer is not in Startup or Cyclic "
                "state (%d)",
                static_cast<int>(state));
        return CmdStatus::AccessDenied;
    }
    const std::uint8_t request[] = {REQUEST_BRAKE, command, static_cast<std::uint8_t>(axis << 6U)};
    return CreateRequest(request, sizeof(request), nullptr, 0, nullptr, false);
}

void CCyclicDataHandler::Reset(bool silent)
{
    ResetQueue(silent);
    m_module_request.Reset(false);
}

int CCyclicDataHandler::ReceiveFrame(const std::uint8_t* payload, std::uint8_t length)
{
    if (payload == nullptr || length < MIN_PAYLOAD || length > MAX_PAYLOAD) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::size_t length_1 = payload[0];
    if (length_1 != 0 && length < length_1 + 3U) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::size_t at_2 = 1U + length_1;
    const std::size_t length_2 = payload[at_2];
    if (length_2 != 0 && length < length_1 + length_2 + 3U) {
        return RECEIVE_BAD_PAYLOAD;
    }
    const std::size_t at_3 = at_2 + 1U + length_2;
    const std::size_t length_3 = payload[at_3];
    if (length_3 != 0 && length != length_1 + length_2 + length_3 + 3U) {
        return RECEIVE_BAD_PAYLOAD;
    }
    if (length_1 != 0 && length_1 != MODULE_BLOCK_LENGTH) {
        return RECEIVE_BAD_PAYLOAD;
    }
    if (length_1 == MODULE_BLOCK_LENGTH) {
        m_cyclic_data.Store(payload + 1);
    }
    if (length_2 != 0 || m_module_request.pending) {
        HandleModuleRequest(payload + at_2 + 1U, static_cast<std::uint8_t>(length_2));
    }
    HandleAnswer(payload + at_3 + 1U, static_cast<std::uint8_t>(length_3));
    return RECEIVE_ACCEPTED;
}

void CCyclicDataHandler::Refuse(std::uint8_t code)
{
    m_module_request.Reset(false);
    m_module_request.Complete(code);
}

void CCyclicDataHandler::HandleModuleRequest(const std::uint8_t* block, std::uint8_t length)
{
    if (m_module_request.IsPending()) {
        // The module takes its request back with a frame without one.
        if (length == 0) {
            m_module_request.Reset(false);
        }
        ++m_diagnostics_reject_request;
        return;
    }
    if (length == 0) {
        return;
    }
    switch (block[0]) {
    case CSafetyRxFrame::REQUEST_READ: {
        if (length != 3) {
            Refuse(CODE_INVALID_REQUEST);
            return;
        }
        std::uint16_t id = ReadU16(block + 1);
        const EStatus code = m_drive_parameters.PrepareRead(id);
        if (code != STATUS_SUCCESS) {
            Refuse(static_cast<std::uint8_t>(code));
            return;
        }
        m_module_request.Reset(false);
        m_module_request.parameter_id = id;
        m_module_request.kind = CCyclicRequestFromSmm::KIND_READ;
        m_module_request.pending = true;
        return;
    }
    case CSafetyRxFrame::REQUEST_WRITE: {
        if (length <= 3) {
            Refuse(CODE_INVALID_REQUEST);
            return;
        }
        const std::uint16_t id = ReadU16(block + 1);
        CParameterEntry* entry = nullptr;
        if (m_drive_parameters.GetEntry(id, entry) != STATUS_SUCCESS || entry == nullptr) {
            Refuse(CODE_INVALID_DATA);
            return;
        }
        m_module_request.Reset(false);
        m_module_request.parameter_id = id;
        m_module_request.kind = CCyclicRequestFromSmm::KIND_WRITE;
        m_module_request.pending = true;
        if (!entry->IsWritable()) {
            m_module_request.Complete(CODE_READ_ONLY);
        } else if (length != entry->GetSize() + 3U) {
            m_module_request.Complete(CODE_LENGTH_MISMATCH);
        } else {
            entry->Deserialize(block + 3);
        }
        return;
    }
    case REQUEST_BRAKE_TEST:
        HandleBrakeTestRequest(block, length);
        return;
    case REQUEST_STO_PULSES:
        if (length != 1) {
            Refuse(CODE_INVALID_REQUEST);
            return;
        }
        m_module_request.Reset(false);
        m_module_request.kind = CCyclicRequestFromSmm::KIND_STO_PULSES;
        m_module_request.pending = true;
        return;
    default:
        Refuse(CODE_INVALID_REQUEST);
        return;
    }
}

void CCyclicDataHandler::HandleBrakeTestRequest(const std::uint8_t* block, std::uint8_t length)
{
    BrakeTestData read;
    std::uint8_t extra = 0;
    // Axis numbers start at 1: axis 0 names no axis at all. Any other axis
    // goes to the observers, which refuse one they have no test for.
    if (!ReadBrakeTestBlock(block, length, read, extra) || read.axis == 0) {
        Refuse(CODE_INVALID_REQUEST);
        return;
    }
    m_module_request.Reset(false);
    BrakeTestData& data = m_module_request.brake_test;
    data = read;
    if (data.command == BrakeTestCommand::BRAKE_DONE) {
        data.flag = extra != 0 ? 1 : 0;
    }
    if (data.command == BrakeTestCommand::ABORT) {
        data.mapped_value = MapBrakeTestError(extra);
    }
    m_module_request.kind = CCyclicRequestFromSmm::KIND_BRAKE_TEST;
    m_module_request.pending = true;
    m_brake_test_request_notifier.Notify(data);
    if (data.result != 0) {
        m_module_request.Complete(data.result);
        data.result = 0;
    }
}

void CCyclicDataHandler::NotifyResult(const CRequestFromDrive& request, std::uint8_t code)
{
    // Every brake test command of the drive, the start and the five-byte
    // abort alike.
    BrakeTestData data;
    std::uint8_t extra = 0;
    if (request.length == 0 || request.Bytes()[0] != REQUEST_BRAKE_TEST ||
        !ReadBrakeTestBlock(request.Bytes(), request.length, data, extra)) {
        return;
    }
    data.result = code;
    m_brake_test_result_notifier.Notify(data);
}

void CCyclicDataHandler::HandleAnswer(const std::uint8_t* block, std::uint8_t length)
{
    CRequestFromDrive& request = ServedRequest();
    const std::lock_guard<std::recursive_mutex> hold(request.access);
    if (!request.IsPending()) {
        if (length != 0) {
            ++m_diagnostics_reject_response;
        }
        return;
    }
    if (request.finished.load(std::memory_order_relaxed) != 0) {
        // The first frame without an answer after it ends the request.
        if (length == 0 && request.posted.load(std::memory_order_relaxed) == 0) {
            EndServedRequest(request);
        }
        return;
    }
    if (length == 0) {
        return;
    }
    const std::uint8_t code = block[0];
    if (code == ANSWER_BUSY) {
        request.cycles_left.store(request.timeout_cycles, std::memory_order_relaxed);
        return;
    }
    if (code == ANSWER_REFUSED) {
        const std::uint8_t refusal = length == 2 ? block[1] : CRequestFromDrive::CODE_BAD_ANSWER;
        request.Complete(refusal);
        NotifyResult(request, refusal);
        request.finished.store(1, std::memory_order_relaxed);
        return;
    }
    if (request.response) {
        if (length >= 2 && length <= request.response_length + 1U) {
            if (code == ANSWER_VALUE) {
                std::copy(block + 1, block + length, request.Answer());
            } else {
                request.Complete(CRequestFromDrive::CODE_BAD_ANSWER);
            }
        } else {
            request.Complete(CRequestFromDrive::CODE_RESPONSE_LENGTH);
        }
        request.finished.store(1, std::memory_order_relaxed);
        return;
    }
    const std::uint8_t result = code == ANSWER_DONE ? 0 : CRequestFromDrive::CODE_BAD_ANSWER;
    if (result != 0) {
        request.Complete(result);
    }
    NotifyResult(request, result);
    request.finished.store(1, std::memory_order_relaxed);
    if (request.Bytes()[0] == CSafetyRxFrame::REQUEST_RESTART) {
        EndServedRequest(request);
    }
}

int CCyclicDataHandler::BuildTransmitFrame(std::uint8_t* payload, std::uint8_t max_length, std::uint8_t& length)
{
    length = 0;
    if (payload == nullptr || max_length < MIN_PAYLOAD + DRIVE_BLOCK_LENGTH) {
        return FRAME_NOTHING;
    }
    // Runs in every link cycle: members are read once into locals.
    std::uint8_t position = 0;
    if (GetLinkState() == CDataLinkLayer::Cyclic) {
        const SafetyDriveValues& values = m_values;
        payload[0] = DRIVE_BLOCK_LENGTH;
        WriteU32(payload + 1, static_cast<std::uint32_t>(values.position[0]));
        WriteU32(payload + 5, static_cast<std::uint32_t>(values.position[1]));
        payload[9] = values.input_bits;
        payload[10] = values.input_pin;
        WriteU32(payload + 11, static_cast<std::uint32_t>(values.current[0]));
        WriteU32(payload + 15, static_cast<std::uint32_t>(values.current[1]));
        position = 1 + DRIVE_BLOCK_LENGTH;
    } else {
        payload[position++] = 0;
    }
    CRequestFromDrive& request = ServedRequest();
    const std::lock_guard<std::recursive_mutex> hold(request.access);
    const std::uint8_t* bytes = request.request.load(std::memory_order_acquire);
    const std::uint8_t count = bytes != nullptr ? request.length : 0;
    // The request goes in every frame until the module answers; it must
    // leave room for the answer block's length byte.
    if (bytes != nullptr && request.finished.load(std::memory_order_relaxed) == 0 &&
        position + 2U + count <= max_length) {
        payload[position++] = count;
        // Requests are a few bytes: a loop beats a call to copy them.
        for (std::uint8_t i = 0; i < count; ++i) {
            payload[position++] = bytes[i];
        }
    } else {
        payload[position++] = 0;
    }
    if (!m_module_request.pending) {
        payload[position] = 0;
        length = static_cast<std::uint8_t>(position + 1U);
        return FRAME_READY;
    }
    length = AppendModuleAnswer(payload, position, max_length);
    return FRAME_READY;
}

std::uint16_t CCyclicDataHandler::ReadStoPulseCounter(std::uint16_t instance) const
{
    if (m_command_list == nullptr) {
        return 0;
    }
    const CExpected<CCommand*> found = m_command_list->GetCommand(CHwInterface::ID_STO_PULSE_COUNTER, instance);
    std::uint64_t value = 0;
    if (!found.HasValue() || found.Value() == nullptr || found.Value()->ReadDirect(value) != STATUS_SUCCESS) {
        return 0;
    }
    return static_cast<std::uint16_t>(value);
}

std::uint8_t CCyclicDataHandler::AppendModuleAnswer(std::uint8_t* payload, std::uint8_t position,
                                                    std::uint8_t max_length)
{
    std::uint8_t* block = payload + position;
    const auto refuse = [&](std::uint8_t code) {
        block[0] = 2;
        block[1] = ANSWER_REFUSED;
        block[2] = code;
        return static_cast<std::uint8_t>(position + 3U);
    };
    if (!m_module_request.IsPending()) {
        block[0] = 0;
        return static_cast<std::uint8_t>(position + 1U);
    }
    if (position + 3U > max_length) {
        block[0] = 0;
        return static_cast<std::uint8_t>(position + 1U);
    }
    if (m_module_request.done.load(std::memory_order_relaxed) != 0) {
        return refuse(m_module_request.code.load(std::memory_order_relaxed));
    }
    switch (m_module_request.kind) {
    case CCyclicRequestFromSmm::KIND_READ: {
        CParameterEntry* entry = nullptr;
        // The set keeps ids and entries together: an id that was served
        // a moment ago and has no entry now is a broken set.
        VRX_ASSERT_AT(m_drive_parameters.GetEntry(m_module_request.parameter_id, entry) == STATUS_SUCCESS &&
                          entry != nullptr,
                      SOURCE_PATH, 417);
        const std::uint8_t size = entry->GetSize();
        if (position + 2U + size > max_length) {
            return refuse(CODE_BUFFER_OVERFLOW);
        }
        block[0] = static_cast<std::uint8_t>(size + 1U);
        block[1] = ANSWER_VALUE;
        entry->Serialize(block + 2);
        return static_cast<std::uint8_t>(position + 2U + size);
    }
    case CCyclicRequestFromSmm::KIND_STO_PULSES:
        if (position + 6U > max_length) {
            return refuse(CODE_BUFFER_OVERFLOW);
        }
        block[0] = 5;
        block[1] = ANSWER_VALUE;
        WriteU16(block + 2, ReadStoPulseCounter(1));
        WriteU16(block + 4, ReadStoPulseCounter(2));
        return static_cast<std::uint8_t>(position + 6U);
    default:
        block[0] = 1;
        block[1] = ANSWER_DONE;
        return static_cast<std::uint8_t>(position + 2U);
    }
}

}  // namespace Safety
