#include "CDigitalIo.h"

#include <algorithm>

#include "CDigitalIoCfgGroup.h"
#include "CDigitalIoManager.h"
#include "Log.h"

namespace {
constexpr const char* DIGITAL_IO_SOURCE_PATH = "base/src/CDigitalIo";
constexpr const char* LOG_UNKNOWN_FPGA_SOURCE =
    "The fpga source is unknown. Force the fpga source to be controlled by 'Firmware' and the firmware source to "
    "'User' %d";
constexpr const char* LOG_UNKNOWN_DEFAULT_SOURCE = "The fpga source is unknown. Return User as the default mode %d";
constexpr const char* LOG_UNKNOWN_DOUT_SOURCE =
    "Unknown DOUT source. Fpga is set to 'controlled by firmware' by default (DOUT%d: source %d)";

constexpr std::uint8_t DIGITAL_IO_FILTER_MAXIMUM = 4;
constexpr std::uint32_t FILTER_BITS = 0x7;
constexpr std::uint32_t INVERSION_BIT = 1u << 5;
constexpr std::uint32_t DIRECTION_BIT = 1u << 7;
constexpr std::uint32_t TERMINATION_BIT = 1u << 14;
constexpr std::uint32_t FPGA_SIGNAL_ID_1 = 12;
constexpr std::uint32_t FPGA_SIGNAL_ID_2 = 13;
constexpr std::uint32_t FPGA_SIGNAL_6 = 20;

void Assign(std::uint32_t& word, std::uint32_t bits, bool set)
{
    word = set ? (word | bits) : (word & ~bits);
}

// The channel's bit in the manager's words: channel n at bit n - 1; numbers
// outside 1 to 32 take no part in them.
std::uint32_t WordBit(std::uint32_t number)
{
    return (number >= 1 && number <= 32) ? (std::uint32_t{1} << (number - 1)) : 0;
}
}  // namespace

CDigitalIo::CDigitalIo(std::uint8_t id, std::uint8_t type, std::uint8_t bit, std::uint32_t cfg, std::uint32_t hw_types,
                       std::uint8_t connector_id, const CFpgaDigitalIO& fpga, CDigitalIoManager& manager)
    : m_type(type),
      m_number(id),
      m_bit(bit),
      m_mask(bit < 32 ? (std::uint32_t{1} << bit) : 0),
      m_fpga(fpga),
      m_cfg(cfg),
      m_image(cfg),
      m_manager(manager),
      m_connector_id(connector_id)
{
    SetConfig(cfg);
    if (type == SDigitalIoConfig::TYPE_BIDIRECTIONAL) {
        m_termination_inversion = static_cast<std::uint8_t>((hw_types >> 2) & 1u);
        m_termination = static_cast<Termination>(m_termination_inversion ^ ((cfg >> 14) & 1u));
        if ((hw_types & 0x1u) != 0) {
            m_allowed_terminations.push_back(0);
            m_allowed_terminations.push_back(2);
        }
        if ((hw_types & 0x2u) != 0) {
            m_allowed_terminations.push_back(1);
            m_allowed_terminations.push_back(3);
        }
        if (m_allowed_terminations.empty()) {
            m_allowed_terminations.push_back(m_termination);
        }
    }
    if (type == SDigitalIoConfig::TYPE_OUTPUT || type == SDigitalIoConfig::TYPE_BIDIRECTIONAL) {
        m_sources = {0, 1, 2, 3, 4, 5, 6};
        m_sources_with_direct = {0, 1, 2, 3, 4, 5, 6, SOURCE_DIRECT};
    }
    UpdateDriveMask();
}

void CDigitalIo::SetConfig(std::uint32_t word)
{
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    m_image = word;
    WriteConfig();
    m_direction = static_cast<std::uint8_t>((word & DIRECTION_BIT) != 0 ? 1 : 0);
    words.user_mask &= ~WordBit(m_number);
    const std::uint32_t field = (word & CFpgaDigitalIO::SOURCE_FIELD) >> CFpgaDigitalIO::SOURCE_SHIFT;
    if (field != 0) {
        VRX_LOG(DIGITAL_IO_SOURCE_PATH, Log::Thread, Log::Error, LOG_UNKNOWN_FPGA_SOURCE, static_cast<int>(field));
        (void)SetOutputSource(SOURCE_USER);
    } else {
        m_source = SOURCE_USER;
        words.user_mask |= WordBit(m_number);
    }
    UpdateDriveMask();
}

