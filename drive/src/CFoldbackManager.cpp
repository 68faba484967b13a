#include "CFoldbackManager.h"

#include <algorithm>
#include <memory>

#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"

namespace
{

using CmdPolicy::Getter;

constexpr const char* FOLDBACK_MANAGER_UNITS_AMPS = " [Arms]";
constexpr const char* FOLDBACK_MANAGER_UNITS_PERCENT = " [%]";
// The thresholds' upper limit in user thousandths (100.000 Arms).
constexpr std::uint64_t THRESHOLD_MAXIMUM_USER = 100000;

} // namespace

CFoldbackManager::CFoldbackManager(std::uint16_t axis_id, FlashDataStorage* storage)
    : m_drive(axis_id, storage), m_motor(axis_id, storage), m_axis_id(axis_id)
{
}

std::int32_t CFoldbackManager::GetSmallerPeak() const
{
    return std::min(m_drive.GetPeakCurrent(), m_motor.GetPeakCurrent());
}

void CFoldbackManager::ApplyLevels()
{
    const std::int32_t warning = std::max(m_fault_threshold, std::min(m_warning_threshold, GetSmallerPeak()));
    for (CFoldbackBase* model : {static_cast<CFoldbackBase*>(&m_drive), static_cast<CFoldbackBase*>(&m_motor)}) {
        model->SetFaultLevel(m_fault_threshold);
        model->SetWarningLevel(warning);
    }
}

EStatus CFoldbackManager::SetWarningThreshold(std::int32_t threshold)
{
    m_warning_threshold = threshold;
    ApplyLevels();
    return STATUS_SUCCESS;
}

EStatus CFoldbackManager::SetFaultThreshold(std::int32_t threshold)
{
    m_user_fault_threshold = threshold;
    m_fault_threshold = std::min(threshold, GetSmallerPeak());
    ApplyLevels();
    return STATUS_SUCCESS;
}

void CFoldbackManager::ApplyPeakCurrent(std::int32_t peak)
{
    m_fault_threshold = std::min({GetSmallerPeak(), peak, m_user_fault_threshold});
    ApplyLevels();
}

void CFoldbackManager::RegisterCommands(CCommandList& list)
{
    const CId axis(m_axis_id);
    const auto current = CConvert::GetCurrentConverter(axis);
    std::uint64_t maximum = THRESHOLD_MAXIMUM_USER;
    if (current == nullptr || current->ToInternalInPlace(maximum) != STATUS_SUCCESS) {
        maximum = 0;
    }
    const auto limits =
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, static_cast<std::int32_t>(static_cast<std::int64_t>(maximum)));

    const auto read_only_current = [&](std::uint16_t id, const char* name, std::uint64_t flags,
                                       std::function<std::int32_t(CFoldbackManager*)> function) {
        auto* command = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(id, name, m_axis_id, flags, 0,
                                                                              FieldbusDataType::Real, Getter<std::int32_t>(this, std::move(function)),
                                                                              current);
        command->SetUnits(FOLDBACK_MANAGER_UNITS_AMPS);
        list.RegisterCommand(command);
    };
    const auto load = [&](std::uint16_t id, const char* name, std::function<std::int32_t(CFoldbackManager*)> function) {
        auto* command = new CReadOnlyCommand<std::int32_t>(id, name, m_axis_id, 0, ATT_RECORDABLE | ATT_FLOAT, 0,
                                                           FieldbusDataType::Real, Getter<std::int32_t>(this, std::move(function)));
        command->SetUnits(FOLDBACK_MANAGER_UNITS_PERCENT);
        list.RegisterCommand(command);
    };
    const auto threshold = [&](std::uint16_t id, const char* name, std::int32_t default_value,
                               std::function<std::int32_t(CFoldbackManager*)> get, std::function<EStatus(CFoldbackManager*, std::int32_t)> set) {
        auto* command = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            id, name, m_axis_id, default_value, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, Getter<std::int32_t>(this, std::move(get)),
            std::make_shared<CSetCmdDataReturnEStatus<CFoldbackManager, std::int32_t>>(this, std::move(set)), current, limits);
        command->SetUnits(FOLDBACK_MANAGER_UNITS_AMPS);
        list.RegisterCommand(command);
    };

    read_only_current(120, "AXIS#.IL.MIFOLD", ATT_RECORDABLE | ATT_FLOAT,
                      [](CFoldbackManager* m) { return m->m_motor.GetFoldCurrent(); });
    load(121, "AXIS#.IL.MI2T", [](CFoldbackManager* m) { return m->m_motor.GetLoadPercent(); });
    read_only_current(107, "AXIS#.IL.DIFOLD", ATT_RECORDABLE | ATT_FLOAT,
                      [](CFoldbackManager* m) { return m->m_drive.GetFoldCurrent(); });
    load(108, "AXIS#.IL.DI2T", [](CFoldbackManager* m) { return m->m_drive.GetLoadPercent(); });
    read_only_current(110, "AXIS#.IL.IFOLD", ATT_RECORDABLE | ATT_FLOAT, [](CFoldbackManager* m) { return m->m_fold_current; });
    threshold(
        133, "AXIS#.IL.FOLDWTHRESH", 0, [](CFoldbackManager* m) { return m->m_warning_threshold; },
        [](CFoldbackManager* m, std::int32_t value) { return m->SetWarningThreshold(value); });
    threshold(
        132, "AXIS#.IL.FOLDFTHRESHU", GetSmallerPeak(), [](CFoldbackManager* m) { return m->m_user_fault_threshold; },
        [](CFoldbackManager* m, std::int32_t value) { return m->SetFaultThreshold(value); });
    read_only_current(131, "AXIS#.IL.FOLDFTHRESH", ATT_FLOAT, [](CFoldbackManager* m) { return m->m_fault_threshold; });
}
