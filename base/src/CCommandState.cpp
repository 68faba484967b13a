#include "CCommandState.h"

#include <bit>

#include "AssertException.h"
#include "CDebugVariable.h"

namespace {
constexpr const char* COMMAND_STATE_DEBUG_CLASS = "CCommandState";
}  // namespace

CCommandState::CCommandState(std::uint16_t axis_id, bool analog_source)
    : m_axis_id(axis_id), m_analog_source(analog_source ? 1 : 0)
{
    const auto instance = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(COMMAND_STATE_DEBUG_CLASS, instance, "u16_CurrOpCmd", &m_word);
    CDebugVariable::RegisterIndexed(COMMAND_STATE_DEBUG_CLASS, instance, "m_state", &m_state);
}

std::uint8_t CCommandState::GetOpMode() const
{
    switch (m_word & OP_MASK) {
    case OP_TORQUE: return Torque;
    case OP_VELOCITY: return Velocity;
    case OP_POSITION: return Position;
    default: VRX_FAIL_AT(ASSERT_PATH, 88);
    }
}

std::uint8_t CCommandState::GetCommandSource() const
{
    const std::uint16_t source = m_word & SOURCE_MASK;
    if (std::popcount(source) != 1) {
        VRX_FAIL_AT(ASSERT_PATH, 148);
    }
    return static_cast<std::uint8_t>(std::countr_zero(source) - 8);
}

std::uint16_t CCommandState::SourceToBit(std::uint8_t index)
{
    return index <= 5 ? static_cast<std::uint16_t>(SOURCE_SERVICE << index) : 0;
}

EStatus CCommandState::RequestOpMode(std::uint8_t index)
{
    if (index > m_highest_op_mode) {
        return CmdStatus::AboveMaximum;
    }
    if (HasPending()) {
        return CmdStatus::UnknownFault;
    }
    const auto bit = static_cast<std::uint16_t>(1U << index);
    if (bit != (m_word & OP_MASK)) {
        m_word = static_cast<std::uint16_t>(m_word | PENDING_OP_MODE);
        m_requested = static_cast<std::uint16_t>((m_word & SOURCE_MASK) | bit);
    }
    return STATUS_SUCCESS;
}

std::uint16_t CCommandState::RequestCommandWord(std::uint16_t word)
{
    if (HasPending()) {
        return 0x8005;
    }
    if (((word ^ m_word) & APPLIED_MASK) == 0) {
        return 2;
    }
    std::uint16_t pending = 0;
    if ((word & OP_MASK) != 0 && (word & OP_MASK) != (m_word & OP_MASK)) {
        pending = PENDING_OP_MODE;
    }
    if ((word & SOURCE_MASK) != 0 && (word & SOURCE_MASK) != (m_word & SOURCE_MASK)) {
        pending = static_cast<std::uint16_t>(pending | PENDING_SOURCE);
    }
    m_word = static_cast<std::uint16_t>(m_word | pending);
    m_requested = word;
    return 1;
}

void CCommandState::ApplyCommand(std::uint16_t source_bit, std::uint16_t op_bit)
{
    m_requested = 0;
    m_word = static_cast<std::uint16_t>(m_word & ~PENDING_MASK);
    if (source_bit != 0) {
        m_word = static_cast<std::uint16_t>((m_word & OP_MASK) | source_bit);
        NotifyObservers();
    }
    if (op_bit != 0) {
        m_word = static_cast<std::uint16_t>((m_word & SOURCE_MASK) | op_bit);
        NotifyObservers();
    }
    m_applied = m_word;
    m_extra_word = 0;
    m_state = 0;
    m_extra_half = 0;
}

EStatus CCommandState::ValidateCommandWord(std::uint16_t word)
{
    const std::uint16_t op = word & OP_MASK;
    const std::uint16_t source = word & SOURCE_MASK;
    if ((op == OP_TORQUE || op == OP_VELOCITY) && source == SOURCE_GEARING) {
        return CmdStatus::WrongOperationMode;
    }
    const bool one_op = op == OP_TORQUE || op == OP_VELOCITY || op == OP_POSITION;
    const bool one_source = source == SOURCE_SERVICE || source == SOURCE_FIELDBUS || source == SOURCE_GEARING ||
                            source == SOURCE_ANALOG || source == SOURCE_GANTRY;
    if (one_op && one_source) {
        return (word & ~APPLIED_MASK) != 0 ? CmdStatus::InvalidData : STATUS_SUCCESS;
    }
    return CmdStatus::InvalidData;
}

void CCommandState::FillAllowedSources()
{
    m_allowed_sources = {Service, Fieldbus, ElectronicGearing};
    if (m_analog_source != 0) {
        m_allowed_sources.push_back(Analog);
    }
    if (m_axis_id > 1) {
        m_allowed_sources.push_back(Gantry);
    }
}
