// The work a block does when its model runs it, made from the block's
// parameter record. The action-table blocks carry one each.
#pragma once

#include <cstdint>

namespace Tessaform {

class CBlockHandler
{
public:
    CBlockHandler() = default;
    CBlockHandler(const CBlockHandler&) = delete;
    CBlockHandler& operator=(const CBlockHandler&) = delete;

    // One run; runs in the table's cyclic operation.
    virtual void Execute() = 0;
    // Ends what the handler started.
    virtual void Stop() = 0;
    // Edge-triggered runs so far.
    virtual std::uint32_t GetRunCount() const = 0;
    virtual bool IsBusy() const { return false; }
    virtual bool IsRunning() const { return false; }
    // True when the handler acts on every run while its condition holds.
    virtual bool IsContinuous() const { return false; }
    virtual ~CBlockHandler() = default;
};

}  // namespace Tessaform
