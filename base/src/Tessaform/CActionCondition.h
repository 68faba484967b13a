// The handler of an ACTCondition block: compares the source value (its input)
// with the condition value and writes 1 or 0 into the block's output cell,
// which the row's task reads. Create makes the handler for the condition type
// in the block's record; edge types keep one memory bit between runs.
#pragma once

#include <cstdint>
#include <memory>

#include "Tessaform/CActionTableBlockHandler.h"

namespace Tessaform {

class CActionCondition : public CActionTableBlockHandler
{
public:
    static constexpr const char* LOG_PATH = "base/src/Tessaform/CActionCondition";
    static constexpr const char* TEXT_TYPE_UNRECOGNIZED = "Tessaform action condition type unrecognized";

    // Copies the condition value and the value-used flag from the record.
    explicit CActionCondition(CBlock& block);

    // The handler for the record's condition type; an unknown type logs an
    // error and gets the always-true handler. A block without a record gets
    // the always-true handler as well.
    static std::unique_ptr<CActionCondition> Create(CBlock& block);

    // Nothing to end: a condition only tests its input when the table runs it.
    void Stop() override {}
    std::uint32_t GetRunCount() const override { return 0; }

    // x and v truncated toward zero and taken modulo 2^32 (the bit word a
    // 32-bit source delivers); NaN and values beyond the 64-bit range give 0.
    static std::uint32_t ToBits(double value);

protected:
    // The source value; a block without an input cell reads 0.
    double Input() const { return *m_input; }
    double Value() const { return m_value; }
    bool ValueUsed() const { return m_value_used != 0; }
    // High: the input equals the value when the value is used, else it is
    // not zero.
    bool IsHigh() const { return ValueUsed() ? Input() == m_value : Input() != 0.0; }
    void Write(bool result) const { *m_output = result ? 1.0 : 0.0; }

private:
    const double* m_input;
    double* m_output;
    double m_value = 0.0;
    std::uint8_t m_value_used = 0;
    // Takes the writes of a block without an output cell.
    double m_discard = 0.0;
};

// The edge types' memory bit; its start value depends on the type.
class CActionConditionWithMemory : public CActionCondition
{
public:
    CActionConditionWithMemory(CBlock& block, std::uint8_t memory) : CActionCondition(block), m_memory(memory) {}

protected:
    std::uint8_t m_memory;
};

// Every class's Execute runs in the table's cyclic operation.

// Writes 1 on every run.
class CActionConditionAlwaysTrue : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

class CActionConditionIsFalse : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

class CActionConditionIsTrue : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

class CActionConditionLesser : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

class CActionConditionGreater : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

class CActionConditionMatchesExactly : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

// Any bit of the input word differs from the value word.
class CActionConditionIsAnyBitFollows : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

// The input word equals the value word.
class CActionConditionIsAnyBitInverts : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    void Execute() override;
};

// 1 on the run where the input turns high, after the memory saw it low.
class CActionConditionIsRisingEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

// 1 on the run where the input turns low, after the memory saw it high.
class CActionConditionIsFallingEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

class CActionConditionGreaterEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

class CActionConditionLesserEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

class CActionConditionMatchesExactlyRisingEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

class CActionConditionMatchesExactlyFallingEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

// Fires once when the value is used and the input word differs from it.
class CActionConditionIsAnyBitRisingEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

// Fires once when the value is used and the input word equals it.
class CActionConditionIsAnyBitFallingEdge : public CActionConditionWithMemory
{
public:
    using CActionConditionWithMemory::CActionConditionWithMemory;
    void Execute() override;
};

}  // namespace Tessaform
