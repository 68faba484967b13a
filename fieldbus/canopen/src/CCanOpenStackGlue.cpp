// The seam between the stack and the protocol core: the hooks the core
// calls (frames out, NMT state changes, boot-up, hand-over of SDO accesses
// and NMT changes to the background task, SYNC, emergencies), the frame
// posts of the fieldbus, and the SDO background task that performs the
// accesses the core cannot perform in its cycle. The stack's part of it is
// kept here, apart from its construction and keywords.
#include <algorithm>
#include <cstring>

#include "CCanOpenStack.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CCommandRequest.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CPdoHandler.h"
#include "CmdStatus.h"
#include "Log.h"
#include "SdoResultCodes.h"

namespace {

constexpr std::uint16_t kCanOpenGlue_AsciiIndex = 0x2028;
// Results of the local start that the core has no name for.
constexpr std::uint8_t kCanOpenGlue_NoDictionaryObject = 55;
constexpr std::uint8_t kCanOpenGlue_AsciiRefused = 61;
// The SDO server's state bits: 0x10 the background task has the access,
// 0x20 idle.
constexpr std::uint8_t kCanOpenGlue_ServerWaiting = 0x10;
constexpr std::uint8_t kCanOpenGlue_ServerIdle = 0x20;
constexpr std::uint8_t kCanOpenGlue_EmergencyDataBytes = 5;
// Type codes of the communication objects the node transmits on.
constexpr std::uint16_t kCanOpenGlue_CobSdoResponse = 0x28;
constexpr std::uint16_t kCanOpenGlue_CobEmergency = 0x29;
constexpr std::uint16_t kCanOpenGlue_CobTpdo = 0x67;
constexpr std::uint16_t kCanOpenGlue_CobTpdoNoRemote = 0x27;
constexpr std::uint16_t kCanOpenGlue_CobGuarding = 0x63;

// Where the completion of a deferred write leaves the job's status.
struct CanOpenGlue_DeferredWrite
{
    EStatus status = CmdStatus::UnknownFault;
    bool done = false;
};

// A keyword-shaped wrapper of a dictionary object, so that a deferred SDO
// write runs as a job of the command handler: get reads the object, set
// writes it, anything else answers 1. Runs on the thread that processes
// the job.
class SdoWrapperCommand : public CCommand
{
public:
    explicit SdoWrapperCommand(CanOpen::CObject& object) : CCommand(0, "", 1), m_object(object) {}

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: {
            std::int64_t value = 0;
            const EStatus status = m_object.ReadValue(value);
            request.value = static_cast<std::uint64_t>(value);
            return status;
        }
        case CmdOperation::Write: return m_object.WriteValue(static_cast<std::int64_t>(request.value));
        default: return CmdStatus::UnknownFault;
        }
    }

private:
    CanOpen::CObject& m_object;
};

// The type code of a sub-index of a core entry (0 without one).
std::uint8_t CanOpenGlue_TypeCode(std::uint16_t index, std::uint8_t sub_index)
{
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr || sub_index >= entry->count) {
        return 0;
    }
    if (sub_index > 0 && (entry->sub_entries[0].access_flags & CanOpen::FLAG_ARRAY) != 0) {
        return entry->sub_entries[1].type_code;
    }
    return entry->sub_entries[sub_index].type_code;
}

// A stored value of up to 4 bytes, widened by its type code.
std::uint32_t CanOpenGlue_WidenValue(const std::uint8_t* data, std::uint32_t length, std::uint8_t type_code)
{
    std::uint8_t bytes[4] = {};
    if (data != nullptr) {
        std::memcpy(bytes, data, std::min<std::uint32_t>(length, sizeof(bytes)));
    }
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    switch (type_code) {
    case CanOpen::TYPE_UNSIGNED8: return value & 0xFFU;
    case CanOpen::TYPE_UNSIGNED16: return value & 0xFFFFU;
    case CanOpen::TYPE_INTEGER8: return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(bytes[0])));
    case CanOpen::TYPE_INTEGER16: {
        std::int16_t signed_value = 0;
        std::memcpy(&signed_value, bytes, sizeof(signed_value));
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(signed_value));
    }
    default: return value;
    }
}

}  // namespace

