#include "CEtherCatPdo.h"

#include <algorithm>

#include "CCanOpenStack.h"
#include "CDebugVariable.h"
#include "CEtherCat.h"
#include "CEtherCatEeprom.h"
#include "CFpgaFieldbusDouble.h"
#include "Log.h"
#include "SteadyClock.h"

namespace EtherCat {

namespace {

constexpr std::uint16_t MSK_SM_CONTROL = 0x0F;
constexpr std::uint16_t Pdo_Command_Buffer_Size = 512;
constexpr std::uint16_t MIN_START_ADDRESS = 0x1000;

// The registers of one process-data SyncManager.
struct SRegisters
{
    std::uint32_t start;
    std::uint32_t length;
    std::uint32_t control;
    std::uint32_t activate;
};
constexpr SRegisters SM2 = {0x0810, 0x0812, 0x0814, 0x0816};
constexpr SRegisters SM3 = {0x0818, 0x081A, 0x081C, 0x081E};

// The log lines of one check, in the order the conditions are tested.
struct SCheckTexts
{
    const char* address;
    const char* control;
    const char* enable;  // null: a mismatch is refused without a line
    const char* zero_length;
    const char* odd_address;
    const char* low_address;
    const char* long_length;
};

constexpr SCheckTexts SM2_TEXTS = {
    "FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address != sync2.physical_addr)",
    "FAILED BECAUSE TRUE: ((m_fpga_fbus.ReadU16(Addr_Sync_Manager2_Ctrl_Stat_Register) & MSK_SM_CONTROL) != "
    "(sync2.control_register & MSK_SM_CONTROL))",
    "FAILED BECAUSE TRUE: ((m_fpga_fbus.ReadU16(Addr_Sync_Manager2_Activate_PdiCtrl) & 0x0001) != "
    "(sync2.enable_synch_manager & 0x0001))",
    "FAILED BECAUSE TRUE: (m_syncman2_pdo_configured_length == 0x0000)",
    "FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address & 0x0001)",
    "FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address < 0x1000)",
    "FAILED BECAUSE TRUE: (m_syncman2_pdo_command_length > Pdo_Command_Buffer_Size)"};

constexpr SCheckTexts SM3_TEXTS = {
    "FAILED BECAUSE TRUE: (m_syncman3_pdo_response_start_address != sync3.physical_addr)",
    "FAILED BECAUSE TRUE: ((m_fpga_fbus.ReadU16(Addr_Sync_Manager3_Ctrl_Stat_Register) & MSK_SM_CONTROL) != "
    "(sync2.control_register & MSK_SM_CONTROL))",
    nullptr,
    "FAILED BECAUSE TRUE: (m_syncman3_pdo_configured_length == 0x0000)",
    "FAILED BECAUSE TRUE: (m_syncman3_pdo_response_start_address & 0x0001)",
    "FAILED BECAUSE TRUE: (m_syncman3_pdo_response_start_address < 0x1000)",
    "FAILED BECAUSE TRUE: (m_syncman3_pdo_configured_length > Pdo_Command_Buffer_Size)"};

void LogCheck(const char* text)
{
    VRX_LOG(CEtherCatPdo::SOURCE_PATH, Log::Fieldbus, Log::Info, "%s", text);
}

// Reads start and length into the given members and checks them against the
// image's entry.
bool CheckSyncManager(CFpgaFieldbusDouble& registers, const SRegisters& sm, const SCheckTexts& texts,
                      const CEtherCatEeprom::SSyncManagerEntry& entry, std::uint16_t& start, std::uint16_t& length)
{
    start = registers.Read16(sm.start);
    length = registers.Read16(sm.length);
    if ((start & 0x0001U) == 0 && length != 0 && start >= MIN_START_ADDRESS && length <= Pdo_Command_Buffer_Size) {
        const bool address_ok = start == entry.physical_addr;
        const bool control_ok =
            (registers.Read16(sm.control) & MSK_SM_CONTROL) == (entry.control_register & MSK_SM_CONTROL);
        const bool enable_ok = (registers.Read16(sm.activate) & 0x0001U) == (entry.enable_synch_manager & 0x0001U);
        if (address_ok && control_ok && enable_ok) {
            (void)registers.ArmProcessData();
            return true;
        }
        if (!address_ok) {
            LogCheck(texts.address);
        }
        if (!control_ok) {
            LogCheck(texts.control);
        }
        if (!enable_ok && texts.enable != nullptr) {
            LogCheck(texts.enable);
        }
        return false;
    }
    if (length == 0) {
        LogCheck(texts.zero_length);
    }
    if ((start & 0x0001U) != 0) {
        LogCheck(texts.odd_address);
    }
    if (start < MIN_START_ADDRESS) {
        LogCheck(texts.low_address);
    }
    if (length > Pdo_Command_Buffer_Size) {
        LogCheck(texts.long_length);
    }
    return false;
}

}  // namespace

std::array<std::uint8_t, CEtherCatPdo::BUFFER_SIZE> CEtherCatPdo::m_tx_pdo_buffer{};
std::array<std::uint8_t, CEtherCatPdo::BUFFER_SIZE> CEtherCatPdo::m_rx_pdo_buffer{};
std::array<std::uint8_t, CEtherCatPdo::BUFFER_SIZE> CEtherCatPdo::m_third_pdo_buffer{};

CEtherCatPdo::CEtherCatPdo(CFpgaFieldbusDouble& registers, CFpgaSynchTimer& sync_timer, std::uint32_t& event_word,
                           CEtherCatEeprom& eeprom, CEtherCatController& controller, std::uint16_t& sdo_cob_id,
                           CHwInterface& hardware)
    : m_fpga_fbus(registers),
      m_sync_timer(sync_timer),
      m_hardware(hardware),
      m_event_word(event_word),
      m_eeprom(eeprom),
      m_controller(controller),
      m_sdo_cob_id(sdo_cob_id)
{
    m_tx_pdo_buffer.fill(0);
    m_rx_pdo_buffer.fill(0);
    m_third_pdo_buffer.fill(0);

    const char* const name = CEtherCat::CLASS_TEXT;
    CDebugVariable::Register(name, "m_fbus_cycles_for_pll_to_lock", &m_fbus_cycles_for_pll_to_lock,
                             CDebugVariable::TYPE_S32);
    CDebugVariable::Register(name, "m_eeprom_emulation_counter", &m_eeprom_emulation_counter,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_irq_counter", &m_irq_counter, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_pdo_dma_error", &m_pdo_dma_error, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_test_mode", &m_test_mode, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(name, "m_cycle_index", &m_cycle_index, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_tx_cycle_index", &m_tx_cycle_index, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(name, "m_tx_pdo_buffer", m_tx_pdo_buffer.data(), CDebugVariable::TYPE_U8);
    CDebugVariable::Register(name, "m_rx_pdo_buffer", m_rx_pdo_buffer.data(), CDebugVariable::TYPE_U8);
    CDebugVariable::Register(name, "m_dc_activation_shift", &m_dc_activation_shift, CDebugVariable::TYPE_U32);
    RegisterTimingStatistics(m_irq_timer, "m_irq_timer");
    RegisterTimingStatistics(m_rx_pdo_timer, "m_rx_pdo_timer");
    RegisterTimingStatistics(m_tx_pdo_timer, "m_tx_pdo_timer");
    RegisterTimingStatistics(m_rx_pdo_copy_fpga_timer, "m_rx_pdo_copy_fpga_timer");
    RegisterTimingStatistics(m_tx_pdo_copy_fpga_timer, "m_tx_pdo_copy_fpga_timer");
    RegisterTimingStatistics(m_finish_rx_timer, "m_finish_rx_timer");
}

bool CEtherCatPdo::CheckSyncManager2()
{
    return CheckSyncManager(m_fpga_fbus, SM2, SM2_TEXTS, m_eeprom.GetSyncManager(2),
                            m_syncman2_pdo_command_start_address, m_syncman2_pdo_configured_length);
}

bool CEtherCatPdo::CheckSyncManager3()
{
    return CheckSyncManager(m_fpga_fbus, SM3, SM3_TEXTS, m_eeprom.GetSyncManager(3),
                            m_syncman3_pdo_response_start_address, m_syncman3_pdo_configured_length);
}

}  // namespace EtherCat

namespace EtherCat {

void CEtherCatPdo::BuildInputImage()
{
    constexpr std::uint8_t LARGEST_BYTE_GAP = 128;
    const std::uint32_t start = GetSteadyClockNs32();
    std::array<std::uint8_t, BUFFER_SIZE>& buffer = m_tx_pdo_buffer;
    std::size_t position = 0;
    std::uint8_t bits = 0;
    std::uint8_t accumulator = 0;
    // The partial byte of packed bits goes out before anything byte-sized.
    auto flush_bits = [&] {
        if (bits != 0 && position < BUFFER_SIZE) {
            buffer[position++] = accumulator;
        }
        bits = 0;
        accumulator = 0;
    };
    auto add_bits = [&](std::uint8_t value, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            accumulator = static_cast<std::uint8_t>(accumulator | ((value & 1U) << bits));
            value = 0;
            if (++bits == 8) {
                flush_bits();
            }
        }
    };
    if (m_stack != nullptr) {
        for (const SPdoLayoutEntry& entry : m_stack->GetPdoHandler().GetTxLayout()) {
            // The FSoE frame object writes its own PDOs and takes them.
            if (m_stack->GetFsoe().CopySlaveFrame(entry.index, buffer.data(), buffer.size(), position) == 0) {
                continue;
            }
            const CanOpen::CObject* object = entry.object;
            if (object == nullptr) {
                // A gap: whole bytes, or above 128 the complement of a bit
                // count. An FSoE PDO left to the build (size code 0) adds
                // nothing.
                if (entry.size_code <= LARGEST_BYTE_GAP) {
                    flush_bits();
                    position += entry.size_code;
                } else {
                    add_bits(0, static_cast<std::uint8_t>(~entry.size_code));
                }
                continue;
            }
            std::int64_t value = 0;
            (void)object->ReadValue(value);
            if (object->m_bit_mappable && entry.size_code == 1) {
                // An object mapped by bits goes in as one bit.
                add_bits(static_cast<std::uint8_t>(value & 1), 1);
                continue;
            }
            flush_bits();
            // A value has at most eight bytes; the rest of a longer entry is 0.
            for (std::size_t i = 0; i < entry.size_code && position < BUFFER_SIZE; ++i) {
                buffer[position++] =
                    i < sizeof(value) ? static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8U * i)) : 0;
            }
        }
        flush_bits();
        ++m_stack->m_tx_pdo_count;
    }

    const std::uint32_t copy_start = GetSteadyClockNs32();
    const std::size_t words = std::min<std::size_t>((m_syncman3_pdo_configured_length + 3U) / 4U, BUFFER_SIZE / 4U);
    for (std::size_t word = 0; word < words; ++word) {
        const std::size_t at = word * 4U;
        const std::uint32_t value = static_cast<std::uint32_t>(buffer[at]) |
                                    (static_cast<std::uint32_t>(buffer[at + 1]) << 8) |
                                    (static_cast<std::uint32_t>(buffer[at + 2]) << 16) |
                                    (static_cast<std::uint32_t>(buffer[at + 3]) << 24);
        m_fpga_fbus.Write32(static_cast<std::uint32_t>(m_syncman3_pdo_response_start_address + at), value);
    }
    m_tx_pdo_copy_fpga_timer.Update(copy_start, GetSteadyClockNs32());
    m_tx_done_time = m_fpga_fbus.Read32(CEtherCat::REG_SYSTEM_TIME);
    m_input_latched = 1;
    m_tx_pdo_timer.Update(start, GetSteadyClockNs32());
}

}  // namespace EtherCat
