#include "CCanOpenStack.h"

#include <algorithm>

#include "CANopenSdoKeywords.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CDriveProfile.h"
#include "CFpgaSafetyUart.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CModularDeviceProfile.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "CPowerSupplyProfile.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSafetyProfile.h"
#include "Safety/CSmmSimulation.h"
#include "CSystemInfo.h"
#include "Safety/CSafetySystem.h"

namespace {

constexpr std::uint8_t kCanOpenStack_FieldbusInteger = 1;
// The attribute bit of CANBUS.NODEID in the low word.
constexpr std::uint64_t kCanOpenStack_NodeIdAttribute = 0x4000;
constexpr std::uint8_t kCanOpenStack_NodeIdMax = 127;
constexpr std::uint32_t kCanOpenStack_SafetyOptionPassThroughPlus = 2;
// The connection type that the safety profile is told about.
constexpr std::uint32_t kCanOpenStack_ConnectionType3 = 3;
constexpr std::size_t kCanOpenStack_StaticEntryBuckets = 16;

struct CanOpenStackStaticEntry
{
    std::uint16_t index;
    std::uint32_t position;
};

// Objects the protocol core serves from its own table, with its numbers.
constexpr CanOpenStackStaticEntry kCanOpenStack_StaticEntries[] = {
    {0x1001, 0},  {0x1003, 1},  {0x1005, 12}, {0x1006, 13}, {0x100C, 14}, {0x100D, 15},
    {0x1012, 16}, {0x1014, 17}, {0x1016, 18}, {0x1017, 20}, {0x1200, 21}};

using Stack = CCanOpenStack;

std::shared_ptr<CGetCommandData> CanOpenStackFlagGetter(Stack* stack, std::uint8_t Stack::*member)
{
    return std::make_shared<CGetCmdDataReturnType<Stack, bool>>(
        stack, [member](Stack* s) { return (s->*member) != 0; });
}

std::shared_ptr<CSetCommandData> CanOpenStackFlagSetter(Stack* stack, std::uint8_t Stack::*member)
{
    return std::make_shared<CSetCmdDataReturnVoid<Stack, bool>>(
        stack, [member](Stack* s, bool value) { s->*member = value ? 1 : 0; });
}

CCommand* CanOpenStackFlagKeyword(Stack* stack, std::uint16_t id, const char* name, std::uint8_t Stack::*member,
                                  bool default_value)
{
    return CReadWriteCommand<bool>::MakeSingleInstance(id, name, default_value, ATT_NV, 0,
                                                       kCanOpenStack_FieldbusInteger,
                                                       CanOpenStackFlagGetter(stack, member),
                                                       CanOpenStackFlagSetter(stack, member),
                                                       std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
}

}  // namespace

CCanOpenStack* CCanOpenStack::s_instance = nullptr;

const EnumDescription CCanOpenStack::STATE_DESCRIPTION{"CAN State Description",
                                                       {{0, "Unknown"},
                                                        {1, "Init"},
                                                        {4, "Stopped"},
                                                        {5, "Op"},
                                                        {127, "Pre-Op"},
                                                        {128, "Reset App"},
                                                        {129, "Reset Comm"}}};

const EnumDescription CCanOpenStack::SDO_LOG_MODE_DESCRIPTION{"SDO Log Mode", {{0, "Rollover"}, {1, "StopOnFill"}}};

CCanOpenStack::CCanOpenStack(CHwInterface& hw, const char* /*name*/, CFieldbusAsciiBuffer* ascii_buffer,
                             std::uint32_t /*count*/, vrx::CSemaphore* high_priority_semaphore,
                             vrx::CSemaphore* response_semaphore, CDigitalIoManager* digital_io,
                             CFieldbusTable* table, const std::uint32_t& cycle_time,
                             std::unique_ptr<Safety::CSafetySystem>* safety_system)
    : m_ascii_buffer(ascii_buffer),
      m_hw(hw),
      m_sdo_sequencer(*this, m_pdo_handler, hw),
      m_pdo_handler(*this, COMM_TYPE_ETHERCAT),
      m_dictionary(std::make_unique<CanOpen::CObjectDictionary>()),
      m_sdo_log(m_dictionary.get()),
      m_fieldbus_table(table),
      m_safety_system(safety_system),
      m_high_priority_semaphore(high_priority_semaphore),
      m_response_semaphore(response_semaphore),
      m_process_sdo_background_signal(std::make_unique<vrx::CSemaphore>("", 1)),
      m_static_entries(kCanOpenStack_StaticEntryBuckets),
      m_node_state_notifier(std::make_unique<CNotifier<NodeState, 1>>())
{
    m_al_state = 1;
    m_static_entries.max_load_factor(1.0F);
    for (const CanOpenStackStaticEntry& entry : kCanOpenStack_StaticEntries) {
        m_static_entries.emplace(entry.index, entry.position);
    }
    m_comm_type = COMM_TYPE_ETHERCAT;
    s_instance = this;
    // The protocol core starts from its state before initialisation, bound
    // to this stack.
    CanCoreClear();
    InstallCoreHooks();

    CSystemInfo& info = hw.GetSystemInfo();
    const std::uint8_t axis_count = info.GetAxisCount();
    const std::uint32_t safety_option = hw.m_safety_option_word;
    m_fsoe = std::make_unique<Safety::CFSoE>(hw.GetSafetyUart(1), safety_option, axis_count);
    if (Safety::CSafetySystem::IsSimulatedModuleBitSet(hw)) {
        m_fsoe->m_enable_sw_simulation = true;
        if (safety_option == kCanOpenStack_SafetyOptionPassThroughPlus) {
            m_fsoe->AttachSimulation(&hw.GetPassThroughPlusSimulation());
        } else {
            m_fsoe->AttachSimulation(&hw.GetSmmSimulation());
        }
    }

    const std::uint8_t kind = info.GetControlFactoryParams().GetBoardType();
    std::unique_ptr<CanOpen::CProfile> device;
    if (kind >= DEVICE_KIND_DRIVE_FIRST && kind <= DEVICE_KIND_DRIVE_LAST) {
        device = std::make_unique<CanOpen::CDriveProfile>(info, digital_io, cycle_time);
    } else if (kind == DEVICE_KIND_POWER_SUPPLY) {
        device = std::make_unique<CanOpen::CPowerSupplyProfile>(info, digital_io);
    }
    if (device) {
        m_device_profile = device.get();
        m_profiles.push_back(std::move(device));
    }
    auto communication = std::make_unique<CanOpen::CCommunicationProfile>(*this, info, ascii_buffer, safety_system);
    m_communication_profile = communication.get();
    m_profiles.push_back(std::move(communication));
    if (Safety::CSafetySystem::IsModulePresent(hw) && safety_option == SAFETY_OPTION_MODULE) {
        // The hardware description has no connection-type field and no byte
        // for the safety profile yet: it gets 0 and "not type 3".
        constexpr std::uint32_t connection_type = 0;
        m_profiles.push_back(std::make_unique<CanOpen::CSafetyProfile>(
            axis_count, 0, connection_type == kCanOpenStack_ConnectionType3));
    }
    m_profiles.push_back(std::make_unique<CanOpen::CModularDeviceProfile>(info));

    m_monitor_sync = m_comm_type == COMM_TYPE_ETHERCAT ? 1 : 0;
    m_monitor_sync_default = m_monitor_sync;
    m_sdo_working = SSdoTransfer{};
    m_sdo_pending = SSdoTransfer{};
    RegisterDebugVariables();
    m_sdo_index = 0x1000;
    m_sdo_sub_index = 0;
    m_emergency_list = nullptr;
    m_emergency_next = 0;
    m_emergency_sent = 0;
}

CCanOpenStack::~CCanOpenStack()
{
    m_node_state_notifier.reset();
    m_process_sdo_background_signal.reset();
    m_static_entries.clear();
    m_fsoe.reset();
    m_device_profile = nullptr;
    m_communication_profile = nullptr;
    m_profiles.clear();
    m_dictionary.reset();
    if (s_instance == this) {
        CanCoreResetHooks();
        s_instance = nullptr;
    }
}

void CCanOpenStack::RegisterDebugVariables()
{
    CDebugVariable::Register(DEBUG_CLASS, "m_comm_type", &m_comm_type, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_cycle_time_counter_4kHz", &m_cycle_time_counter_4kHz,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_cycle_time_ticks_4kHz", &m_cycle_time_ticks_4kHz,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_sync_missing", &m_sync_missing, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(DEBUG_CLASS, "m_check_sync", &m_check_sync, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(DEBUG_CLASS, "m_portlib_init_ret_code", &m_portlib_init_ret_code,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_internal_missed_event_counter", &m_internal_missed_event_counter,
                             CDebugVariable::TYPE_U16);
    CDebugVariable::Register(DEBUG_CLASS, "m_internal_shift_too_short_counter", &m_internal_shift_too_short_counter,
                             CDebugVariable::TYPE_U16);
    CDebugVariable::Register(DEBUG_CLASS, "m_synchronisation_event_happened", &m_synchronisation_event_happened,
                             CDebugVariable::TYPE_U8);
    CDebugVariable::Register(DEBUG_CLASS, "m_4kHz_fieldbus_cycle_counter", &m_4kHz_fieldbus_cycle_counter,
                             CDebugVariable::TYPE_U16);
}

std::int32_t CCanOpenStack::GetStaticEntryPosition(std::uint16_t index) const
{
    const auto found = m_static_entries.find(index);
    return found != m_static_entries.end() ? static_cast<std::int32_t>(found->second) : -1;
}

void CCanOpenStack::ReplaceDeviceProfile(std::unique_ptr<CanOpen::CProfile> profile)
{
    for (auto& slot : m_profiles) {
        if (slot.get() == m_device_profile) {
            slot = std::move(profile);
            m_device_profile = slot.get();
            return;
        }
    }
    m_device_profile = profile.get();
    m_profiles.insert(m_profiles.begin(), std::move(profile));
}

void CCanOpenStack::SetCommandHandler(CCommandList& handler)
{
    m_command_handler = &handler;
    m_sdo_sequencer.SetCommandHandler(handler);
    m_pdo_handler.SetCommandHandler(handler);
    if (m_device_profile != nullptr) {
        m_device_profile->SetCommandHandler(handler);
    }
}

void CCanOpenStack::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CANopenSdoValue(ID_SDO_VALUE, "CANOPEN.SDOVALUE", *this));
    list.RegisterCommand(new CANopenSdoIndex(ID_SDO_INDEX, "CANOPEN.SDOINDEX", *this));
    list.RegisterCommand(new CANopenSdoSubIndex(ID_SDO_SUB_INDEX, "CANOPEN.SDOSUBINDEX", *this));

    list.RegisterCommand(CanOpenStackFlagKeyword(this, ID_MONITOR_SYNC, "CANOPEN.MONITORSYNC", &Stack::m_monitor_sync,
                                                 m_monitor_sync_default != 0));

    auto* state = CReadOnlyCommand<NodeState>::MakeSingleInstance(
        ID_STATE, "CANOPEN.STATE", 0, 0, kCanOpenStack_FieldbusInteger,
        std::make_shared<CGetCmdDataReturnType<Stack, NodeState>>(
            this, [](Stack*) { return GetNodeState(); }));
    // The template takes an enumeration as unsigned; the node state is signed.
    state->AddFlags(ATT_SIGNED);
    state->SetEnumDescriptions(&STATE_DESCRIPTION);
    list.RegisterCommand(state);

    list.RegisterCommand(
        CanOpenStackFlagKeyword(this, ID_EMERGENCY_RESEND, "CANOPEN.EMCYRESEND", &Stack::m_emcy_resend, false));

    if (m_comm_type == COMM_TYPE_CAN) {
        list.RegisterCommand(CReadWriteCommand<std::uint8_t>::MakeSingleInstance(
            ID_NODE_ID, "CANBUS.NODEID", 1, ATT_NV | kCanOpenStack_NodeIdAttribute, 0, kCanOpenStack_FieldbusInteger,
            std::make_shared<CGetCmdDataReturnType<Stack, std::uint8_t>>(this, [](Stack* s) { return s->m_node_id; }),
            std::make_shared<CSetCmdDataReturnVoid<Stack, std::uint8_t>>(
                this, [](Stack* s, std::uint8_t value) { s->m_node_id = value; }),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(1, kCanOpenStack_NodeIdMax)));
    } else {
        list.RegisterCommand(
            CanOpenStackFlagKeyword(this, ID_ENABLE_EMERGENCY, "ECAT.ENEMCY", &Stack::m_enable_emergency, true));
    }

    list.RegisterCommand(CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_LOOPBACK, "CANOPEN.LOOPBACK", ATT_RECORDABLE, 0, kCanOpenStack_FieldbusInteger,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_loopback)));
    list.RegisterCommand(CReadWriteCommand<std::uint8_t>::MakeSingleInstance(
        ID_LOOPBACK_WRITE, "", m_loopback, 0, 0, kCanOpenStack_FieldbusInteger,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_loopback),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_loopback),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 255)));

    using Log = CanOpen::CSdoLog;
    list.RegisterCommand(CReadWriteCommand<bool>::MakeSingleInstance(
        ID_SDO_LOG_ENABLE, "CANOPEN.SDOLOGEN", true, ATT_NV, 0, kCanOpenStack_FieldbusInteger,
        std::make_shared<CGetCmdDataReturnType<Log, bool>>(&m_sdo_log, [](Log* log) { return log->IsEnabled(); }),
        std::make_shared<CSetCmdDataReturnVoid<Log, bool>>(&m_sdo_log,
                                                           [](Log* log, bool value) { log->SetEnabled(value); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    auto* mode = CReadWriteCommand<Log::Mode>::MakeSingleInstance(
        ID_SDO_LOG_MODE, "CANOPEN.SDOLOGMODE", Log::Rollover, ATT_NV | ATT_INT8, 0, kCanOpenStack_FieldbusInteger,
        std::make_shared<CGetCmdDataReturnType<Log, Log::Mode>>(&m_sdo_log, [](Log* log) { return log->GetMode(); }),
        std::make_shared<CSetCmdDataReturnVoid<Log, Log::Mode>>(
            &m_sdo_log, [](Log* log, Log::Mode value) { log->SetMode(value); }),
        std::make_shared<CCommandLimitsMinMax<Log::Mode>>(Log::Rollover, Log::StopOnFill));
    mode->SetEnumDescriptions(&SDO_LOG_MODE_DESCRIPTION);
    list.RegisterCommand(mode);
    list.RegisterCommand(new CInfoCommand<Log>(ID_SDO_LOG_DUMP, "CANOPEN.SDOLOGDUMP", &m_sdo_log,
                                               [](Log* log, CCharBuf& output) { return log->Dump(output); }));

    CCommandList& handler = m_command_handler != nullptr ? *m_command_handler : list;
    for (const auto& profile : m_profiles) {
        profile->RegisterCommands(handler);
    }
    if (m_fsoe) {
        m_fsoe->RegisterCommands(list);
    }
}

void CCanOpenStack::CreateKeywordObjects(CCommandList& list, std::unique_ptr<Safety::CSafetySystem>& safety_system,
                                         CTessaformDrive* /*tessaform*/)
{
    for (const auto& profile : m_profiles) {
        profile->CreateObjects(*m_dictionary, list, &safety_system);
    }
}

EStatus CCanOpenStack::PrintEsi(CCharBuf& /*output*/)
{
    return CmdStatus::UnknownFault;
}