// ---- glue functions ----

NodeState GetNodeState() { return static_cast<NodeState>(CanCoreGetNmtState()); }

std::uint8_t SetErrorRegister(const std::uint8_t* value)
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    const std::uint8_t result = CanCoreLocateValue(0x1001, 0, address, size);
    if (result != CanCoreResult::Success) {
        return result;
    }
    if (size == 1 && value != nullptr) {
        *address = *value;
    }
    return CanCoreResult::Success;
}

std::uint8_t GetSubIndexCount(std::uint16_t index)
{
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    return entry != nullptr ? entry->count : 0;
}

bool ReadCoreEntryByte(std::uint16_t index, std::uint8_t& value)
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    if (CanCoreLocateValue(index, 0, address, size) != CanCoreResult::Success || size != 1) {
        return false;
    }
    value = *address;
    return true;
}

bool IsSubIndexOutOfRange(std::uint16_t index, std::uint8_t sub_index)
{
    std::uint8_t highest = 0;
    if (!ReadCoreEntryByte(index, highest) || highest == 0) {
        return false;
    }
    return sub_index >= 1 && sub_index > highest;
}

// ---- frame posts of the fieldbus ----

void CCanOpenStack::PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length)
{
    ::PostCanFrame(cob_id, data, std::min<std::uint8_t>(length, 8));
}

void CCanOpenStack::PostCanFrameUnclamped(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length)
{
    ::PostCanFrame(cob_id, data, length);
}

// ---- the core's hooks ----

void CCanOpenStack::InstallCoreHooks()
{
    // The hooks reach the stack through its instance pointer, as every
    // caller of the core's callbacks does.
    CanCoreHooks hooks;
    hooks.transmit = [](const CanCob& cob, const std::uint8_t* data) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->TransmitFrame(cob, data);
        }
    };
    // On the CAN transport the core logs each SDO request it receives.
    hooks.log_sdo_request = [](const std::uint8_t* data, std::uint8_t length) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->GetSdoLog().LogRequest(data, length);
        }
    };
    hooks.node_state_change = [](std::uint32_t state) {
        CCanOpenStack* stack = GetInstance();
        return stack == nullptr || stack->OnNodeStateChange(state);
    };
    hooks.boot_up = [](const CanCob& cob, std::uint8_t data) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->OnBootUpMessage(cob, data);
        }
    };
    hooks.node_id = [] {
        CCanOpenStack* stack = GetInstance();
        return stack != nullptr ? stack->m_node_id : std::uint8_t{1};
    };
    hooks.can_transport = [] {
        CCanOpenStack* stack = GetInstance();
        return stack != nullptr && stack->m_comm_type == COMM_TYPE_CAN;
    };
    hooks.post_sdo_access = [](const CanCoreSdoAccess& access) {
        CCanOpenStack* stack = GetInstance();
        if (stack == nullptr) {
            return;
        }
        SSdoTransfer& record = stack->m_sdo_pending;
        record = SSdoTransfer{};
        record.target_position = access.target_position;
        record.direction = access.direction;
        record.core_object = access.core_object ? 1 : 0;
        record.local = 0;
        record.index = access.index;
        record.sub_index = access.sub_index;
        record.object = access.object;
        stack->QueueBackground(BACKGROUND_SDO_ACCESS);
    };
    hooks.post_nmt_state = [](std::uint32_t state) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->m_nmt_target_state = state;
            stack->QueueBackground(BACKGROUND_NMT_STATE);
        }
    };
    hooks.sync_received = [] {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->OnSyncReceived();
        }
    };
    hooks.error_control_event = [] {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->m_event_word |= EVENT_ERROR_CONTROL;
        }
    };
    hooks.send_emergency = [](std::uint16_t code, std::uint8_t data) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->SendEmergency(code, data);
        }
    };
    hooks.emergency_code = [](std::uint16_t code) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->RecordEmergencyCode(code);
        }
    };
    hooks.static_entry_position = [](std::uint16_t index, std::uint32_t& number) {
        const CCanOpenStack* stack = GetInstance();
        const std::int32_t position = stack != nullptr ? stack->GetStaticEntryPosition(index) : -1;
        if (position < 0) {
            return false;
        }
        number = static_cast<std::uint32_t>(position);
        return true;
    };
    hooks.rpdo_received = [](std::uint16_t pdo_number) {
        if (CCanOpenStack* stack = GetInstance()) {
            stack->m_pdo_handler.RpdoReceived(pdo_number);
        }
    };
    hooks.pdo_sync = [] {
        if (CCanOpenStack* stack = GetInstance()) {
            CPdoHandler& handler = stack->m_pdo_handler;
            if (handler.GetPendingRpdoMask() != 0) {
                handler.SyncHook(handler.GetPendingRpdoMask());
                handler.ClearPendingRpdoMask();
            }
        }
    };
    CanCoreSetHooks(std::move(hooks));
}

