#include "CCanOpenStack.h"

#include <algorithm>

#include "CANopenSdoKeywords.h"
#include "CanCore.h"
#include "AssertException.h"
#include "CFieldbusTable.h"
#include "CObjectDictionaryHelper.h"
#include "Tessaform/IModelHost.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CDriveProfile.h"
#include "CFpgaSafetyUart.h"
#include "CGenerateEsi.h"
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
#include "CControlFactoryParams.h"

namespace {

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
                                                       FieldbusDataType::Integer,
                                                       CanOpenStackFlagGetter(stack, member),
                                                       CanOpenStackFlagSetter(stack, member),
                                                       std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
}

// ---- keyword objects of the fieldbus table and the block-model mappings ----

constexpr std::int32_t kCanOpenStack_LineTypeFour = 637;
constexpr std::int32_t kCanOpenStack_LineTypeSeven = 660;
constexpr std::int32_t kCanOpenStack_LineDataType = 790;
// A scaled table entry on a device without a scaling for its axis.
constexpr std::int32_t kCanOpenStack_LineNoScale = 612;
constexpr std::uint16_t kCanOpenStack_MappedIndexBase = 0x4C00;
constexpr std::uint8_t kCanOpenStack_DirectionTx = 1;
constexpr std::uint8_t kCanOpenStack_DirectionRx = 2;
// The block-model mapping fault and the axis records it goes to.
constexpr std::uint32_t kCanOpenStack_MappingFaultBit = 1;
constexpr std::uint16_t kCanOpenStack_MappingFaultRecords = 4;

bool CanOpenStack_IsScaledType(std::uint8_t type)
{
    return type == FieldbusDataType::Position || type == FieldbusDataType::AxisPosition ||
           type == FieldbusDataType::Velocity || type == FieldbusDataType::Acceleration ||
           type == FieldbusDataType::Acceleration16kHz;
}

bool CanOpenStack_IsSignedScaledType(std::uint8_t type)
{
    return type == FieldbusDataType::Position || type == FieldbusDataType::AxisPosition ||
           type == FieldbusDataType::Velocity;
}

// The scale of the axis's primary position-mode scaling for a scaled type:
// "Position" for 3 and 5, "Velocity" for 6, "Acceleration" for 8 and
// "Acceleration 16Khz" for 9.
const CanOpen::CScale* CanOpenStack_PrimaryScale(CanOpen::CAxisScaling& scaling, std::uint8_t type)
{
    const CanOpen::CPositionModeScaling& primary = scaling.GetPrimaryScaling();
    switch (type) {
    case FieldbusDataType::Position:
    case FieldbusDataType::AxisPosition:
        return &primary.GetPositionScale();
    case FieldbusDataType::Velocity:
        return &primary.GetVelocityScale();
    case FieldbusDataType::Acceleration:
        return &primary.GetAccelerationScale();
    case FieldbusDataType::Acceleration16kHz:
        return &primary.GetAcceleration16kHzScale();
    default:
        return nullptr;
    }
}

void CanOpenStack_AddScaled(CanOpen::CObjectDictionary& dictionary, const std::string& name, std::uint16_t index,
                            std::uint8_t sub_index, std::uint8_t access, std::uint8_t mapping, CCommand& command,
                            const CanOpen::CScale& scale, std::uint16_t instance)
{
    using Helper = CObjectDictionaryHelper;
    if (CanOpenStack_IsSignedScaledType(command.GetFieldbusType())) {
        Helper::AddScaledCommandObject<std::int32_t>(
            dictionary, name, index, sub_index, access, mapping, command, scale, instance, CanOpen::CATEGORY_OPTIONAL,
            false, 0, std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-2147483647 - 1, 2147483647));
    } else {
        Helper::AddScaledCommandObject<std::uint32_t>(
            dictionary, name, index, sub_index, access, mapping, command, scale, instance, CanOpen::CATEGORY_OPTIONAL,
            false, 0, std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU));
    }
}

void CanOpenStack_AddScaledArray(CanOpen::CObjectDictionary& dictionary, const std::string& name,
                                 std::uint16_t index, std::uint8_t access, std::uint8_t mapping, CCommand& command,
                                 const CanOpen::CScale& scale, std::uint16_t instance)
{
    using Helper = CObjectDictionaryHelper;
    if (CanOpenStack_IsSignedScaledType(command.GetFieldbusType())) {
        Helper::AddScaledCommandArray<std::int32_t>(
            dictionary, name, index, access, mapping, command, scale, instance,
            std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-2147483647 - 1, 2147483647));
    } else {
        Helper::AddScaledCommandArray<std::uint32_t>(dictionary, name, index, access, mapping, command, scale,
                                                     instance,
                                                     std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU));
    }
}