EStatus CDigitalIo::SetDirection(std::uint8_t direction)
{
    if (direction > 1) {
        return CmdStatus::InvalidData;
    }
    Assign(m_image, DIRECTION_BIT, direction == 1);
    m_direction = direction;
    UpdateDriveMask();
    ApplyInversionBit();
    WriteConfig();
    if (m_filter <= DIGITAL_IO_FILTER_MAXIMUM) {
        ApplyFilterBits();
        WriteConfig();
    }
    WriteConfig();
    return STATUS_SUCCESS;
}

EStatus CDigitalIo::SetInversion(std::uint8_t inversion)
{
    if (inversion > 1) {
        return CmdStatus::InvalidData;
    }
    m_inversion = inversion;
    ApplyInversionBit();
    WriteConfig();
    return STATUS_SUCCESS;
}

EStatus CDigitalIo::SetFilter(std::uint8_t filter)
{
    m_filter = filter;
    if (filter > DIGITAL_IO_FILTER_MAXIMUM) {
        return CmdStatus::InvalidData;
    }
    ApplyFilterBits();
    WriteConfig();
    return STATUS_SUCCESS;
}

void CDigitalIo::LeaveSourceMasks()
{
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    const std::uint32_t bit = WordBit(m_number);
    words.user_mask &= ~bit;
    words.action_mask &= ~bit;
    words.fieldbus_mask &= ~bit;
    words.source4_mask &= ~bit;
    words.source5_mask &= ~bit;
}

EStatus CDigitalIo::SetOutputSource(std::uint8_t source)
{
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    const std::uint32_t bit = WordBit(m_number);
    LeaveSourceMasks();
    std::uint32_t field = 0;
    switch (source) {
    case SOURCE_USER:
        words.user_mask |= bit;
        SetDrivenState((words.user_states & bit) != 0);
        break;
    case SOURCE_ACTION:
    case SOURCE_SEQUENCER:
        words.action_mask |= bit;
        SetDrivenState((words.action_states & bit) != 0);
        break;
    case SOURCE_FIELDBUS:
        words.fieldbus_mask |= bit;
        SetDrivenState((words.fieldbus_states & bit) != 0);
        break;
    case SOURCE_FPGA_BY_ID:
        field = m_source_id == 1 ? FPGA_SIGNAL_ID_1 : (m_source_id == 2 ? FPGA_SIGNAL_ID_2 : 0);
        words.source4_mask |= bit;
        SetDrivenState((words.source4_states & bit) != 0);
        break;
    case SOURCE_5:
        words.source5_mask |= bit;
        SetDrivenState((words.source5_states & bit) != 0);
        break;
    case SOURCE_FPGA_SIGNAL:
        field = FPGA_SIGNAL_6;
        break;
    case SOURCE_DIRECT:
        if ((words.drive_mask & bit) != 0) {
            words.drive_word &= ~bit;
        }
        m_fpga.ClearOutputs(m_mask);
        break;
    default:
        VRX_LOG(DIGITAL_IO_SOURCE_PATH, Log::Thread, Log::Error, LOG_UNKNOWN_DOUT_SOURCE, static_cast<int>(m_number),
                static_cast<int>(source));
        return CmdStatus::InvalidData;
    }
    m_source = source;
    m_image = (m_image & ~CFpgaDigitalIO::SOURCE_FIELD) | (field << CFpgaDigitalIO::SOURCE_SHIFT);
    WriteConfig();
    UpdateDriveMask();
    if (m_type == SDigitalIoConfig::TYPE_OUTPUT) {
        m_source_notifier.Notify(CId(static_cast<std::uint16_t>(m_number)));
    }
    return STATUS_SUCCESS;
}

std::uint8_t CDigitalIo::GetDefaultOutputSource() const
{
    const std::uint32_t field = (m_cfg & CFpgaDigitalIO::SOURCE_FIELD) >> CFpgaDigitalIO::SOURCE_SHIFT;
    if (field != 0) {
        VRX_LOG(DIGITAL_IO_SOURCE_PATH, Log::Thread, Log::Error, LOG_UNKNOWN_DEFAULT_SOURCE, static_cast<int>(field));
    }
    return SOURCE_USER;
}

void CDigitalIo::SetUserState(bool state)
{
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    const std::uint32_t bit = WordBit(m_number);
    Assign(words.user_states, bit, state);
    if (m_source == SOURCE_USER) {
        SetDrivenState(state);
    }
}

bool CDigitalIo::GetUserState() const
{
    return (m_manager.GetOutputWords().user_states & WordBit(m_number)) != 0;
}

