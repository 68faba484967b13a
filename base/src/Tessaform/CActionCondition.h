// The handler of an ACTCondition block: compares the source value and writes
// 1 or 0 into the block's output cell. Create makes the handler for the
// condition type in the block's record.
#pragma once

#include <memory>

#include "Tessaform/CActionTableBlockHandler.h"

namespace Tessaform {

class CActionCondition : public CActionTableBlockHandler
{
public:
    explicit CActionCondition(CBlock& block);

    // The handler for the record's condition type. Every type gets the
    // always-true condition until the types' own handlers exist.
    static std::unique_ptr<CActionCondition> Create(CBlock& block);

    void Stop() override {}
    std::uint32_t GetRunCount() const override { return 0; }
};

// Writes 1 on every run.
class CActionConditionAlwaysTrue : public CActionCondition
{
public:
    using CActionCondition::CActionCondition;
    // Runs in the table's cyclic operation.
    void Execute() override;
};

}  // namespace Tessaform
