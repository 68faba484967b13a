#include "ActionTable/CActionTable.h"

#include "ActionTable/CAction.h"
#include "ActionTable/CResources.h"
#include "ActionTable/Commands.h"
#include "AssertException.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CReadOnlyCommand.h"
#include "CSetCommandData.h"
#include "CWriteOnlyCommand.h"
#include "Tessaform/CModel.h"

namespace ActionTable {

namespace {

constexpr std::int32_t NV_ORDER_LAST = 3;
constexpr std::uint8_t CMDDELAY_TIMEOUT_SECONDS = 30;

}  // namespace

CActionTable::CActionTable(CResources& resources, std::uint64_t time_base) : CTable(resources, time_base) {}

void CActionTable::LinkModel(std::shared_ptr<Tessaform::CModel> model)
{
    LinkRows(model, SOURCE_PATH, LINE_NO_MODEL, LINE_TOO_FEW_BLOCKS);
}

void CActionTable::RegisterCommands(CCommandList& list)
{
    RegisterRowCommands(list);
    CResources& resources = GetResources();
    const bool row_one_active = resources.GetDefaultOutputId() != 0 && !CHwInterface::IsStartupOverrideActive();
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(GetRowCount()); ++n) {
        CAction* row = GetAction(static_cast<std::uint8_t>(n));
        const auto instance = static_cast<std::uint16_t>(n);
        auto* active = new ActionActiveCommand(*row, resources.m_active_id, NAME_ACTIVE, instance,
                                               n == 1 && row_one_active, resources.GetAttributes(resources.m_active_id));
        active->SetNvOrder(NV_ORDER_LAST);
        list.RegisterCommand(active);

        auto* run_count = new CReadOnlyCommand<std::uint32_t>(
            ID_RUNCOUNT, NAME_RUNCOUNT, instance, 0, ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnType<CAction, std::uint32_t>>(
                row, [](CAction* r) { return r->GetRunCount(); }));
        run_count->SetInUseCallback([row] { return row->IsInUse(); });
        list.RegisterCommand(run_count);

        RegisterRowTextCommands(list, n);
    }
    list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::MakeSingleInstance(
        ID_RUNNING, NAME_RUNNING, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CActionTable, std::uint32_t>>(
            this, [](CActionTable* t) { return t->GetRunningRows(); })));
    CCommand* delay = CWriteOnlyCommand<std::uint16_t>::MakeSingleInstance(
        ID_CMDDELAY, NAME_CMDDELAY, ATT_WRITEONLY | ATT_INT16, static_cast<std::uint32_t>(ATT_NOLIST >> 32), FieldbusDataType::Integer,
        std::make_shared<CSetCmdDataReturnEStatus<CActionTable, std::uint16_t>>(
            this, [](CActionTable* t, std::uint16_t value) { return t->SetCommandDelay(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(CMDDELAY_MIN, CMDDELAY_MAX));
    delay->SetUnits(UNITS_CMDDELAY);
    delay->SetExtendedTimeout(CMDDELAY_TIMEOUT_SECONDS);
    list.RegisterCommand(delay);
}

void CActionTable::Execute()
{
    std::uint32_t running = 0;
    for (const auto& row : Rows()) {
        if (row->IsStopRequested() != 0) {
            row->CarryOutStop();
            continue;
        }
        if (row->IsActive() == 0) {
            continue;
        }
        if (RunRow(*row)) {
            running |= 1U << (row->GetRowNumber() - 1);
        }
    }
    SetRunningRows(running);
}

EStatus CActionTable::SetCommandDelay(std::uint16_t delay)
{
    if (delay < CMDDELAY_MIN) {
        return CmdStatus::BelowMinimum;
    }
    if (delay > CMDDELAY_MAX) {
        return CmdStatus::AboveMaximum;
    }
    return STATUS_SUCCESS;
}

}  // namespace ActionTable