EStatus CDigitalIo::SetActionState(bool state)
{
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    Assign(words.action_states, WordBit(m_number), state);
    if (m_source == SOURCE_ACTION || m_source == SOURCE_SEQUENCER) {
        SetDrivenState(state);
    }
    return STATUS_SUCCESS;
}

EStatus CDigitalIo::SetSourceId(std::uint8_t id)
{
    m_source_id = id;
    return m_source == SOURCE_FPGA_BY_ID ? SetOutputSource(SOURCE_FPGA_BY_ID) : STATUS_SUCCESS;
}

EStatus CDigitalIo::SetTermination(Termination termination)
{
    if (std::find(m_allowed_terminations.begin(), m_allowed_terminations.end(), termination) ==
        m_allowed_terminations.end()) {
        return CmdStatus::InvalidData;
    }
    const bool select = (m_termination_inversion != 0) != (termination == 1 || termination == 3);
    Assign(m_image, TERMINATION_BIT, select);
    m_termination = termination;
    const std::uint8_t owned = m_own_termination;
    if (m_direction == 0 && m_own_termination == 0 && (termination == 2 || termination == 3)) {
        m_own_termination = 1;
    }
    WriteConfig();
    m_own_termination = owned;
    return STATUS_SUCCESS;
}

void CDigitalIo::SetDrivenState(bool state)
{
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    const std::uint32_t bit = WordBit(m_number);
    if ((words.drive_mask & bit) != 0) {
        Assign(words.drive_word, bit, state);
    }
}

bool CDigitalIo::GetState() const { return m_mask != 0 && (m_fpga.ReadInputs() & m_mask) == m_mask; }

void CDigitalIo::WriteConfig()
{
    if (m_mask == 0) {
        return;
    }
    std::uint32_t current = 0;
    (void)m_fpga.ReadConfig(m_bit, current);
    std::uint32_t part = 0;
    if (m_own_whole != 0) {
        (void)m_fpga.WriteConfig(m_bit, m_image);
        return;
    }
    if (m_own_input != 0) {
        part = INPUT_PART;
    } else if (m_own_output != 0) {
        part = OUTPUT_PART;
    } else if (m_own_termination != 0) {
        part = TERMINATION_PART;
    } else {
        return;
    }
    (void)m_fpga.WriteConfig(m_bit, (current & ~part) | (m_image & part));
}

std::uint32_t CDigitalIo::ReadRegister() const
{
    std::uint32_t value = 0;
    if (m_mask != 0) {
        (void)m_fpga.ReadConfig(m_bit, value);
    }
    return value;
}

void CDigitalIo::WriteRegister(std::uint32_t value)
{
    if (m_mask != 0) {
        (void)m_fpga.WriteConfig(m_bit, value);
    }
}

void CDigitalIo::SelectPinSource(std::uint8_t source)
{
    if (m_mask != 0) {
        (void)m_fpga.WriteFpgaPinSelect(m_bit, source);
    }
}

void CDigitalIo::WriteInitialConfig()
{
    if (m_mask != 0) {
        (void)m_fpga.WriteConfig(m_bit, m_cfg);
    }
}

void CDigitalIo::SetOwnership(std::uint32_t ownership)
{
    m_own_whole = static_cast<std::uint8_t>(ownership & 0xFFu);
    m_own_input = static_cast<std::uint8_t>((ownership >> 8) & 0xFFu);
    m_own_output = static_cast<std::uint8_t>((ownership >> 16) & 0xFFu);
    m_own_termination = static_cast<std::uint8_t>((ownership >> 24) & 0xFFu);
    WriteConfig();
    UpdateDriveMask();
}

void CDigitalIo::Reapply()
{
    if (m_filter <= DIGITAL_IO_FILTER_MAXIMUM) {
        ApplyFilterBits();
        WriteConfig();
    }
    (void)SetTermination(m_termination);
    if (m_inversion <= 1) {
        ApplyInversionBit();
        WriteConfig();
    }
    (void)SetDirection(m_direction);
    (void)SetOutputSource(m_source);
}

void CDigitalIo::UpdateDriveMask()
{
    const bool driven = m_direction == 1 && m_own_whole != 0 && m_source <= SOURCE_5;
    Assign(m_manager.GetOutputWords().drive_mask, WordBit(m_number), driven);
}

void CDigitalIo::ApplyInversionBit()
{
    const bool inverted = m_direction == 0 && m_inversion != 0;
    Assign(m_image, INVERSION_BIT, ((m_cfg & INVERSION_BIT) != 0) != inverted);
}

void CDigitalIo::ApplyFilterBits()
{
    m_image = (m_image & ~FILTER_BITS) | (m_direction == 1 ? 0u : (m_filter & FILTER_BITS));
}
