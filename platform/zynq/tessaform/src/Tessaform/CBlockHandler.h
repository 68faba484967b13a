// The work a block does when its model runs it, made from the block's
// parameter record. The action-table blocks carry one each.
#pragma once

#include <cstdint>

#include "EStatus.h"

namespace Tessaform {

class CBlockHandler
{
public:
    // The report's keyword id and instance when no keyword job is reported.
    static constexpr std::uint16_t NO_COMMAND_ID = 0;
    static constexpr std::uint16_t NO_INSTANCE = 1;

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
    // The report of the handler's last keyword job: the status with the
    // job's keyword id and instance. Handlers that keep no report ignore it.
    virtual void SetReport(EStatus /*status*/, std::uint16_t /*command_id*/, std::uint16_t /*instance*/) {}
    virtual void ClearReport() {}
    virtual ~CBlockHandler() = default;
};

}  // namespace Tessaform
