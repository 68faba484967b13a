#include "CEtherCatController.h"

#include <array>
#include <limits>

#include "AssertException.h"
#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CEtherCat.h"
#include "CFieldbus.h"
#include "CFieldbusAsciiBuffer.h"
#include "CFpgaFieldbusDouble.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "CObjectDictionaryHelper.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CmdStatus.h"
#include "Log.h"

namespace EtherCat {

namespace {

constexpr const char* ETHER_CAT_CONTROLLER_UNITS_NS = " [ns]";
constexpr std::uint16_t MEM_LAST_ELEMENT = 65534;
constexpr std::uint32_t PLL_OFFSET_DEFAULT = 500;
constexpr std::uint32_t PLL_OFFSET_NO_DC_DEFAULT = 125500;
constexpr std::uint32_t PLL_OFFSET_MAXIMUM = 250000;
// Lock factors by PLL type when none is configured.
constexpr std::uint32_t LOCK_FACTOR_SHORT = 50000;
constexpr std::uint32_t LOCK_FACTOR_LONG = 100000;
constexpr std::uint32_t NS_PER_STACK_TICK = 250000;
constexpr std::uint8_t AL_STATE_MASK = 0x0F;

template <typename T>
std::shared_ptr<CGetCommandData> EtherCatControllerGetter(CEtherCatController* controller,
                                        std::function<T(CEtherCatController*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<CEtherCatController, T>>(controller, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCommandData> EtherCatControllerSetter(CEtherCatController* controller,
                                        std::function<EStatus(CEtherCatController*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CEtherCatController, T>>(controller, std::move(function));
}

std::uint32_t LockFactor(std::uint8_t pll_type)
{
    switch (pll_type) {
    case 0: return 0;
    case 1:
    case 4:
    case 5: return LOCK_FACTOR_SHORT;
    default: return LOCK_FACTOR_LONG;
    }
}

}  // namespace

const EnumDescription CEtherCatController::PLL_MODE_DESCRIPTION{
    "PLL Mode Description",
    {{0, "Off"}, {1, "Synchronize without using distributed clock"}, {2, "Synchronize using distributed clock"}}};

CEtherCatController::CEtherCatController(CCanOpenStack& stack, CFieldbus& fieldbus, CHwInterface& hw,
                                         CFpgaFieldbusDouble& registers, vrx::CSemaphore& response_signal,
                                         std::uint32_t& event_word, CImageLoader* loader)
    : m_pdo(registers, hw.GetSynchTimer(), event_word, m_eeprom, *this, m_sdo_cob_id, hw),
      m_state_machine(registers, fieldbus, *this),
      m_fieldbus(fieldbus),
      m_foe_mailbox(registers, m_mailbox_buffers, loader),
      m_coe_mailbox(registers, response_signal, m_mailbox_buffers),
      m_eoe_mailbox(registers),
      m_stack(stack),
      m_sync_timer(hw.GetSynchTimer()),
      m_registers(registers),
      m_hw(hw),
      m_response_signal(response_signal),
      m_event_word(event_word),
      m_empty_tx_mailbox_signal("CEtherCatController.m_empty_tx_mailbox_signal", 1),
      m_send_ring_queue(1, SEND_RING_DEPTH),
      m_send_ring(m_send_ring_queue),
      m_stack_message_queue(STACK_MESSAGE_SIZE, STACK_MESSAGE_DEPTH)
{
    m_foe_mailbox.GetFirmwareHandler().AttachToLoader();

    const char* const name = CEtherCat::CLASS_TEXT;
    CDebugVariable::Register(name, "m_counter_mailbox_requests_processed", &m_counter_mailbox_requests_processed,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_counter_coe_requests_processed", &m_counter_coe_requests_processed,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_counter_foe_requests_processed", &m_counter_foe_requests_processed,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_counter_eoe_requests_processed", &m_counter_eoe_requests_processed,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_processing_sdo", &m_processing_sdo, CDebugVariable::TYPE_U8);

    m_pdo.SetStack(stack);
    m_coe_mailbox.SetStack(stack);
    m_state_machine.SetStack(stack);
    m_foe_mailbox.SetSendRing(m_send_ring);
    m_coe_mailbox.SetSendRing(m_send_ring);
    m_eoe_mailbox.SetSendRing(m_send_ring);
    // A keyword line over CoE waits on the response signal for its reply.
    if (CFieldbusAsciiBuffer* buffer = stack.GetAsciiBuffer()) {
        buffer->SetReplySignal(&response_signal);
    }
}

CEtherCatController::~CEtherCatController()
{
    // The buffer outlives the fieldbus; it must not post a signal that is gone.
    if (CFieldbusAsciiBuffer* buffer = m_stack.GetAsciiBuffer()) {
        buffer->SetReplySignal(nullptr);
    }
    // Whatever is still queued is dropped without waiting.
    std::array<std::uint8_t, STACK_MESSAGE_SIZE> message{};
    while (m_send_ring_queue.Count() != 0) {
        (void)m_send_ring_queue.Receive(message.data(), 0);
    }
    while (m_stack_message_queue.Count() != 0) {
        (void)m_stack_message_queue.Receive(message.data(), 0);
    }
}

void CEtherCatController::SetCommandList(CCommandList& list)
{
    m_state_machine.SetCommandList(list);
}

bool CEtherCatController::UsePll() const
{
    return m_use_pll == nullptr || *m_use_pll != 0;
}

void CEtherCatController::Initialize()
{
    VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Info, "ECAT INIT");
    ClearCobTable();
    const std::uint32_t result = m_stack.InitializeCore();
    m_stack.m_portlib_init_ret_code = result;
    if (m_stack.m_comm_type == 1) {
        // EtherCAT carries the process data: the CAN PDOs stay invalid.
        m_stack.GetPdoHandler().InvalidateCanPdos(CPdoHandler::RX_COMMUNICATION_FIRST);
        m_stack.GetPdoHandler().InvalidateCanPdos(CPdoHandler::TX_COMMUNICATION_FIRST);
    }
    VRX_ASSERT_AT(result == 0, CCanOpenStack::SOURCE_PATH, CORE_INIT_ASSERT_LINE);
    m_sdo_cob_id = static_cast<std::uint16_t>(SDO_COB_ID_BASE + m_stack.m_node_id);
    for (std::uint32_t n = 0; n < 4; ++n) {
        const std::uint32_t address = REG_SM_ACTIVATE + 8U * n;
        const std::uint16_t word = m_registers.Read16(address);
        if ((word & 0x0100U) == 0) {
            m_registers.Write16(address, static_cast<std::uint16_t>(word | 0x0100U));
        }
    }
    m_mailbox_settings.sm0.flag = 0;
    m_mailbox_settings.sm1.flag = 1;
    m_registers.Write16(CEthercatStateMachine::REG_AL_EVENT_MASK_LOW, 0);
    m_registers.Write16(CEthercatStateMachine::REG_AL_EVENT_MASK_HIGH, 0);
    m_registers.Commit();
}

void CEtherCatController::Tick()
{
    m_state_machine.Tick();
    CompleteFoeRequest();
    for (const auto& profile : m_stack.GetProfiles()) {
        profile->BackgroundUpdate();
    }
}

void CEtherCatController::CompleteFoeRequest()
{
    if (m_foe_mailbox.GetRequestHandler().Complete()) {
        m_state_machine.RequestRebootAfterBoot();
    }
}

void CEtherCatController::Background()
{
    CEtherCatMailboxCoeAscii& ascii = m_coe_mailbox.GetAsciiChannel();
    if (ascii.m_drive_processing_ascii_sdo != 0 && ascii.m_ascii_sdo_response_timeout_ms != 0) {
        ascii.CountDownResponseTimeout();
    }

    const auto al_state =
        static_cast<std::uint8_t>(m_registers.Read16(CEthercatStateMachine::REG_AL_STATUS) & AL_STATE_MASK);
    if (al_state == CEthercatStateMachine::OP && (m_registers.Read8(REG_SM2_CONTROL) & 0x40U) != 0 &&
        m_registers.Read16(CEthercatStateMachine::REG_PDO_WATCHDOG_TIME) != 0 &&
        m_registers.Read16(REG_PDO_WATCHDOG_STATUS) == 0) {
        m_pdo.m_watchdog_expired = 1;
        m_event_word |= 0x4U;
    }

    // The sync timer holds the state last read, by this step or by a state
    // change that stopped the PLL; the change is noted against that.
    const std::uint8_t previous_pll_state = m_sync_timer.GetPllState();
    const std::uint8_t pll_state = m_sync_timer.ReloadPllState();
    if (previous_pll_state == 0 && pll_state == 1) {
        m_pdo.m_dc_activation_shift = m_pdo.m_sync0_time > m_pdo.m_rx_irq_time
                                          ? m_pdo.m_sync0_time - m_pdo.m_rx_irq_time
                                          : m_pdo.m_rx_irq_time - m_pdo.m_sync0_time;
    }

    if (al_state != CEthercatStateMachine::OP && al_state != CEthercatStateMachine::SAFEOP) {
        m_sync_timer.Stop();
        m_sync_timer.ClearStarted();
        m_pdo.m_dc_activation_shift = 0;
    } else if (m_sync_timer.GetMode() != 0 && pll_state != CFpgaSynchTimer::PLL_LOCKED) {
        m_pdo.m_fbus_cycles_for_pll_to_lock -= 16;
    }

    // The emergency the stack transmitted goes to the mailbox side once.
    if (m_stack.m_emergency_pending != 0) {
        m_stack.m_emergency_pending = 0;
        (void)m_stack_message_queue.Send(m_stack.m_last_emergency.data(), 0);
        (void)m_response_signal.Post();
    }

    if ((m_registers.Read16(REG_SM1_STATUS) & 0x0800U) == 0 && m_empty_tx_posted == 0 && m_send_mailbox_busy == 0) {
        m_empty_tx_posted = 1;
        (void)m_empty_tx_mailbox_signal.Post();
    }
}

void CEtherCatController::StartPll()
{
    std::uint8_t mode = PllOff;
    if ((m_registers.Read8(REG_DC_ACTIVATION) & 0x01U) != 0) {
        mode = PllWithDc;
    } else if (UsePll()) {
        mode = PllWithoutDc;
    }
    const std::uint32_t cycle = m_fieldbus.GetCycleTime();
    if (((m_sync_timer.ReadStatus() >> 8) & 0xFFU) != CFpgaSynchTimer::PLL_LOCKED) {
        ProgramPll(mode, cycle);
    }
    std::uint32_t factor = m_sync_timer.GetLockFactor();
    if (factor == 0) {
        factor = LockFactor(m_sync_timer.GetMode());
    }
    m_pdo.m_fbus_cycles_for_pll_to_lock = static_cast<std::int32_t>(factor * cycle);
    m_pll_mode = mode;
}

void CEtherCatController::StopPll()
{
    if (((m_sync_timer.ReadStatus() >> 8) & 0xFFU) != CFpgaSynchTimer::PLL_LOCKED) {
        ProgramPll(PllOff, m_fieldbus.GetCycleTime());
    }
    m_pll_mode = PllOff;
}

void CEtherCatController::ProgramPll(std::uint8_t mode, std::uint32_t cycle_ticks)
{
    m_sync_timer.Stop();
    m_sync_timer.ClearStarted();
    if (mode == PllWithoutDc) {
        m_sync_timer.Configure(2, cycle_ticks, static_cast<std::uint8_t>(m_no_dc_offset_ticks),
                               m_no_dc_offset_remainder);
    } else if (mode == PllWithDc) {
        m_sync_timer.Configure(1, cycle_ticks, m_dc_offset_ticks, m_dc_offset_remainder);
    }
}

std::uint32_t CEtherCatController::GetPllOffsetNs() const
{
    return static_cast<std::uint32_t>(m_dc_offset_ticks * CFieldbus::TICK_NS + m_dc_offset_remainder);
}

std::uint32_t CEtherCatController::GetPllOffsetNoDcNs() const
{
    return static_cast<std::uint32_t>(m_no_dc_offset_ticks * CFieldbus::TICK_NS + m_no_dc_offset_remainder);
}

EStatus CEtherCatController::SetPllOffsetNs(std::uint32_t value)
{
    const auto ticks = static_cast<std::uint32_t>(value / CFieldbus::TICK_NS);
    if (ticks > std::numeric_limits<std::uint8_t>::max()) {
        return CmdStatus::AboveMaximum;
    }
    m_dc_offset_ticks = static_cast<std::uint8_t>(ticks);
    m_dc_offset_remainder = static_cast<std::uint32_t>(value % CFieldbus::TICK_NS);
    return STATUS_SUCCESS;
}

EStatus CEtherCatController::SetPllOffsetNoDcNs(std::uint32_t value)
{
    m_no_dc_offset_ticks = static_cast<std::uint32_t>(value / CFieldbus::TICK_NS);
    m_no_dc_offset_remainder = static_cast<std::uint32_t>(value % CFieldbus::TICK_NS);
    return STATUS_SUCCESS;
}

std::int32_t CEtherCatController::GetConfiguredInputShiftNs() const
{
    return m_configured_input_shift == -1 ? -1
                                          : static_cast<std::int32_t>(m_configured_input_shift * CFieldbus::TICK_NS);
}

EStatus CEtherCatController::SetConfiguredInputShiftNs(std::int32_t value)
{
    if (value == -1) {
        m_configured_input_shift = -1;
        m_input_shift_applied = 0;
        return STATUS_SUCCESS;
    }
    const auto unsigned_value = static_cast<std::uint32_t>(value);
    const auto ticks = static_cast<std::uint32_t>(unsigned_value / CFieldbus::TICK_NS);
    if (unsigned_value % CFieldbus::TICK_NS != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, TEXT_INPUT_SHIFT);
        return CmdStatus::InvalidData;
    }
    if (ticks >= m_fieldbus.GetCycleTime()) {
        return CmdStatus::AboveMaximum;
    }
    m_configured_input_shift = static_cast<std::int32_t>(ticks);
    m_input_shift_applied = 0;
    return STATUS_SUCCESS;
}

std::int32_t CEtherCatController::GetEffectiveInputShiftNs() const
{
    return static_cast<std::int32_t>(m_pdo.m_tx_cycle_index * CFieldbus::TICK_NS + m_dc_offset_remainder);
}

std::uint16_t CEtherCatController::GetSynchronizationType() const
{
    if (m_stack.m_al_state != CEthercatStateMachine::OP) {
        return 0;
    }
    return m_state_machine.IsDcSync() ? 2 : 1;
}

std::uint32_t CEtherCatController::GetCycleTimeNs() const
{
    return static_cast<std::uint32_t>(m_stack.m_cycle_time_ticks_4kHz) * NS_PER_STACK_TICK;
}

void CEtherCatController::RegisterCommands(CCommandList& list)
{
    using C = CEtherCatController;
    CFpgaFieldbusDouble* registers = &m_registers;
    list.RegisterCommand(new CReadWriteArrayCommand<std::uint16_t>(
        ID_MEM, "ECAT.MEM", 1, 0, 0, MEM_LAST_ELEMENT, ATT_RECORDABLE, 0x100, FieldbusDataType::Integer,
        std::make_shared<CGetCmdArrayDataReturnType<CFpgaFieldbusDouble, std::uint16_t>>(
            registers, [](CFpgaFieldbusDouble* esc, std::uint16_t i) { return esc->Read16(i); }),
        std::make_shared<CSetCmdArrayDataReturnVoid<CFpgaFieldbusDouble, std::uint16_t>>(
            registers, [](CFpgaFieldbusDouble* esc, std::uint16_t i, std::uint16_t v) { esc->Write16(i, v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 0xFFFF)));

    auto* mode = CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_PLL_MODE, "ECAT.PLLMODE", ATT_ENUM, 0, FieldbusDataType::Integer,
        EtherCatControllerGetter<std::uint8_t>(this, [](C* c) { return c->m_pll_mode; }));
    mode->SetEnumDescriptions(&PLL_MODE_DESCRIPTION);
    list.RegisterCommand(mode);

    auto* offset = CReadWriteCommand<std::uint32_t>::MakeSingleInstance(
        ID_PLL_OFFSET, "ECAT.PLLOFFSET", PLL_OFFSET_DEFAULT, ATT_NV, 0, FieldbusDataType::Integer,
        EtherCatControllerGetter<std::uint32_t>(this, [](C* c) { return c->GetPllOffsetNs(); }),
        EtherCatControllerSetter<std::uint32_t>(this, [](C* c, std::uint32_t v) { return c->SetPllOffsetNs(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, PLL_OFFSET_MAXIMUM));
    offset->SetUnits(ETHER_CAT_CONTROLLER_UNITS_NS);
    list.RegisterCommand(offset);

    auto* offset_no_dc = CReadWriteCommand<std::uint32_t>::MakeSingleInstance(
        ID_PLL_OFFSET_NO_DC, "ECAT.PLLOFFSETNODC", PLL_OFFSET_NO_DC_DEFAULT, ATT_NV, 0, FieldbusDataType::Integer,
        EtherCatControllerGetter<std::uint32_t>(this, [](C* c) { return c->GetPllOffsetNoDcNs(); }),
        EtherCatControllerSetter<std::uint32_t>(this, [](C* c, std::uint32_t v) { return c->SetPllOffsetNoDcNs(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, PLL_OFFSET_MAXIMUM));
    offset_no_dc->SetUnits(ETHER_CAT_CONTROLLER_UNITS_NS);
    list.RegisterCommand(offset_no_dc);

    auto* shift = CReadWriteCommand<std::int32_t>::MakeSingleInstance(
        ID_INPUT_SHIFT_U, "ECAT.INPUTSHIFTU", -1, ATT_NV, 0, FieldbusDataType::Integer,
        EtherCatControllerGetter<std::int32_t>(this, [](C* c) { return c->GetConfiguredInputShiftNs(); }),
        EtherCatControllerSetter<std::int32_t>(this, [](C* c, std::int32_t v) { return c->SetConfiguredInputShiftNs(v); }),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-1, std::numeric_limits<std::int32_t>::max()));
    shift->SetUnits(ETHER_CAT_CONTROLLER_UNITS_NS);
    list.RegisterCommand(shift);

    auto* effective = CReadOnlyCommand<std::int32_t>::MakeSingleInstance(
        CCommandList::AUTOMATIC_ID, "ECAT.INPUTSHIFT", 0, 0, FieldbusDataType::Integer,
        EtherCatControllerGetter<std::int32_t>(this, [](C* c) { return c->GetEffectiveInputShiftNs(); }));
    effective->SetUnits(ETHER_CAT_CONTROLLER_UNITS_NS);
    list.RegisterCommand(effective);
}

void CEtherCatController::CreateObjects(CanOpen::CObjectDictionary& dictionary, CCommandList& /*list*/)
{
    using C = CEtherCatController;
    using H = CObjectDictionaryHelper;
    using namespace CanOpen;
    constexpr std::uint8_t RO = ACCESS_READ_ONLY;
    constexpr std::uint8_t RW = ACCESS_READ_WRITE;
    constexpr std::uint8_t NONE = PDO_MAPPING_NONE;
    constexpr std::uint16_t U16_MAX = 0xFFFF;
    constexpr std::uint32_t U32_MAX = 0xFFFFFFFF;
    for (const std::uint16_t index : {INDEX_OUTPUT_SM, INDEX_INPUT_SM}) {
        const bool output = index == INDEX_OUTPUT_SM;
        H::AddNumElementsObject(dictionary, output ? "Output SyncManager Parameter" : "Input SyncManager Parameter",
                                index, OBJECT_CODE_RECORD, 1);
        H::AddDataObject<std::uint16_t>(
            dictionary, "Synchronization type", index, 1, RO, NONE, 1, CATEGORY_MANDATORY, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint16_t>(this, [](C* c) { return c->GetSynchronizationType(); }), nullptr,
            nullptr);
        H::AddDataObject<std::uint32_t>(
            dictionary, "Cycle time", index, 2, RO, NONE, 1, CATEGORY_OPTIONAL, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint32_t>(this, [](C* c) { return c->GetCycleTimeNs(); }), nullptr, nullptr);
        if (output) {
            H::AddDataObject<std::uint32_t>(
                dictionary, "Shift time", index, 3, RW, NONE, 1, CATEGORY_MANDATORY, false, false,
                CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
                EtherCatControllerGetter<std::uint32_t>(this, [](C* c) { return c->GetPllOffsetNs(); }),
                EtherCatControllerSetter<std::uint32_t>(this,
                                                        [](C* c, std::uint32_t v) { return c->SetPllOffsetNs(v); }),
                std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, U32_MAX));
        } else {
            H::AddDataObject<std::uint32_t>(
                dictionary, "Shift time", index, 3, RW, NONE, 1, CATEGORY_MANDATORY, false, false,
                CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
                EtherCatControllerGetter<std::uint32_t>(
                    this, [](C* c) { return static_cast<std::uint32_t>(c->GetEffectiveInputShiftNs()); }),
                EtherCatControllerSetter<std::uint32_t>(
                    this,
                    [](C* c, std::uint32_t v) { return c->SetConfiguredInputShiftNs(static_cast<std::int32_t>(v)); }),
                std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, U32_MAX));
        }
        H::AddDataObject<std::uint16_t>(
            dictionary, "Sync modes supported", index, 4, RO, NONE, 1, CATEGORY_MANDATORY, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint16_t>(this, [](C*) { return std::uint16_t{0x0427}; }), nullptr, nullptr);
        H::AddDataObject<std::uint32_t>(
            dictionary, "Minimum cycle time", index, 5, RO, NONE, 1, CATEGORY_MANDATORY, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint32_t>(this, [](C*) { return NS_PER_STACK_TICK; }), nullptr, nullptr);
        H::AddDataObject<std::uint32_t>(
            dictionary, "Calc and copy time", index, 6, RO, NONE, 1, CATEGORY_MANDATORY, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint32_t>(this, [](C*) { return std::uint32_t{10000}; }), nullptr, nullptr);
        H::AddDataObject<std::uint32_t>(
            dictionary, "Minimum delay time", index, 7, RO, NONE, 1, CATEGORY_OPTIONAL, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint32_t>(this, [](C* c) { return c->GetCycleTimeNs(); }), nullptr, nullptr);
        H::AddDataObject<std::uint16_t>(
            dictionary, "Get cycle time", index, 8, RW, NONE, 1, CATEGORY_OPTIONAL, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint16_t>(this, [](C* c) { return c->m_stack.m_get_cycle_time; }),
            EtherCatControllerSetter<std::uint16_t>(this,
                                                    [](C* c, std::uint16_t v) {
                                                        if (v > 3) {
                                                            return CmdStatus::AboveMaximum;
                                                        }
                                                        c->m_stack.m_get_cycle_time = v;
                                                        return STATUS_SUCCESS;
                                                    }),
            std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, U16_MAX));
        const auto delay = static_cast<std::uint32_t>(output ? 500 : CFieldbus::TICK_NS);
        H::AddDataObject<std::uint32_t>(dictionary, "Delay time", index, 9, RO, NONE, 1, CATEGORY_MANDATORY, false,
                                        false, CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
                                        EtherCatControllerGetter<std::uint32_t>(this, [delay](C*) { return delay; }),
                                        nullptr, nullptr);
        H::AddDataObject<std::uint32_t>(
            dictionary, "Sync0 Cycle Time", index, 10, RO, NONE, 1, CATEGORY_OPTIONAL, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint32_t>(
                this, [](C* c) { return c->GetSynchronizationType() == 2 ? c->GetCycleTimeNs() : 0U; }),
            nullptr, nullptr);
        H::AddDataObject<std::uint16_t>(
            dictionary, "SM-Event Missed", index, 11, RO, NONE, 1, CATEGORY_MANDATORY, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint16_t>(this, [](C* c) { return c->m_stack.m_sm_event_missed; }), nullptr,
            nullptr);
        H::AddDataObject<std::uint16_t>(
            dictionary, "Cycle time too small", index, 12, RO, NONE, 1, CATEGORY_MANDATORY, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint16_t>(this, [](C*) { return std::uint16_t{0}; }), nullptr, nullptr);
        H::AddDataObject<std::uint16_t>(
            dictionary, "Shift time too short", index, 13, RO, NONE, 1, CATEGORY_CONDITIONAL, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<std::uint16_t>(this, [](C* c) { return c->m_stack.m_shift_too_short; }),
            nullptr, nullptr);
        for (std::uint8_t sub = 14; sub < SM_SUB_INDEXES; ++sub) {
            H::AddDataObject<std::uint8_t>(dictionary, "Gap entry " + std::to_string(sub), index, sub, RO, NONE, 1,
                                           CATEGORY_OPTIONAL, false, false, CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
                                           std::make_shared<CGetCmdSubIndexDoesNotExist>(), nullptr, nullptr);
        }
        CanOpen::CObject* sync_error = H::AddDataObject<bool>(
            dictionary, "Sync error", index, SM_SUB_INDEXES, RO, PDO_MAPPING_TX, 1, CATEGORY_OPTIONAL, false, false,
            CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
            EtherCatControllerGetter<bool>(this, [](C* c) { return c->m_stack.m_sync_error_2 != 0; }), nullptr,
            nullptr);
        // A master may map the flag as a single bit.
        if (sync_error != nullptr) {
            sync_error->m_bit_mappable = true;
        }
    }
}

}  // namespace EtherCat
