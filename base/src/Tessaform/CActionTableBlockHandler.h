// The common base of the action-table block handlers: the block they belong
// to, the cells they read and write, and the report of their last operation,
// which is the row's error record (time, status, keyword id and instance).
#pragma once

#include <cstdint>
#include <memory>

#include "EStatus.h"
#include "Tessaform/CBlockHandler.h"

class IAxis;

namespace Tessaform {

class CBlock;

class CActionTableBlockHandler : public CBlockHandler
{
public:
    struct SReport
    {
        std::uint64_t time = 0;  // steady clock, nanoseconds; 0 when cleared
        EStatus status = 0;
        std::uint16_t command_id = NO_COMMAND_ID;
        std::uint16_t instance = NO_INSTANCE;
    };

    // Takes the block's output cell and parameter record; the input cells
    // come from the record of the concrete handler.
    explicit CActionTableBlockHandler(CBlock& block);

    const SReport& GetReport() const { return m_report; }
    // Stamps the report with the time now; a successful report carries no
    // time (0), since only a failure's time is shown. Inline: the edge tasks
    // report on every write in the table's cycle.
    void SetReport(EStatus status, std::uint16_t command_id, std::uint16_t instance) final
    {
        m_report.time = status != STATUS_SUCCESS ? FailureTime() : 0;
        m_report.status = status;
        m_report.command_id = command_id;
        m_report.instance = instance;
    }
    // Takes a whole report, its time stamp included.
    void SetReport(const SReport& report) { m_report = report; }
    void ClearReport() final { m_report = SReport{}; }

    CBlock& GetBlock() const { return *m_block; }
    const double* GetInput0() const { return m_input0; }
    const double* GetInput1() const { return m_input1; }
    double* GetOutput() const { return m_output; }
    void* GetRecord() const { return m_record; }

    // The axis with a 1-based id of the block-model drive's axis manager;
    // none when the drive has no axis manager. An id beyond the axes throws
    // AssertException ("drive/src/CAxisManager", line 65), id 0
    // CIdAssertException.
    static IAxis* FindAxis(std::uint16_t id);

protected:
    void SetInputs(const double* input0, const double* input1)
    {
        m_input0 = input0;
        m_input1 = input1;
    }

private:
    // The steady clock in nanoseconds: the time of a failed report.
    static std::uint64_t FailureTime();

    SReport m_report;
    CBlock* m_block;
    const double* m_input0 = nullptr;
    const double* m_input1 = nullptr;
    double* m_output;
    void* m_record;
};

// Makes the handler of the block's kind (action source, condition or task)
// from the parameter record in force and gives it to the block, replacing
// (and deleting) the one before. Another type code fails an assertion.
void CreateHandler(CBlock& block);

}  // namespace Tessaform
