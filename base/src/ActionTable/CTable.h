// The frame both tables share: 32 rows of source, condition and task, the
// table's resources, the mask of rows whose task runs and the time base of
// the rows' error texts. CActionTable and CSequencer add the linking to
// their model, their keywords and their cycle. Keywords run on
// service_thread; Execute belongs to the drive's cyclic task.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable/CAction.h"
#include "CId.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
namespace Tessaform {
class CModel;
}

namespace ActionTable {

class CResources;

class CTable
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CTable";
    static constexpr std::size_t ROW_COUNT = 32;
    static constexpr const char* TEXT_NO_ROW_MEMORY = "Failed to allocate memory for Action object %d";
    static constexpr const char* TEXT_ROW_NOT_ADDED = "Failed to add Action object %d to Action Table vector";
    static constexpr const char* TEXT_NO_ERROR = "No error";
    static constexpr const char* TEXT_NO_ERRORS = "No errors";
    static constexpr const char* TEXT_RECORD = "%.2dd:%.2dh:%.2dm:%.2ds:%.3dms:%.3dus, %s, [%04d] %s";
    // The axis notification of cleared warnings.
    static constexpr std::uint8_t AXIS_WARNINGS_CLEARED = 4;

    // Builds the 32 rows; `time_base` (nanoseconds) is added to the time
    // stamps of the rows' error records.
    CTable(CResources& resources, std::uint64_t time_base);
    virtual ~CTable();
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    // Binds the rows to the blocks of a loaded model. Runs on main at
    // start-up.
    virtual void LinkModel(std::shared_ptr<Tessaform::CModel> model) = 0;
    // The frame's row keywords first, then the table's own. Runs on main.
    virtual void RegisterCommands(CCommandList& list) = 0;
    // One cycle over the rows; runs in the drive's cyclic task.
    virtual void Execute() = 0;

    // The row for 1 to 32, null otherwise.
    CAction* GetAction(std::uint8_t row) const;
    std::size_t GetRowCount() const { return m_rows.size(); }

    // The texts of "#.ERROR" and ".ERRORS"; both answer 0. Run on
    // service_thread.
    EStatus PrintRowError(CCharBuf& output, CId row);
    EStatus PrintErrors(CCharBuf& output);
    // True when any row's error record holds an error (".ERRORS" lists it).
    bool AnyRowError() const;

    // Observer of every axis: cleared warnings (value 4) clear every row's
    // error record. Runs on service_thread.
    void OnAxisNotification(std::uint8_t value, CId axis);

    std::uint32_t GetRunningRows() const { return m_running_rows; }
    std::uint64_t GetTimeBase() const { return m_time_base; }
    CResources& GetResources() const { return *m_resources; }

protected:
    // The row keywords of both tables under the resources' prefix: kinds and
    // ids, the per-row parameter keywords and the error texts.
    void RegisterRowCommands(CCommandList& list);
    // The action table's per-row text keywords ("#.SOURCETEXT",
    // "#.TASKTEXT") of one row.
    void RegisterRowTextCommands(CCommandList& list, std::int32_t row);
    // Binds row k to blocks 3k, 3k+1 and 3k+2 of the model; asserts at the
    // table's path and lines without a model or with fewer blocks than three
    // per row.
    void LinkRows(const std::shared_ptr<Tessaform::CModel>& model, const char* path, int no_model_line,
                  int too_few_blocks_line);
    // Runs the row's source, condition and task blocks; true when the row
    // is still active and its task handler reports a running task. Inline:
    // it runs for every active row in every cycle.
    static bool RunRow(CAction& row)
    {
        row.GetSourceManager().ExecuteBlock();
        row.GetConditionManager().ExecuteBlock();
        row.GetTaskManager().ExecuteBlock();
        const Tessaform::CBlockHandler* handler = row.GetTaskManager().GetBlock()->GetHandler();
        return row.IsActive() != 0 && handler != nullptr && handler->IsRunning();
    }
    void SetRunningRows(std::uint32_t mask) { m_running_rows = mask; }
    const std::vector<std::unique_ptr<CAction>>& Rows() const { return m_rows; }

private:
    // One error record in the format of the error texts.
    void PrintRecord(CCharBuf& output, const CAction& row) const;

    std::vector<std::unique_ptr<CAction>> m_rows;
    CResources* m_resources;
    std::uint32_t m_running_rows = 0;
    std::uint64_t m_time_base;
};

}  // namespace ActionTable
