#include "Tessaform/CActionCondition.h"

#include <cmath>

#include "Log.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"

namespace Tessaform {

namespace {

// The input of a block whose record names no source cell.
constexpr double NO_INPUT = 0.0;

// The limit below which a double converts to a 64-bit integer.
constexpr double INT64_LIMIT = 9223372036854775808.0;

template <class THandler>
std::unique_ptr<CActionCondition> ActionConditionMake(CBlock& block)
{
    return std::make_unique<THandler>(block);
}

template <class THandler>
std::unique_ptr<CActionCondition> ActionConditionMake(CBlock& block, std::uint8_t memory)
{
    return std::make_unique<THandler>(block, memory);
}

}  // namespace

CActionCondition::CActionCondition(CBlock& block)
    : CActionTableBlockHandler(block), m_input(&NO_INPUT), m_output(&m_discard)
{
    if (const auto* record = block.GetParameterRecord<SActConditionParameters>()) {
        SetInputs(record->input, nullptr);
        if (record->input != nullptr) {
            m_input = record->input;
        }
        m_value = record->value;
        m_value_used = record->value_used;
    }
    if (GetOutput() != nullptr) {
        m_output = GetOutput();
    }
}

std::uint32_t CActionCondition::ToBits(double value)
{
    if (!(std::fabs(value) < INT64_LIMIT)) {
        return 0;
    }
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

std::unique_ptr<CActionCondition> CActionCondition::Create(CBlock& block)
{
    const auto* record = block.GetParameterRecord<SActConditionParameters>();
    if (record == nullptr) {
        return ActionConditionMake<CActionConditionAlwaysTrue>(block);
    }
    switch (record->type) {
    case 0:
        return ActionConditionMake<CActionConditionAlwaysTrue>(block);
    case 1:
    case 107:
        return ActionConditionMake<CActionConditionIsFalse>(block);
    case 2:
    case 106:
        return ActionConditionMake<CActionConditionIsTrue>(block);
    case 3:
        return ActionConditionMake<CActionConditionLesser>(block);
    case 4:
        return ActionConditionMake<CActionConditionGreater>(block);
    case 5:
    case 104:
        return ActionConditionMake<CActionConditionIsRisingEdge>(block, 1);
    case 9:
        return ActionConditionMake<CActionConditionIsRisingEdge>(block, 0);
    case 6:
    case 105:
        return ActionConditionMake<CActionConditionIsFallingEdge>(block, 1);
    case 10:
        return ActionConditionMake<CActionConditionIsFallingEdge>(block, 0);
    case 7:
        return ActionConditionMake<CActionConditionGreaterEdge>(block, 1);
    case 8:
        return ActionConditionMake<CActionConditionLesserEdge>(block, 1);
    case 11:
    case 108:
        return ActionConditionMake<CActionConditionMatchesExactly>(block);
    case 12:
    case 109:
        return ActionConditionMake<CActionConditionMatchesExactlyRisingEdge>(block, 1);
    case 110:
        return ActionConditionMake<CActionConditionMatchesExactlyFallingEdge>(block, 1);
    case 100:
        return ActionConditionMake<CActionConditionIsAnyBitRisingEdge>(block, 1);
    case 101:
        return ActionConditionMake<CActionConditionIsAnyBitFallingEdge>(block, 1);
    case 102:
        return ActionConditionMake<CActionConditionIsAnyBitFollows>(block);
    case 103:
        return ActionConditionMake<CActionConditionIsAnyBitInverts>(block);
    default:
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", TEXT_TYPE_UNRECOGNIZED);
        return ActionConditionMake<CActionConditionAlwaysTrue>(block);
    }
}

void CActionConditionAlwaysTrue::Execute()
{
    Write(true);
}

void CActionConditionIsFalse::Execute()
{
    Write(!IsHigh());
}

void CActionConditionIsTrue::Execute()
{
    Write(IsHigh());
}

void CActionConditionLesser::Execute()
{
    Write(Input() < Value());
}

void CActionConditionGreater::Execute()
{
    Write(Input() > Value());
}

void CActionConditionMatchesExactly::Execute()
{
    Write(Input() == Value());
}

void CActionConditionIsAnyBitFollows::Execute()
{
    Write(ToBits(Input()) != ToBits(Value()));
}

void CActionConditionIsAnyBitInverts::Execute()
{
    Write(ToBits(Input()) == ToBits(Value()));
}

void CActionConditionIsRisingEdge::Execute()
{
    if (!IsHigh()) {
        Write(false);
        m_memory = 0;
        return;
    }
    Write(m_memory == 0);
    m_memory = 1;
}

void CActionConditionIsFallingEdge::Execute()
{
    if (IsHigh()) {
        Write(false);
        m_memory = 0;
        return;
    }
    Write(m_memory == 0);
    m_memory = 1;
}

void CActionConditionGreaterEdge::Execute()
{
    const bool above = Input() > Value();
    Write(above && m_memory == 0);
    m_memory = above ? 1 : 0;
}

void CActionConditionLesserEdge::Execute()
{
    const bool below = Input() < Value();
    Write(below && m_memory == 0);
    m_memory = below ? 1 : 0;
}

void CActionConditionMatchesExactlyRisingEdge::Execute()
{
    if (Input() != Value()) {
        Write(false);
        m_memory = 0;
        return;
    }
    Write(m_memory == 0);
    m_memory = 1;
}

void CActionConditionMatchesExactlyFallingEdge::Execute()
{
    if (Input() == Value()) {
        Write(false);
        m_memory = 0;
        return;
    }
    Write(m_memory == 0);
    m_memory = 1;
}

void CActionConditionIsAnyBitRisingEdge::Execute()
{
    if (ValueUsed() && ToBits(Input()) != ToBits(Value())) {
        Write(m_memory == 0);
        m_memory = 1;
        return;
    }
    Write(false);
    m_memory = 0;
}

void CActionConditionIsAnyBitFallingEdge::Execute()
{
    if (ValueUsed() && ToBits(Input()) == ToBits(Value())) {
        Write(m_memory == 0);
        m_memory = 1;
        return;
    }
    Write(false);
    m_memory = 0;
}

}  // namespace Tessaform