// The object a keyword of an unscaled fieldbus type gets, by its data-type
// code.
enum class CanOpenStackObjectForm : std::uint8_t
{
    Integer8,
    Unsigned8,
    Integer16,
    Unsigned16,
    Integer32,
    Unsigned32,
    String,
    None,
    Unusable
};

bool CanOpenStack_IsNegative(std::uint64_t raw, bool as_double)
{
    if (as_double) {
        return CCommandValue(raw).ToDouble() < 0.0;
    }
    return static_cast<std::int64_t>(raw) < 0;
}

// `mapped`: the block-model form, where codes 7, 13 and 14 follow the
// keyword's signed attribute instead of its minimum.
CanOpenStackObjectForm CanOpenStack_FormOf(CCommand& command, bool mapped)
{
    using Form = CanOpenStackObjectForm;
    const std::uint8_t code = command.GetDataType();
    const bool signed_keyword = (command.GetFlags() & ATT_SIGNED) != 0;
    switch (code) {
    case 1: return Form::Integer8;
    case 2: return Form::Unsigned8;
    case 3: return Form::Integer16;
    case 4: return Form::Unsigned16;
    case 5: return Form::Integer32;
    case 6:
    case 8: return Form::Unsigned32;
    case 7:
        if (mapped) {
            return signed_keyword ? Form::Integer32 : Form::Unsigned32;
        }
        return CanOpenStack_IsNegative(command.GetMin(), false) ? Form::Integer32 : Form::Unsigned32;
    case 9: return Form::String;
    case 13:
    case 14:
        if (mapped) {
            return signed_keyword ? Form::Integer32 : Form::Unsigned32;
        }
        return CanOpenStack_IsNegative(command.GetMin(), true) ? Form::Integer32 : Form::Unsigned32;
    case 15: return Form::None;
    default: return code > 23 ? Form::None : Form::Unusable;
    }
}

void CanOpenStack_AddByForm(CanOpen::CObjectDictionary& dictionary, CanOpenStackObjectForm form,
                            const std::string& name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                            std::uint8_t mapping, CCommand& command, std::uint16_t instance, std::uint8_t milli_mode)
{
    using Helper = CObjectDictionaryHelper;
    using Form = CanOpenStackObjectForm;
    switch (form) {
    case Form::Integer8:
        Helper::AddCommandObject<std::int8_t>(dictionary, name, index, sub_index, access, mapping, command, instance,
                                              milli_mode, false, false);
        break;
    case Form::Unsigned8:
        Helper::AddCommandObject<std::uint8_t>(dictionary, name, index, sub_index, access, mapping, command, instance,
                                               milli_mode, false, false);
        break;
    case Form::Integer16:
        Helper::AddCommandObject<std::int16_t>(dictionary, name, index, sub_index, access, mapping, command,
                                               instance, milli_mode, false, false);
        break;
    case Form::Unsigned16:
        Helper::AddCommandObject<std::uint16_t>(dictionary, name, index, sub_index, access, mapping, command,
                                                instance, milli_mode, false, false);
        break;
    case Form::Integer32:
        Helper::AddCommandObject<std::int32_t>(dictionary, name, index, sub_index, access, mapping, command,
                                               instance, milli_mode, false, false);
        break;
    case Form::Unsigned32:
        Helper::AddCommandObject<std::uint32_t>(dictionary, name, index, sub_index, access, mapping, command,
                                                instance, milli_mode, false, false);
        break;
    case Form::String:
        Helper::AddStringCommandObject(dictionary, name, index, sub_index, access, command, command.GetMaxLength(),
                                       instance);
        break;
    case Form::None:
    case Form::Unusable: break;
    }
}

