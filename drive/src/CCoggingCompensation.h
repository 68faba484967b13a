// The cogging compensation of one axis: the teach move over motion tasks 33
// and 34, the teach value, its parameters and its table. The compensation
// table, its keywords and the averaging histogram join with the control-loop
// component; here the teach calculation checks task 33 and writes both
// tasks' targets.
#pragma once

#include <array>
#include <utility>
#include <vector>
#include <cstdint>

#include "CMotionTask.h"
#include "EStatus.h"

class CAxisCommandData;
class CCommandList;

namespace Controls {

class CCoggingCompensation
{
public:
    static constexpr EStatus STATUS_INVALID_TEACH = 347;
    static constexpr std::uint16_t PARAMETER_FIRST = 149;
    static constexpr std::uint16_t PARAMETER_LAST = 152;

    explicit CCoggingCompensation(CMotionTask& tasks) : m_tasks(&tasks) {}

    CMotionTask& GetMotionTask() { return *m_tasks; }
    // The axis hands over its motion-task object before the registration.
    void SetMotionTask(CMotionTask& tasks) { m_tasks = &tasks; }
    // The compensation's keywords (none yet; they join with the control loops).
    void RegisterCommands(CCommandList& /*list*/, CAxisCommandData& /*data*/) {}
    // The teach histogram: 347 and nothing written while task 33's velocity,
    // acceleration or deceleration is 0.
    EStatus Calculate()
    {
        const CMotionTask::STask& teach = m_tasks->GetTask(CMotionTask::TASK_COGGING_TEACH);
        if (teach.velocity == 0 || teach.acceleration == 0 || teach.deceleration == 0) {
            return STATUS_INVALID_TEACH;
        }
        m_tasks->GetTask(CMotionTask::TASK_COGGING_START).position = 0;
        m_tasks->GetTask(CMotionTask::TASK_COGGING_TEACH).position = 0;
        return STATUS_SUCCESS;
    }
    std::uint16_t GetTeachValue() const { return m_teach_value; }
    // Keywords 149 to 152.
    EStatus SetParameter(std::uint16_t id, std::uint16_t value)
    {
        if (id < PARAMETER_FIRST || id > PARAMETER_LAST) {
            return 3;
        }
        m_parameters[id - PARAMETER_FIRST] = value;
        return STATUS_SUCCESS;
    }
    // The table from the current parameters, without a new teach.
    void RecomputeTable() { m_header = m_parameters; }
    const std::array<std::uint16_t, 4>& GetTableHeader() const { return m_header; }
    const std::array<std::int32_t, 4>& GetTableValues() const { return m_values; }
    // The teach guard: no teach is running here, so nothing blocks.
    EStatus GetTeachBlockedStatus(std::uint16_t /*requester*/) const { return STATUS_SUCCESS; }
    // A keyword whose change asks for a new table, with the guard that must
    // hold for it (none, modulo off, modulo on).
    enum class ReconfigGuard : std::uint8_t
    {
        None,
        NotModulo,
        Modulo
    };
    void SetReconfigIndirect(std::uint16_t keyword_id, ReconfigGuard guard)
    {
        m_reconfig_checks.push_back({keyword_id, guard});
    }
    const std::vector<std::pair<std::uint16_t, ReconfigGuard>>& GetReconfigChecks() const { return m_reconfig_checks; }

private:
    CMotionTask* m_tasks;
    std::uint16_t m_teach_value = 0;
    std::array<std::uint16_t, 4> m_parameters{};
    std::array<std::uint16_t, 4> m_header{};
    std::array<std::int32_t, 4> m_values{};
    std::vector<std::pair<std::uint16_t, ReconfigGuard>> m_reconfig_checks;
};

}  // namespace Controls
