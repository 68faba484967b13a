#include "ActionTable/CTable.h"

#include <new>

#include "ActionTable/CResources.h"
#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CService.h"
#include "CStatusMessage.h"
#include "FormatElapsedTime.h"
#include "Log.h"
#include "Tessaform/CActionTableBlockHandler.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"

namespace ActionTable {

namespace {

// The handler of a row's task block that keeps the row's error record; null
// while the row is not linked or was never switched on.
Tessaform::CActionTableBlockHandler* TaskHandler(const CAction& row)
{
    const Tessaform::CBlock* block = row.GetTaskManager().GetBlock();
    if (block == nullptr) {
        return nullptr;
    }
    return dynamic_cast<Tessaform::CActionTableBlockHandler*>(block->GetHandler());
}

}  // namespace

CTable::CTable(CResources& resources, std::uint64_t time_base) : m_resources(&resources), m_time_base(time_base)
{
    m_rows.reserve(ROW_COUNT);
    for (std::int32_t row = 1; row <= static_cast<std::int32_t>(ROW_COUNT); ++row) {
        std::unique_ptr<CAction> action(new (std::nothrow) CAction(row, resources));
        if (action == nullptr) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_NO_ROW_MEMORY, static_cast<int>(row));
            return;
        }
        if (m_rows.size() == ROW_COUNT) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_ROW_NOT_ADDED, static_cast<int>(row));
            return;
        }
        m_rows.push_back(std::move(action));
    }
}

CTable::~CTable() = default;

CAction* CTable::GetAction(std::uint8_t row) const
{
    if (row == 0 || row > m_rows.size()) {
        return nullptr;
    }
    return m_rows[row - 1].get();
}

void CTable::LinkRows(const std::shared_ptr<Tessaform::CModel>& model, const char* path, int no_model_line,
                      int too_few_blocks_line)
{
    VRX_ASSERT_AT(model != nullptr, path, no_model_line);
    VRX_ASSERT_AT(model->m_built_block_count >= static_cast<std::int32_t>(3 * m_rows.size()), path,
                  too_few_blocks_line);
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        CAction& row = *m_rows[k];
        row.GetSourceManager().Link(model->m_block_objects[3 * k].get(), row.GetRowNumber());
        row.GetConditionManager().Link(model->m_block_objects[3 * k + 1].get(), row.GetRowNumber());
        row.GetTaskManager().Link(model->m_block_objects[3 * k + 2].get(), row.GetRowNumber());
    }
}

void CTable::PrintRecord(CCharBuf& output, const CAction& row) const
{
    const Tessaform::CActionTableBlockHandler::SReport& report = TaskHandler(row)->GetReport();
    const SElapsedTime time = FormatElapsedTime(report.time + m_time_base);
    const char* name = "";
    if (report.command_id != 0 && m_resources->GetService() != nullptr &&
        m_resources->GetService()->GetCommandList() != nullptr) {
        const CExpected<CCommand*> command =
            m_resources->GetService()->GetCommandList()->GetCommand(report.command_id, report.instance);
        if (command.HasValue()) {
            name = command.Value()->GetName();
        }
    }
    output.Printf(TEXT_RECORD, time.days, time.hours, time.minutes, time.seconds, time.milliseconds,
                  time.microseconds, name, static_cast<int>(report.status), CStatusMessage::GetText(report.status));
}

EStatus CTable::PrintRowError(CCharBuf& output, CId row)
{
    const CAction* action = row.Get() > 0xFF ? nullptr : GetAction(static_cast<std::uint8_t>(row.Get()));
    const Tessaform::CActionTableBlockHandler* handler = action != nullptr ? TaskHandler(*action) : nullptr;
    if (handler != nullptr && handler->GetReport().status != STATUS_SUCCESS) {
        PrintRecord(output, *action);
    } else {
        output.Printf("%s", TEXT_NO_ERROR);
    }
    return STATUS_SUCCESS;
}

bool CTable::AnyRowError() const
{
    for (const auto& row : m_rows) {
        const Tessaform::CActionTableBlockHandler* handler = TaskHandler(*row);
        if (handler != nullptr && handler->GetReport().status != STATUS_SUCCESS &&
            handler->GetReport().command_id != 0) {
            return true;
        }
    }
    return false;
}

EStatus CTable::PrintErrors(CCharBuf& output)
{
    bool printed = false;
    for (const auto& row : m_rows) {
        const Tessaform::CActionTableBlockHandler* handler = TaskHandler(*row);
        if (handler == nullptr || handler->GetReport().status == STATUS_SUCCESS ||
            handler->GetReport().command_id == 0) {
            continue;
        }
        if (printed) {
            output.Printf("\r\n");
        }
        output.Printf("%d, ", static_cast<int>(row->GetRowNumber()));
        PrintRecord(output, *row);
        printed = true;
    }
    if (!printed) {
        output.Printf("%s", TEXT_NO_ERRORS);
    }
    return STATUS_SUCCESS;
}

void CTable::OnAxisNotification(std::uint8_t value, CId /*axis*/)
{
    if (value != AXIS_WARNINGS_CLEARED) {
        return;
    }
    for (const auto& row : m_rows) {
        if (Tessaform::CActionTableBlockHandler* handler = TaskHandler(*row)) {
            handler->ClearReport();
        }
    }
}

}  // namespace ActionTable