void CCanOpenStack::QueueBackground(std::uint32_t kind)
{
    // Fill first, then the kind, then wake the background task.
    m_background_kind = kind;
    if (m_high_priority_semaphore != nullptr) {
        m_high_priority_semaphore->Post();
    }
}

std::uint8_t CCanOpenStack::TransmitFrame(const CanCob& cob, const std::uint8_t* data)
{
    // The bytes of one CAN SDO frame.
    constexpr std::size_t SDO_LOG_FRAME_BYTES = 8;
    constexpr std::uint8_t abort = 0x80;
    const auto type = static_cast<std::uint16_t>(cob.type & 0x7F);
    if (m_comm_type == COMM_TYPE_ETHERCAT) {
        // Only SDO responses and emergencies leave through the mailbox.
        if (type == kCanOpenGlue_CobSdoResponse) {
            if (data[0] == abort) {
                ++m_sdo_abort_count;
            }
            ++m_sdo_count;
            std::memcpy(m_last_sdo_response.data(), data, m_last_sdo_response.size());
            m_response_ready = 1;
            if (m_response_semaphore != nullptr) {
                m_response_semaphore->Post();
            }
        } else if (type == kCanOpenGlue_CobEmergency && m_enable_emergency != 0) {
            ++m_emergency_count;
            std::memcpy(m_last_emergency.data(), data, m_last_emergency.size());
            m_emergency_pending = 1;
        }
    } else if (m_comm_type == COMM_TYPE_CAN) {
        // On the CAN transport every frame of a kind the stack knows is
        // counted and handed to the hardware interface's CAN frame store;
        // SDO responses are also logged.
        bool known = true;
        if (type == kCanOpenGlue_CobSdoResponse) {
            if (data[0] == abort) {
                ++m_sdo_abort_count;
            }
            ++m_sdo_count;
            m_sdo_log.LogResponse(data, SDO_LOG_FRAME_BYTES);
        } else if (type == kCanOpenGlue_CobEmergency) {
            ++m_emergency_count;
        } else if (type == kCanOpenGlue_CobTpdo || type == kCanOpenGlue_CobTpdoNoRemote) {
            ++m_tx_pdo_count;
        } else if (type == kCanOpenGlue_CobGuarding) {
            ++m_guarding_count;
        } else {
            known = false;
        }
        if (known) {
            (void)m_hw.StoreCanFrame(cob.cob_id, cob.length, data);
        }
    }
    ++m_transmit_count;
    return 0;
}

