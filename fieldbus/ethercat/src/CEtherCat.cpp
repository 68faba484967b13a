#include "CEtherCat.h"

#include <limits>
#include <vector>

#include "CCapture.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CEthercatStateMachine.h"
#include "CFpgaFieldbusFake.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CLoad.h"
#include "CObjectDictionaryHelper.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSystemInfo.h"
#include "DeviceIdentity.h"
#include "FlashDataStorage.h"
#include "SteadyClock.h"

namespace EtherCat {

namespace {

constexpr const char* ETHER_CAT_UNITS_NS = " [ns]";
constexpr std::uint8_t NODE_OPERATIONAL = 5;
// The manufacturer bytes of an emergency.
constexpr std::size_t EMERGENCY_DATA_BYTES = 5;
constexpr std::uint8_t ETHERCAT_TRANSPORT = 1;
constexpr std::uint64_t ATT_ALIAS = 0x4000;
constexpr std::uint8_t PRINT_ESI_TIMEOUT_S = 10;
// Stack cycle ticks (250 us) per fieldbus tick (62.5 us).
constexpr std::uint32_t TICKS_PER_STACK_TICK = 4;
// Refused while the bus runs in SAFEOP or OP ("Cannot change in SAFEOP or OP.").
constexpr EStatus STATUS_CANNOT_CHANGE_IN_SAFEOP_OR_OP = CmdStatus::SafeOpOrOp;
constexpr std::uint8_t FILE_REVISION_MAJOR = 2;
constexpr std::uint8_t FILE_REVISION_MINOR = 12;

using E = CEtherCat;

template <typename T>
std::shared_ptr<CGetCommandData> EtherCatGetter(E* owner, std::function<T(E*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<E, T>>(owner, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCommandData> EtherCatSetter(E* owner, std::function<EStatus(E*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<E, T>>(owner, std::move(function));
}

template <typename T>
CCommand* DirectRead(std::uint16_t id, const char* name, const T* variable)
{
    auto* command = CReadOnlyCommand<T>::MakeSingleInstance(id, name, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                            std::make_shared<CGetCmdDataDirect<T>>(variable));
    command->SetUnits(ETHER_CAT_UNITS_NS);
    return command;
}

bool EtherCatInSafeOpOrOp(std::uint8_t state)
{
    return state == CEthercatStateMachine::SAFEOP || state == CEthercatStateMachine::OP;
}
}  // namespace

const EnumDescription CEtherCat::STATE_DESCRIPTION{
    "EtherCat State Description", {{1, "Init"}, {2, "Pre-Op"}, {3, "Boot"}, {4, "Safe-Op"}, {8, "Op"}}};

const EnumDescription CEtherCat::PLL_STATE_DESCRIPTION{"PLL State Description",
                                                       {{0, "Idle"},
                                                        {1, "Acquiring lock"},
                                                        {2, "Searching for reference period"},
                                                        {3, "Searching for phase lock"},
                                                        {4, "Searching for frequency lock"},
                                                        {5, "Fine adjust"},
                                                        {6, "Locked"},
                                                        {7, "Fault"}}};

const EnumDescription CEtherCat::PLL_MONITOR_INDEX_DESCRIPTION{
    "PLL Monitor Index Description",
    {{0, "Off"},           {1, "Version"},       {2, "Ratio"},        {3, "Phase_Err"},
     {4, "Filter"},        {5, "Accum"},         {6, "Phase_High"},   {7, "Clr"},
     {8, "Warn_Lim"},      {9, "Warn_Lim_Set"},  {10, "Warn_Thrs"},   {11, "Warn_Thrs_Set"},
     {12, "Fault_Lim"},    {13, "Fault_Lim_Set"}, {14, "Fault_Thrs"}, {15, "Fault_Thrs_Set"}}};

CEtherCat::CEtherCat(CHwInterface& hw, CFieldbusAsciiBuffer& ascii_buffer, CImageLoader& image_loader,
                     CDigitalIoManager* digital_io, std::unique_ptr<Safety::CSafetySystem>& safety_system)
    : CFieldbus(hw, FieldbusTypes::ETHERCAT, CLASS_TEXT),
      m_registers(hw.GetFieldbus()),
      m_response_signal("CEtherCAT.m_response_signal", 1),
      m_stack(hw, CLASS_TEXT, &ascii_buffer, FieldbusTypes::ETHERCAT, &GetHighPrioritySemaphore(), &m_response_signal,
              digital_io, &GetTable(), GetCycleTimeReference(), GetCycleTimeCounterReference(),
              &safety_system),
      m_controller(m_stack, *this, hw, m_registers, m_response_signal, Words()[EVENTS], &image_loader)
{
    m_controller.SetUsePllSource(&m_use_pll);
    m_stack.m_sync_missing_limit = 7;
    m_stack.m_al_state = CEthercatStateMachine::INIT;
    RegisterTimingStatistics(m_controller_4kHz_timer, "m_controller_4kHz_timer");
}

void CEtherCat::CreateObjects(CCommandList& list, std::unique_ptr<Safety::CSafetySystem>& safety_system,
                              IModelHost* tessaform)
{
    m_stack.CreateKeywordObjects(list, safety_system, tessaform);
    m_controller.CreateObjects(m_stack.GetObjectDictionary(), list);
    CreateRecordObject(list);
    m_controller.GetEeprom().Build(GetHwInterface().GetSystemInfo(), m_stack.GetObjectDictionary());
    FlashDataStorage* storage = GetHwInterface().GetDataStorage();
    WriteStationAlias(storage != nullptr ? storage->GetWord() : 0);
}

void CEtherCat::CreateRecordObject(CCommandList& list)
{
    struct SEntry
    {
        std::uint16_t id;
        bool flag;
        bool writable;
    };
    static constexpr SEntry ENTRIES[] = {{ID_SYNC0_TIME, false, false},       {ID_RX_DONE_TIME, false, false},
                                         {ID_TX_DONE_TIME, false, false},     {ID_POS_LOOP_TIME, false, false},
                                         {CEtherCatController::ID_PLL_OFFSET_NO_DC, false, true},
                                         {NvParameters::CLoad::ID_USE_PLL, true, true},
                                         {ID_ENABLE_RX_WARNING, true, true},
                                         {CCanOpenStack::ID_ENABLE_EMERGENCY, true, true}};
    CanOpen::CObjectDictionary& dictionary = m_stack.GetObjectDictionary();
    CObjectDictionaryHelper::AddNumElementsObject(dictionary, "ECAT.*", INDEX_ECAT_RECORD, CanOpen::OBJECT_CODE_RECORD,
                                                  1);
    std::uint8_t sub_index = 1;
    for (const SEntry& entry : ENTRIES) {
        CCommand* keyword = list.GetCommandInstance(entry.id, 1);
        VRX_ASSERT_AT(keyword != nullptr, SOURCE_PATH, __LINE__);
        const std::uint8_t access = entry.writable ? CanOpen::ACCESS_READ_WRITE : CanOpen::ACCESS_READ_ONLY;
        const std::uint8_t mapping = entry.writable ? CanOpen::PDO_MAPPING_NONE : CanOpen::PDO_MAPPING_TX;
        // Writable objects take their keyword's limits.
        if (entry.flag) {
            CObjectDictionaryHelper::AddCommandObject<bool>(dictionary, keyword->GetNameString(), INDEX_ECAT_RECORD,
                                                            sub_index, access, mapping, *keyword, 1, 0, false,
                                                            entry.writable);
        } else {
            CObjectDictionaryHelper::AddCommandObject<std::uint32_t>(dictionary, keyword->GetNameString(),
                                                                     INDEX_ECAT_RECORD, sub_index, access, mapping,
                                                                     *keyword, 1, 0, false, entry.writable);
        }
        ++sub_index;
    }
}

void CEtherCat::SetTcpIp(CTcpIp* tcp_ip)
{
    CFieldbus::SetTcpIp(tcp_ip);
    m_controller.GetEoeMailbox().SetTcpIp(tcp_ip);
}

void CEtherCat::SetCommandList(CCommandList& list)
{
    CFieldbus::SetCommandList(list);
    m_controller.SetCommandList(list);
    m_stack.SetCommandHandler(list);
}

void CEtherCat::SetService(CService& service)
{
    CFieldbus::SetService(service);
    m_controller.GetFoeMailbox().GetRequestHandler().GetParameterHandler().SetService(&service);
}

void CEtherCat::BindProcessData(CCapture& capture)
{
    CanOpen::CProfile* profile = m_stack.GetDeviceProfile();
    if (profile == nullptr) {
        return;
    }
    std::vector<CCaptureChannel*> channels;
    for (std::uint8_t number = 1; number <= capture.GetCount(); ++number) {
        channels.push_back(capture.GetChannel(number));
    }
    profile->SetCaptureChannels(channels);
}

void CEtherCat::SetSafetyFrameOwner(Safety::CSafetySystem& safety_system)
{
    m_stack.GetFsoe().SetFrameOwner(&safety_system);
}

void CEtherCat::SdoBackground()
{
    m_stack.SdoBackgroundStep();
}

void CEtherCat::SetDriveReference(CRunTime& run_time)
{
    m_stack.SetRunTime(run_time);
}

bool CEtherCat::QueryAxisFlag(CId axis)
{
    CanOpen::CProfile* profile = m_stack.GetDeviceProfile();
    return profile != nullptr && profile->GetAxisModeClass(axis) != 0;
}

bool CEtherCat::IsOperational(std::uint32_t /*argument*/)
{
    return GetNodeState() == NODE_OPERATIONAL;
}

void CEtherCat::DetectCycleStart(bool new_period)
{
    // The PLL state the controller's background step last read from the
    // sync timer, the one the state machine checks too.
    CFpgaSynchTimer& timer = GetHwInterface().GetSynchTimer();
    if (timer.GetPllState() == CFpgaSynchTimer::PLL_LOCKED) {
        bool start = false;
        if (timer.IsTracking()) {
            start = timer.AdvanceTracking();
        } else if (new_period) {
            start = timer.BeginTracking();
        }
        m_cycle_start = start ? 1 : 0;
        if (start) {
            ClearCycleTimeCounter();
        }
    } else {
        if (new_period && timer.IsLoaded()) {
            switch (timer.GetMode()) {
            case 1: timer.Start(2, 1); break;
            case 2: timer.Start(3, 0); break;
            case 4:
            case 5: timer.Start(4, 1); break;
            default: break;
            }
            timer.ClearLoaded();
            timer.StopTracking();
        }
        m_cycle_start = 0;
    }
    if (CanOpen::CProfile* profile = m_stack.GetDeviceProfile(); profile != nullptr) {
        profile->InterpolateCommands();
    }
}

void CEtherCat::ProcessDataTick(bool position_loop)
{
    CEtherCatPdo& pdo = m_controller.GetPdo();
    if (m_cycle_start != 0 && m_controller.m_input_shift_applied == 0) {
        m_controller.m_input_shift_applied = 1;
        const std::int32_t shift = m_controller.GetConfiguredInputShift();
        if (shift == -1) {
            pdo.m_automatic_shift = 1;
        } else {
            pdo.m_tx_cycle_index = static_cast<std::uint16_t>(shift);
        }
    }
    const std::uint32_t next_sync0 = m_registers.Read32(REG_NEXT_SYNC0);
    m_new_sync0 = 0;
    if (next_sync0 != pdo.m_next_sync0_time) {
        pdo.m_sync0_time = pdo.m_next_sync0_time;
        pdo.m_next_sync0_time = next_sync0;
        m_new_sync0 = 1;
    }
    if (m_cycle_start != 0) {
        pdo.m_input_latched = 0;
    }
    if (EtherCatInSafeOpOrOp(m_stack.m_al_state)) {
        ++pdo.m_cycle_index;
        if (m_new_sync0 != 0 || pdo.m_cycle_index == GetCycleTime()) {
            pdo.m_cycle_index = 0;
        }
        if (pdo.m_cycle_index == pdo.m_tx_cycle_index) {
            pdo.BuildInputImage();
        }
    }
    if (position_loop) {
        m_position_loop_time = m_latched_dc_time;
    }
}

void CEtherCat::Supervise4kHz()
{
    const std::uint32_t start = GetSteadyClockNs32();
    if (m_stack.m_process_data_active != 0) {
        const std::uint32_t cycle = (GetCycleTime() & 0xFFU) / 4U;
        if (m_stack.m_ticks_since_rx > cycle && m_stack.m_rx_received == 0 &&
            m_stack.m_rx_sequence == m_previous_rx_sequence) {
            if (m_stack.m_sm_event_missed < COUNTER_LIMIT) {
                ++m_stack.m_sm_event_missed;
            }
            m_stack.m_internal_missed_event_counter = static_cast<std::uint16_t>(std::min<std::uint32_t>(m_stack.m_internal_missed_event_counter + 3U, COUNTER_LIMIT));
            const std::uint16_t threshold = m_stack.GetCommunicationProfile().GetMaxSyncError();
            if (threshold != 0 && m_stack.m_internal_missed_event_counter >= threshold) {
                m_stack.m_sync_error_2 = 1;
            }
            m_stack.m_ticks_since_rx = 2;
        } else if (m_stack.m_rx_received != 0) {
            if (m_stack.m_internal_missed_event_counter > 0) {
                --m_stack.m_internal_missed_event_counter;
            }
            m_stack.m_rx_received = 0;
            ++m_stack.m_ticks_since_rx;
        } else {
            ++m_stack.m_ticks_since_rx;
        }
        m_previous_rx_sequence = m_stack.m_rx_sequence;
        CanOpen::CProfile* profile = m_stack.GetDeviceProfile();
        if (profile != nullptr && profile->IsAnyAxisOperationEnabled()) {
            if (m_stack.m_sync_missing > cycle * m_stack.m_sync_missing_limit) {
                m_stack.m_event_word |= EVENT_SYNC_LOST;
                m_stack.m_sync_missing = 0;
            } else if (m_stack.m_sync_missing < COUNTER_LIMIT) {
                ++m_stack.m_sync_missing;
            }
        }
    }
    CanCoreProcess();
    m_controller_4kHz_timer.Update(start, GetSteadyClockNs32());
}

void CEtherCat::SendPendingEmergency()
{
    CanOpen::CProfile* device = m_stack.GetDeviceProfile();
    if (device == nullptr) {
        return;
    }
    CanOpen::CProfile& profile = *device;
    bool pending = false;
    if (m_stack.m_emergency_list == nullptr) {
        m_stack.m_emergency_list = profile.GetPendingEmergencies(pending);
        m_stack.m_emergency_next = 0;
        if (m_stack.m_emergency_list == nullptr && m_stack.m_emergency_sent != 0 && !pending) {
            const std::uint8_t cleared = 0;
            const std::uint8_t no_data[EMERGENCY_DATA_BYTES] = {};
            SetErrorRegister(&cleared);
            CanCoreEmergency(0, no_data);
            profile.SetEmergencyErrorCode(0);
            m_stack.m_emergency_sent = 0;
        }
        if (m_stack.m_emergency_list == nullptr) {
            return;
        }
    }
    const CanOpen::SEmergencyEntry& entry = m_stack.m_emergency_list[m_stack.m_emergency_next];
    if (entry.code != 0) {
        if (entry.error_register != 0) {
            SetErrorRegister(&entry.error_register);
        }
        const std::uint8_t data[EMERGENCY_DATA_BYTES] = {entry.data};
        CanCoreEmergency(entry.code, data);
        profile.SetEmergencyErrorCode(entry.code);
        m_stack.m_emergency_sent = 1;
        ++m_stack.m_emergency_next;
    }
    if (entry.code == 0 || m_stack.m_emergency_next >= CanOpen::CProfile::MAX_EMERGENCIES) {
        m_stack.m_emergency_list = nullptr;
        m_stack.m_emergency_next = 0;
    }
}

void CEtherCat::BackgroundPass()
{
    if (m_stack.m_al_state != CEthercatStateMachine::INIT && m_stack.m_al_state != CEthercatStateMachine::BOOT) {
        SendPendingEmergency();
    }
    for (const auto& profile : m_stack.GetProfiles()) {
        profile->CyclicUpdate();
    }
    m_controller.Background();
}

std::uint8_t CEtherCat::QueryDistributedClock()
{
    m_controller.Tick();
    m_dc_available = (m_registers.Read16(REG_DL_STATUS) & 0x4U) != 0 ? 1 : 0;
    return m_dc_available;
}

void CEtherCat::InitializeAfterThreadsStart()
{
    m_controller.Initialize();
}

std::uint32_t CEtherCat::ReadAndClearEvents()
{
    const std::uint32_t events = CFieldbus::ReadAndClearEvents() | m_stack.m_event_word;
    m_stack.m_event_word = 0;
    return events;
}

void CEtherCat::RestartSynchronisation(CId axis)
{
    CFpgaSynchTimer& timer = GetHwInterface().GetSynchTimer();
    const bool fault = timer.FaultCondition();
    const bool warning = timer.WarningCondition();
    if (fault || warning || m_controller.GetPdo().m_fbus_cycles_for_pll_to_lock <= 0) {
        const bool running = m_stack.m_comm_type == ETHERCAT_TRANSPORT
                                 ? EtherCatInSafeOpOrOp(m_stack.m_al_state)
                                 : GetNodeState() == NODE_OPERATIONAL;
        if (running) {
            m_controller.StartPll();
        } else {
            m_controller.StopPll();
        }
    }
    Words()[EVENTS] &= ~EVENT_RESTART_SYNC;
    const std::uint16_t number = axis.Get();
    if (number >= 1 && number <= CConvert::AXIS_COUNT) {
        Words()[EVENTS + number] = 0;
    }
}

void CEtherCat::MarkAxes(std::uint32_t value)
{
    if (m_stack.m_emcy_resend == 0) {
        return;
    }
    // The axes mark themselves by their id.
    if (value == 0 || value > 0xFFFFU) {
        return;
    }
    for (const auto& profile : m_stack.GetProfiles()) {
        profile->ResetAxisFaultReporting(CId(static_cast<std::uint16_t>(value)));
    }
}

void CEtherCat::LatchDcTime()
{
    m_latched_dc_time = m_registers.Read32(REG_SYSTEM_TIME);
}

std::uint64_t CEtherCat::CyclePeriodNs(std::uint32_t ticks)
{
    return m_dc_available == 0 ? ticks * TICK_NS : m_registers.Read32(REG_SYNC0_CYCLE);
}

void CEtherCat::OnCommandStateChange(CId axis, std::uint32_t state)
{
    if (CanOpen::CProfile* profile = m_stack.GetDeviceProfile(); profile != nullptr) {
        profile->OnCommandStateChanged(axis, state);
    }
}

EStatus CEtherCat::SetCycleTime(std::uint16_t requester, std::uint32_t ticks)
{
    const bool running = m_stack.m_comm_type == ETHERCAT_TRANSPORT
                             ? EtherCatInSafeOpOrOp(m_stack.m_al_state)
                             : GetNodeState() == NODE_OPERATIONAL;
    if (running) {
        return STATUS_CANNOT_CHANGE_IN_SAFEOP_OR_OP;
    }
    m_stack.m_cycle_time_ticks_4kHz = static_cast<std::uint16_t>(ticks / TICKS_PER_STACK_TICK);
    m_stack.m_cycle_time_counter_4kHz = m_stack.m_cycle_time_ticks_4kHz;
    if (CanOpen::CProfile* profile = m_stack.GetDeviceProfile(); profile != nullptr) {
        profile->SetCycleTime(requester, ticks);
    }
    return STATUS_SUCCESS;
}

void CEtherCat::WriteStationAlias(std::uint16_t alias)
{
    CEtherCatEeprom& eeprom = m_controller.GetEeprom();
    eeprom.WriteWord(CEtherCatEeprom::WORD_STATION_ALIAS, alias);
    eeprom.UpdateChecksum();
    if (FlashDataStorage* storage = GetHwInterface().GetDataStorage(); storage != nullptr) {
        storage->SetWord(alias);
    }
}

std::uint16_t CEtherCat::GetStationAlias() const
{
    return m_controller.GetEeprom().ReadWord(CEtherCatEeprom::WORD_STATION_ALIAS);
}

EStatus CEtherCat::PrintEtherCatInfo(CCharBuf& output)
{
    const CCharBuf::CNumberFormatGuard decimal(output, CCharBuf::kModeDecimal);
    const char* state = "Unknown";
    if (const auto found = STATE_DESCRIPTION.values.find(m_stack.m_al_state);
        found != STATE_DESCRIPTION.values.end()) {
        state = found->second.c_str();
    }
    const std::string model = GetHwInterface().GetSystemInfo().GetModelNumber();
    output << "Alias: " << GetStationAlias() << "\r\n";
    output.Printf("Sample period [ms]: %f\r\n", static_cast<double>(m_stack.m_cycle_time_ticks_4kHz) * 0.25);
    output << "State: " << state << "\r\n";
    output << "Missed SYNCs: " << m_stack.m_sync_missing << "\r\n";
    output << "Missed Rx-PDOs: " << m_stack.m_sm_event_missed << "\r\n";
    output << "Shift time too short count: " << m_stack.m_shift_too_short << "\r\n";
    output << "TX count: " << m_stack.m_transmit_count << "\r\n";
    output << "EMCY count: " << m_stack.m_emergency_count << "\r\n";
    output << "SDO count: " << m_stack.m_sdo_count << "\r\n";
    output << "Tx-PDO count: " << m_stack.m_tx_pdo_count << "\r\n";
    output << "SDO aborts: " << m_stack.m_sdo_abort_count << "\r\n";
    output << "Process Data watchdog [ms]: "
           << static_cast<std::uint16_t>(m_controller.GetPdo().m_watchdog_ms & 0xFFFFU) << "\r\n";
    output.Printf("Product code: 0x%x \r\n",
                  static_cast<unsigned>(CObjectDictionaryHelper::GetProductCode(model.c_str(), model.size())));
    output.Printf("Revision number: 0x%x\r\n", static_cast<unsigned>(DeviceIdentity::REVISION_NUMBER));
    output.Printf("File Rev: %02d_%02d\r\n", FILE_REVISION_MAJOR, FILE_REVISION_MINOR);
    return STATUS_SUCCESS;
}

void CEtherCat::RegisterFieldbusCommands(CCommandList& list)
{
    m_stack.RegisterCommands(list);
    m_controller.RegisterCommands(list);
    CFpgaSynchTimer* timer = &GetHwInterface().GetSynchTimer();
    CEtherCatPdo& pdo = m_controller.GetPdo();

    FlashDataStorage* storage = GetHwInterface().GetDataStorage();
    const std::uint16_t stored_alias = storage != nullptr ? storage->GetWord() : 0;
    list.RegisterCommand(CReadWriteCommand<std::uint16_t>::MakeSingleInstance(
        ID_ALIAS, "ECAT.ALIAS", stored_alias, ATT_ALIAS, 0, FieldbusDataType::Integer,
        EtherCatGetter<std::uint16_t>(this, [](E* e) { return e->GetStationAlias(); }),
        EtherCatSetter<std::uint16_t>(this,
                              [](E* e, std::uint16_t value) {
                                  e->WriteStationAlias(value);
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 0xFFFF)));

    auto* state = CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_STATE, "ECAT.STATE", ATT_RECORDABLE | ATT_ENUM, 0, FieldbusDataType::Integer,
        EtherCatGetter<std::uint8_t>(this, [](E* e) { return e->m_stack.m_al_state; }));
    state->SetEnumDescriptions(&STATE_DESCRIPTION);
    list.RegisterCommand(state);

    auto* esi = new CInfoCommand<CEtherCat>(CCommandList::AUTOMATIC_ID, "ECAT.PRINTESI", this,
                                            [](E* e, CCharBuf& output) { return e->m_stack.PrintEsi(output); });
    esi->SetExtendedTimeout(PRINT_ESI_TIMEOUT_S);
    list.RegisterCommand(esi);

    auto* use_pll = CReadWriteCommand<bool>::MakeSingleInstance(
        NvParameters::CLoad::ID_USE_PLL, "ECAT.USEPLL", true, ATT_NV, 0, FieldbusDataType::Integer,
        EtherCatGetter<bool>(this, [](E* e) { return e->m_use_pll != 0; }),
        EtherCatSetter<bool>(this,
                     [](E* e, bool value) {
                         e->m_use_pll = value ? 1 : 0;
                         return STATUS_SUCCESS;
                     }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
    use_pll->SetInUseCallback(
        [this] { return m_controller.GetPllMode() != CEtherCatController::PllWithDc; });
    list.RegisterCommand(use_pll);

    auto* pll_state = CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_PLL_STATE, "ECAT.PLLSTATE", ATT_RECORDABLE | ATT_ENUM, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CFpgaSynchTimer, std::uint8_t>>(
            timer, [](CFpgaSynchTimer* t) { return t->GetPllState(); }));
    pll_state->SetEnumDescriptions(&PLL_STATE_DESCRIPTION);
    list.RegisterCommand(pll_state);

    auto* monitor_index = CReadWriteCommand<std::uint8_t>::MakeSingleInstance(
        ID_PLL_MONITOR_INDEX, "ECAT.PLLMONITORINDEX", 3, ATT_RECORDABLE | ATT_ENUM | ATT_NOLIST, 0,
        FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CFpgaSynchTimer, std::uint8_t>>(
            timer, [](CFpgaSynchTimer* t) { return static_cast<std::uint8_t>(t->GetMonitorIndex() & 0xFFU); }),
        std::make_shared<CSetCmdDataReturnVoid<CFpgaSynchTimer, std::uint8_t>>(
            timer, [](CFpgaSynchTimer* t, std::uint8_t value) { t->SetMonitorIndex(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 15));
    monitor_index->SetEnumDescriptions(&PLL_MONITOR_INDEX_DESCRIPTION);
    list.RegisterCommand(monitor_index);

    list.RegisterCommand(CReadWriteCommand<std::int32_t>::MakeSingleInstance(
        ID_PLL_MONITOR_VALUE, "ECAT.PLLMONITORVALUE", 0, ATT_RECORDABLE | ATT_NOLIST, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CFpgaSynchTimer, std::int32_t>>(
            timer, [](CFpgaSynchTimer* t) { return static_cast<std::int32_t>(t->GetMonitorValue()); }),
        std::make_shared<CSetCmdDataReturnVoid<CFpgaSynchTimer, std::int32_t>>(
            timer, [](CFpgaSynchTimer* t, std::int32_t value) { t->SetMonitorValue(static_cast<std::uint16_t>(value)); }),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, std::numeric_limits<std::int32_t>::max())));

    list.RegisterCommand(new CInfoCommand<CEtherCat>(
        ID_INFO, "ECAT.INFO", this, [](E* e, CCharBuf& output) { return e->PrintEtherCatInfo(output); }));

    list.RegisterCommand(DirectRead<std::uint32_t>(ID_POS_LOOP_TIME, "ECAT.POSLOOPTIME", &m_position_loop_time));
    list.RegisterCommand(DirectRead<std::uint32_t>(ID_SYNC0_TIME, "ECAT.SYNC0TIME", &pdo.m_sync0_time));
    list.RegisterCommand(DirectRead<std::uint32_t>(ID_RX_DONE_TIME, "ECAT.RXDONETIME", &pdo.m_rx_done_time));
    list.RegisterCommand(DirectRead<std::uint32_t>(ID_TX_DONE_TIME, "ECAT.TXDONETIME", &pdo.m_tx_done_time));
    list.RegisterCommand(DirectRead<std::uint32_t>(CCommandList::AUTOMATIC_ID, "ECAT.RXIRQTIME", &pdo.m_rx_irq_time));

    list.RegisterCommand(CReadWriteCommand<bool>::MakeSingleInstance(
        ID_ENABLE_RX_WARNING, "ECAT.ENRXWARN", true, ATT_NOLIST, 0, FieldbusDataType::Integer,
        EtherCatGetter<bool>(this, [](E*) { return true; }), EtherCatSetter<bool>(this, [](E*, bool) { return STATUS_SUCCESS; }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));

    list.RegisterCommand(CReadWriteCommand<std::uint16_t>::MakeSingleInstance(
        ID_MAX_SYNC_ERROR, "ECAT.MAXSYNCERROR", CanOpen::CCommunicationProfile::DEFAULT_MAX_SYNC_ERROR, ATT_NV, 0,
        FieldbusDataType::Integer,
        EtherCatGetter<std::uint16_t>(this, [](E* e) { return e->m_stack.GetCommunicationProfile().GetMaxSyncError(); }),
        EtherCatSetter<std::uint16_t>(this,
                              [](E* e, std::uint16_t value) {
                                  e->m_stack.GetCommunicationProfile().SetMaxSyncError(value);
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, CanOpen::CCommunicationProfile::MAX_SYNC_ERROR_LIMIT)));

    list.RegisterCommand(CReadOnlyCommand<std::uint16_t>::MakeSingleInstance(
        ID_MISSED_RX_COUNT, "ECAT.MISSEDRXCOUNT", ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        EtherCatGetter<std::uint16_t>(this, [](E* e) { return e->m_stack.m_internal_missed_event_counter; })));
    list.RegisterCommand(CReadOnlyCommand<std::uint16_t>::MakeSingleInstance(
        ID_SHIFT_TOO_SHORT_COUNT, "ECAT.SHIFTTOOSHORTCOUNT", ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        EtherCatGetter<std::uint16_t>(this, [](E* e) { return e->m_stack.m_internal_shift_too_short_counter; })));
}

}  // namespace EtherCat
