// The handler of an ACTSource block: reads a drive signal into the block's
// output cell. Create makes the handler for the kind in the block's record.
#pragma once

#include <memory>

#include "Tessaform/CActionTableBlockHandler.h"

namespace Tessaform {

class CActionSource : public CActionTableBlockHandler
{
public:
    explicit CActionSource(CBlock& block);

    // The handler for the record's source kind. Every kind gets the none
    // source until the kinds' own handlers exist.
    static std::unique_ptr<CActionSource> Create(CBlock& block);

    void Stop() override {}
    std::uint32_t GetRunCount() const override { return 0; }
};

// Kind 0 and every kind without a handler: the output stays 0.
class CActionSourceNone : public CActionSource
{
public:
    using CActionSource::CActionSource;
    // Runs in the table's cyclic operation.
    void Execute() override;
};

}  // namespace Tessaform