bool CCanOpenStack::OnNodeStateChange(std::uint32_t state)
{
    m_node_state_notifier->Notify(static_cast<NodeState>(state));
    if (m_suppress_state_change != 0) {
        m_suppress_state_change = 0;
        return false;
    }
    if (state == NodeOperational && m_monitor_sync != 0) {
        m_check_sync = 1;
        ResetSyncErrorCounting();
        m_synchronisation_event_happened = 0;
    } else {
        m_check_sync = 0;
        m_synchronisation_event_happened = 0;
    }
    return true;
}

std::uint8_t CCanOpenStack::OnBootUpMessage(const CanCob& cob, std::uint8_t data)
{
    m_boot_up_cob = cob;
    m_boot_up_data = data;
    m_boot_up_pending = 1;
    return 0;
}

std::uint8_t CCanOpenStack::SendEmergency(std::uint16_t code, std::uint8_t data)
{
    const std::uint8_t bytes[kCanOpenGlue_EmergencyDataBytes] = {data};
    CanCoreEmergency(code, bytes);
    RecordEmergencyCode(code);
    return 0;
}

void CCanOpenStack::RecordEmergencyCode(std::uint16_t code)
{
    m_last_emergency_code = code;
    // Without a device profile there is nobody to tell.
    if (m_device_profile != nullptr) {
        m_device_profile->SetEmergencyErrorCode(code);
    }
}

void CCanOpenStack::OnSyncReceived()
{
    if (m_cycle_time_ticks_4kHz > 1 && m_cycle_time_ticks_4kHz != m_cycle_time_counter_4kHz) {
        m_cycle_time_counter_4kHz = m_cycle_time_ticks_4kHz;
    }
    m_synchronisation_event_happened = 1;
    m_sync_missing = 0;
}

// ---- local SDO access ----

std::uint8_t CCanOpenStack::StartLocalSdoAccess(std::uint16_t index, std::uint8_t sub_index)
{
    if (index == kCanOpenGlue_AsciiIndex) {
        return kCanOpenGlue_AsciiRefused;
    }
    const std::uint8_t count = GetSubIndexCount(index);
    CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance();
    CanOpen::CObject* object = nullptr;
    std::uint32_t target = SDO_TARGET_IDLE;
    std::uint32_t core_object = 0;
    if (index >= 0x2000 || (index >= 2 && index <= 7)) {
        if (count > 1 && sub_index == 0) {
            m_sdo_pending.target_position = SDO_TARGET_IDLE;
            m_sdo_pending.value = static_cast<std::uint32_t>(count - 1);
            return CanCoreResult::Success;
        }
        object = dictionary != nullptr ? dictionary->Find(index, sub_index) : nullptr;
        if (object == nullptr) {
            return kCanOpenGlue_NoDictionaryObject;
        }
    } else {
        const bool pdo_mapping =
            (index >= CPdoHandler::RX_MAPPING_FIRST &&
             index < CPdoHandler::RX_MAPPING_FIRST + CPdoHandler::CAN_PDO_COUNT) ||
            (index >= CPdoHandler::TX_MAPPING_FIRST &&
             index < CPdoHandler::TX_MAPPING_FIRST + CPdoHandler::CAN_PDO_COUNT);
        if (pdo_mapping) {
            std::uint8_t mapped = 0;
            if (ReadCoreEntryByte(index, mapped) && mapped != 0 && sub_index > mapped) {
                return CanCoreResult::NoSubIndex;
            }
        } else if (IsSubIndexOutOfRange(index, sub_index)) {
            return CanCoreResult::NoSubIndex;
        }
        object = dictionary != nullptr ? dictionary->Find(index, sub_index) : nullptr;
        if (object == nullptr) {
            std::uint32_t number = 0;
            if (!FindCoreObjectNumber(index, number)) {
                return CanCoreResult::NoObject;
            }
            target = number + sub_index;
            core_object = 1;
        }
    }
    if (object != nullptr && object->IsValueInEntryOnly()) {
        // Its value is the core's own: nothing for the background task.
        std::uint8_t* address = nullptr;
        std::uint32_t length = 0;
        CanCoreLocateValue(index, sub_index, address, length);
        m_sdo_pending.target_position = SDO_TARGET_IDLE;
        m_sdo_pending.value = CanOpenGlue_WidenValue(address, length, CanOpenGlue_TypeCode(index, sub_index));
        return CanCoreResult::Success;
    }
    SSdoTransfer& record = m_sdo_pending;
    record = SSdoTransfer{};
    record.index = index;
    record.sub_index = sub_index;
    record.target_position = target;
    record.direction = 0;
    record.value = 0;
    record.core_object = core_object;
    record.local = 1;
    record.object = object;
    QueueBackground(BACKGROUND_SDO_ACCESS);
    return CanCoreResult::Deferred;
}

