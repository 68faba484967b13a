// The handler of an ACTTask block: acts on the drive while its condition
// input is non-zero. It counts its edge-triggered runs, keeps a running flag
// and holds the eight prepared keyword requests of a command buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTableBlockHandler.h"

namespace Tessaform {

class CActionTask : public CActionTableBlockHandler
{
public:
    explicit CActionTask(CBlock& block);

    // The handler for the record's task kind. Every kind gets the none task
    // until the kinds' own handlers exist.
    static std::unique_ptr<CActionTask> Create(CBlock& block);

    void Stop() override {}
    std::uint32_t GetRunCount() const override { return m_run_count; }
    bool IsRunning() const override { return m_running != 0; }

protected:
    std::uint32_t m_run_count = 0;
    std::uint8_t m_running = 0;
    CPreparedCommandList m_commands{};
};

// Does nothing.
class CActionTaskNone : public CActionTask
{
public:
    using CActionTask::CActionTask;
    // Runs in the table's cyclic operation.
    void Execute() override {}
};

}  // namespace Tessaform