void CanOpenStack_ReportMapping(IModelHost& tessaform, const std::string& text, std::uint16_t slot)
{
    for (std::uint16_t record = 0; record < kCanOpenStack_MappingFaultRecords; ++record) {
        tessaform.ReportFault(kCanOpenStack_MappingFaultBit, record, text, slot);
    }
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

std::uint32_t CCanOpenStack::GetSafetyOptionWord() const { return m_hw.m_safety_option_word; }

std::uint8_t CCanOpenStack::GetSafetyCardType() const { return m_hw.m_safety_option_code; }

CCanOpenStack::CCanOpenStack(CHwInterface& hw, const char* /*name*/, CFieldbusAsciiBuffer* ascii_buffer,
                             std::uint32_t /*count*/, vrx::CSemaphore* high_priority_semaphore,
                             vrx::CSemaphore* response_semaphore, CDigitalIoManager* digital_io,
                             CFieldbusTable* table, const std::uint32_t& cycle_time,
                             std::uint32_t& cycle_time_counter, std::unique_ptr<Safety::CSafetySystem>* safety_system)
    : m_ascii_buffer(ascii_buffer),
      m_hw(hw),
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
    m_pdo_handler.SetFsoe(m_fsoe.get());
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
    if (CControlFactoryParams::IsDriveBoardType(kind)) {
        device = std::make_unique<CanOpen::CDriveProfile>(info, digital_io, cycle_time, cycle_time_counter);
    } else if (kind == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        device = std::make_unique<CanOpen::CPowerSupplyProfile>(info, digital_io);
    }
    if (device) {
        m_device_profile = device.get();
        m_profiles.push_back(std::move(device));
    }
    auto communication = std::make_unique<CanOpen::CCommunicationProfile>(*this, info, ascii_buffer);
    m_communication_profile = communication.get();
    m_profiles.push_back(std::move(communication));
    if (Safety::CSafetySystem::IsModulePresent(hw) && safety_option == SafetyOption::MODULE) {
        // The hardware description has no connection-type field and no byte
        // for the safety profile: the profile gets 0 and "not type 3".
        constexpr std::uint32_t connection_type = 0;
        m_profiles.push_back(std::make_unique<CanOpen::CSafetyProfile>(
            axis_count, 0, connection_type == kCanOpenStack_ConnectionType3));
    }
    m_profiles.push_back(std::make_unique<CanOpen::CModularDeviceProfile>(*this, info));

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
    m_pdo_handler.SetFsoe(nullptr);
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
        ID_STATE, "CANOPEN.STATE", 0, 0, FieldbusDataType::Integer,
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
            ID_NODE_ID, "CANBUS.NODEID", 1, ATT_NV | ATT_NET_0x4000, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnType<Stack, std::uint8_t>>(this, [](Stack* s) { return s->m_node_id; }),
            std::make_shared<CSetCmdDataReturnVoid<Stack, std::uint8_t>>(
                this, [](Stack* s, std::uint8_t value) { s->m_node_id = value; }),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(1, kCanOpenStack_NodeIdMax)));
    } else {
        list.RegisterCommand(
            CanOpenStackFlagKeyword(this, ID_ENABLE_EMERGENCY, "ECAT.ENEMCY", &Stack::m_enable_emergency, true));
    }

    list.RegisterCommand(CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_LOOPBACK, "CANOPEN.LOOPBACK", ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_loopback)));
    list.RegisterCommand(CReadWriteCommand<std::uint8_t>::MakeSingleInstance(
        ID_LOOPBACK_WRITE, "", m_loopback, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_loopback),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_loopback),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 255)));

    using Log = CanOpen::CSdoLog;
    list.RegisterCommand(CReadWriteCommand<bool>::MakeSingleInstance(
        ID_SDO_LOG_ENABLE, "CANOPEN.SDOLOGEN", true, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Log, bool>>(&m_sdo_log, [](Log* log) { return log->IsEnabled(); }),
        std::make_shared<CSetCmdDataReturnVoid<Log, bool>>(&m_sdo_log,
                                                           [](Log* log, bool value) { log->SetEnabled(value); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    auto* mode = CReadWriteCommand<Log::Mode>::MakeSingleInstance(
        ID_SDO_LOG_MODE, "CANOPEN.SDOLOGMODE", Log::Rollover, ATT_NV | ATT_INT8, 0, FieldbusDataType::Integer,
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
                                         IModelHost* tessaform)
{
    for (const auto& profile : m_profiles) {
        profile->CreateObjects(*m_dictionary, list, &safety_system);
    }
    // A description that declares the safety module while the module is
    // missing still gets the safety frames' descriptions: they belong to
    // the safety modules, not to the device, with or without the card.
    const bool has_safety_profile =
        std::any_of(m_profiles.begin(), m_profiles.end(), [](const std::unique_ptr<CanOpen::CProfile>& profile) {
            return dynamic_cast<const CanOpen::CSafetyProfile*>(profile.get()) != nullptr;
        });
    if (!has_safety_profile) {
        CanOpen::CSafetyProfile::AssignSafetyFramesToModules(*m_dictionary);
    }
    CreateTableObjects(list);
    if (tessaform != nullptr) {
        CreateMappedObjects(list, *tessaform);
    }
}

const CanOpen::CScale* CCanOpenStack::FindKeywordScale(const CCommand& command, std::uint8_t fieldbus_type)
{
    if (m_device_profile == nullptr) {
        return nullptr;
    }
    const std::uint16_t axis =
        fieldbus_type == FieldbusDataType::AxisPosition ? command.GetScaledInstance() : command.GetInstance();
    if (axis == 0) {
        return nullptr;
    }
    CanOpen::CAxisScaling* scaling = m_device_profile->GetAxisScaling(CId(axis));
    if (scaling == nullptr) {
        return nullptr;
    }
    return CanOpenStack_PrimaryScale(*scaling, fieldbus_type);
}

void CCanOpenStack::CreateTableObjects(CCommandList& list)
{
    if (m_fieldbus_table == nullptr) {
        return;
    }
    using Helper = CObjectDictionaryHelper;
    CanOpen::CObjectDictionary& dictionary = *m_dictionary;
    const std::uint8_t axis_count = m_hw.GetSystemInfo().GetAxisCount();
    for (const FieldbusParameter& entry : m_fieldbus_table->Entries()) {
        const std::uint16_t table_index = entry.ObjectIndex();
        if (table_index == 0) {
            continue;
        }
        const std::uint16_t instances = entry.per_axis != 0 ? CId(axis_count).Get() : 1;
        const std::uint8_t sub_index = entry.ObjectSubIndex();
        for (std::uint16_t instance = 1; instance <= instances; ++instance) {
            const std::vector<CCommand*>& places = list.InstancesOf(entry.keyword_id);
            VRX_ASSERT_AT(instance <= places.size() && places[instance - 1U] != nullptr, CCommand::ASSERT_PATH,
                          CCommand::INSTANCE_ASSERT_LINE);
            CCommand& command = *places[instance - 1U];
            const std::uint16_t index =
                entry.per_axis != 0 ? Helper::AxisObjectIndex(table_index, instance) : table_index;
            const std::string name = command.GetNameString();
            const std::uint64_t flags = command.GetFlags();
            if ((flags & ATT_ACTION) != 0) {
                if ((flags & ATT_ARRAY) != 0) {
                    Helper::AddActionArrayObject(dictionary, name, index, command, instance);
                } else {
                    Helper::AddActionObject(dictionary, name, index, sub_index, command, instance, false);
                }
                continue;
            }
            const std::uint8_t access =
                (flags & ATT_READONLY) != 0 ? CanOpen::ACCESS_READ_ONLY : CanOpen::ACCESS_READ_WRITE;
            const std::uint8_t type = command.GetFieldbusType();
            if (CanOpenStack_IsScaledType(type)) {
                // A scaled keyword needs the scale of its axis; a board
                // whose device profile has none cannot carry such an entry.
                const CanOpen::CScale* scale = FindKeywordScale(command, type);
                VRX_ASSERT_AT(scale != nullptr, SOURCE_PATH, kCanOpenStack_LineNoScale);
                CanOpenStack_AddScaled(dictionary, name, index, sub_index, access, CanOpen::PDO_MAPPING_NONE,
                                       command, *scale, instance);
                continue;
            }
            VRX_ASSERT_AT(type != FieldbusDataType::FeedbackPosition, SOURCE_PATH, kCanOpenStack_LineTypeFour);
            VRX_ASSERT_AT(type != FieldbusDataType::TaskVelocity, SOURCE_PATH, kCanOpenStack_LineTypeSeven);
            const CanOpenStackObjectForm form = CanOpenStack_FormOf(command, false);
            VRX_ASSERT_AT(form != CanOpenStackObjectForm::Unusable, SOURCE_PATH, kCanOpenStack_LineDataType);
            CanOpenStack_AddByForm(dictionary, form, name, index, sub_index, access, CanOpen::PDO_MAPPING_NONE,
                                   command, 1, entry.MilliUnitMode());
        }
    }
}

void CCanOpenStack::CreateMappedObjects(CCommandList& list, IModelHost& tessaform)
{
    for (const auto& [offset, element] : tessaform.GetFieldbusEntries()) {
        const auto index = static_cast<std::uint16_t>(kCanOpenStack_MappedIndexBase + offset);
        const std::string where = "Command " + element.keyword + " mapped to offset " + std::to_string(offset);
        const auto slot = static_cast<std::uint16_t>(element.slot);
        const CExpected<CCommand*> found = list.FindCommand(element.keyword);
        if (!found.HasValue() || found.Value() == nullptr) {
            CanOpenStack_ReportMapping(tessaform, where + " does not exist.", slot);
            continue;
        }
        CCommand& command = *found.Value();
        const std::uint64_t flags = command.GetFlags();
        std::uint8_t mapping = CanOpen::PDO_MAPPING_NONE;
        if (element.access == kCanOpenStack_DirectionTx) {
            if ((flags & ATT_WRITEONLY) != 0) {
                CanOpenStack_ReportMapping(
                    tessaform, where + " is write only but is configured to be mappable as TxPdo.", slot);
            } else {
                mapping = CanOpen::PDO_MAPPING_TX;
            }
        } else if (element.access == kCanOpenStack_DirectionRx) {
            if ((flags & ATT_READONLY) != 0) {
                CanOpenStack_ReportMapping(
                    tessaform, where + " is read only but is configured to be mappable as RxPdo.", slot);
            } else {
                mapping = CanOpen::PDO_MAPPING_RX;
            }
        }
        const std::uint8_t milli_mode = (flags & (ATT_FLOAT | ATT_DOUBLE_IEEE)) != 0 ? 2 : 0;
        if (AddMappedKeywordObject(index, command, mapping, milli_mode) != STATUS_SUCCESS) {
            CanOpenStack_ReportMapping(tessaform, where + " cannot be mapped.", slot);
        }
    }
}

EStatus CCanOpenStack::AddMappedKeywordObject(std::uint16_t index, CCommand& command, std::uint8_t pdo_mapping,
                                              std::uint8_t milli_mode)
{
    using Helper = CObjectDictionaryHelper;
    CanOpen::CObjectDictionary& dictionary = *m_dictionary;
    const std::string name = command.GetNameString();
    const std::uint16_t instance = command.GetInstance();
    const std::uint64_t flags = command.GetFlags();
    if ((flags & ATT_ACTION) != 0) {
        if ((flags & ATT_ARRAY) != 0) {
            Helper::AddActionArrayObject(dictionary, name, index, command, instance);
        } else {
            Helper::AddActionObject(dictionary, name, index, 0, command, instance, false);
        }
        return STATUS_SUCCESS;
    }
    const std::uint8_t access = (flags & ATT_READONLY) != 0 ? CanOpen::ACCESS_READ_ONLY : CanOpen::ACCESS_READ_WRITE;
    const std::uint8_t type = command.GetFieldbusType();
    if (CanOpenStack_IsScaledType(type)) {
        // Without a scale for the keyword's axis there is no object form.
        const CanOpen::CScale* scale = FindKeywordScale(command, type);
        if (scale == nullptr) {
            return CmdStatus::ParameterNotMappable;
        }
        if ((flags & ATT_ARRAY) != 0) {
            CanOpenStack_AddScaledArray(dictionary, name, index, access, pdo_mapping, command, *scale, instance);
        } else {
            CanOpenStack_AddScaled(dictionary, name, index, 0, access, pdo_mapping, command, *scale, instance);
        }
        return STATUS_SUCCESS;
    }
    if (type == FieldbusDataType::FeedbackPosition || type == FieldbusDataType::TaskVelocity) {
        return CmdStatus::ParameterNotMappable;
    }
    const CanOpenStackObjectForm form = CanOpenStack_FormOf(command, true);
    if (form == CanOpenStackObjectForm::Unusable) {
        return CmdStatus::ParameterNotMappable;
    }
    CanOpenStack_AddByForm(dictionary, form, name, index, 0, access, pdo_mapping, command, instance, milli_mode);
    return STATUS_SUCCESS;
}

EStatus CCanOpenStack::PrintEsi(CCharBuf& output)
{
    CSystemInfo& info = m_hw.GetSystemInfo();
    CGenerateEsi generator(output, info.GetAxisCount(), HasSafetyCard(), HasFs3Card(), info, m_safety_system,
                           m_communication_profile->GetRxProcessDataSize(),
                           m_communication_profile->GetTxProcessDataSize());
    return generator.Generate();
}

std::uint32_t CCanOpenStack::InitializeCore() { return CanCoreInit(); }