void CCanOpenStack::ResetSyncErrorCounting()
{
    m_internal_missed_event_counter = 0;
    m_internal_shift_too_short_counter = 0;
    m_sync_error_1 = 0;
    m_sync_error_2 = 0;
}

// ---- the SDO background task ----

void CCanOpenStack::SdoBackgroundStep()
{
    const std::uint32_t kind = m_background_kind;
    m_background_kind = BACKGROUND_NONE;
    if (kind == BACKGROUND_NMT_STATE) {
        CanCoreSetNmtState(m_nmt_target_state);
        return;
    }
    if (kind != BACKGROUND_SDO_ACCESS) {
        return;
    }
    m_sdo_working = m_sdo_pending;
    m_sdo_pending.index = 0;
    m_sdo_pending.sub_index = 0;
    SSdoTransfer& record = m_sdo_working;
    if (record.index != 0) {
        std::uint8_t* address = nullptr;
        std::uint32_t length = 0;
        if (CanCoreLocateValue(record.index, record.sub_index, address, length) == CanCoreResult::Success) {
            record.data = address;
            record.length = length;
        }
        if (record.core_object == 1) {
            m_sdo_sequencer.Queue(record);
        } else {
            record.value = CanOpenGlue_WidenValue(record.data, record.length,
                                                  CanOpenGlue_TypeCode(record.index, record.sub_index));
        }
    }
    if (record.object != nullptr) {
        ProcessObjectAccess();
        return;
    }
    const std::int32_t result = m_sdo_sequencer.Process();
    if (result == 0) {
        m_sequencer_result = m_sdo_sequencer.m_results;
        m_sdo_sequencer.m_results[0] = 0;
        m_sdo_sequencer.m_results[1] = 0;
    }
    FinishSdoBackground(result);
}

void CCanOpenStack::ProcessObjectAccess()
{
    SSdoTransfer& record = m_sdo_working;
    CanOpen::CObject& object = *record.object;
    const bool text = CanOpenGlue_TypeCode(record.index, record.sub_index) == CanOpen::TYPE_STRING;
    EStatus status = CmdStatus::UnknownFault;
    if (record.data == nullptr) {
        // The core holds no value for it: nothing to read into or write from.
        status = CmdStatus::DataNotFound;
    } else if (record.direction == 0) {
        std::int64_t value = 0;
        status = object.ReadValue(value);
        if (status == STATUS_SUCCESS) {
            record.value = static_cast<std::uint32_t>(value);
            if (text) {
                // A text never shorter than the value: bytes past its end are 0.
                const auto* source = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
                std::memset(record.data, 0, record.length);
                if (source != nullptr) {
                    const auto* string_object = dynamic_cast<const CanOpen::CObjectT<const char*>*>(&object);
                    const std::size_t used = string_object != nullptr
                                                 ? string_object->TextBytes(source, record.length)
                                                 : strnlen(source, record.length);
                    std::memcpy(record.data, source, used);
                }
            } else {
                std::memcpy(record.data, &record.value, std::min<std::uint32_t>(record.length, sizeof(record.value)));
            }
        }
    } else if (!object.m_deferred) {
        status = object.Write(record.data);
    } else {
        status = RunDeferredWrite(object);
    }
    if (status == STATUS_SUCCESS && !text) {
        std::memcpy(record.data, &record.value, std::min<std::uint32_t>(record.length, sizeof(record.value)));
    }
    FinishSdoBackground(SdoResultFromStatus(status));
}

EStatus CCanOpenStack::RunDeferredWrite(CanOpen::CObject& object)
{
    SSdoTransfer& record = m_sdo_working;
    auto* handler = dynamic_cast<CCommandHandler*>(m_command_handler);
    SdoWrapperCommand wrapper(object);
    // A text is handed over as the address of the received bytes, as the
    // direct write does; any other value is read out of them.
    const bool text = object.IsString();
    const std::uint64_t value = text ? static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record.data))
                                     : static_cast<std::uint64_t>(object.ValueFromBuffer(record.data));
    CanOpenGlue_DeferredWrite target;
    CCommandJobCompletion completion;
    completion.user = this;
    completion.value_a = reinterpret_cast<std::uintptr_t>(&target);
    completion.first = &CCanOpenStack::OnDeferredWriteDone;

    CCommandJob job;
    job.kind = CCommandJob::KIND_WRITE;
    job.value = value;
    job.instance = 1;
    job.command = &wrapper;
    job.completion = &completion;
    const bool posted = handler != nullptr && handler->PostJob(job);
    // The jobs queued before this one run first; the wait ends with this
    // job's completion or when the queue is empty: never unbounded.
    while (posted && !target.done && handler->PendingJobs() != 0) {
        handler->ProcessJob();
    }
    // The completion has posted the background signal (or found it already
    // posted), so taking it returns at once.
    if (!target.done || !m_process_sdo_background_signal->Wait(0)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", LOG_PEND_FAILURE);
        return CmdStatus::UnknownFault;
    }
    return target.status;
}

void CCanOpenStack::OnDeferredWriteDone(void* user, CCommandJobResult* result, std::uintptr_t status_address,
                                        std::uintptr_t /*context*/)
{
    auto* target = reinterpret_cast<CanOpenGlue_DeferredWrite*>(status_address);
    if (target != nullptr) {
        if (result != nullptr) {
            target->status = result->status;
        }
        target->done = true;
    }
    auto* stack = static_cast<CCanOpenStack*>(user);
    if (stack == nullptr || !stack->m_process_sdo_background_signal->Post()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", LOG_POST_FAILURE);
    }
}

void CCanOpenStack::FinishSdoBackground(std::int32_t result)
{
    if (result == 0 && m_sequencer_result[0] == SEQUENCER_RESULT_HEARTBEAT_OFF) {
        m_event_word &= ~EVENT_ERROR_CONTROL;
    }
    SSdoTransfer& record = m_sdo_working;
    if (record.local != 0) {
        record.local = 0;
        return;
    }
    if (result == -1) {
        return;
    }
    record.target_position = SDO_TARGET_IDLE;
    CanSdoServer* server = FindSdoServer(1);
    if (server == nullptr ||
        (server->state & (kCanOpenGlue_ServerWaiting | kCanOpenGlue_ServerIdle)) != kCanOpenGlue_ServerWaiting) {
        return;
    }
    const auto code = static_cast<std::uint8_t>(result);
    if (record.direction == 1) {
        if (code != 0) {
            SdoRestoreBackup(*server);
            SdoAbort(*server, code);
        } else {
            SdoSendDownloadResponse(*server);
        }
        return;
    }
    if (code != 0) {
        SdoAbort(*server, code);
        return;
    }
    const std::uint8_t prepared = SdoPrepareUpload(*server);
    if (prepared != CanCoreResult::Success) {
        SdoAbort(*server, prepared);
        return;
    }
    SdoSendUploadResponse(*server);
}
