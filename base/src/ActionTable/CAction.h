// One row of a table: the holders of its source, task and condition, its
// active flag and stop request, and the row's observers that pass a change
// of one holder on to the other two. Keyword writes reach it on
// service_thread; the flags are shared with the table's cyclic operation
// without a lock (the stop request is the hand-over).
#pragma once

#include <cstdint>

#include "ActionTable/ActionTableKinds.h"
#include "ActionTable/CCondition.h"
#include "ActionTable/CSource.h"
#include "ActionTable/CTask.h"
#include "EStatus.h"

namespace ActionTable {

class CResources;

class CAction
{
public:
    static constexpr std::uint8_t EVENT_STATE_NEVER = 255;
    static constexpr std::uint8_t EVENT_STATE_HIGHEST = 64;
    static constexpr const char* TEXT_NO_SOURCE = "Failed to create CSourceNone object in CSourceManager initialization";
    static constexpr const char* TEXT_NO_TASK = "Failed to create CTaskNone object in CTaskManager initialization";
    static constexpr const char* TEXT_NO_CONDITION =
        "Failed to create CConditionNone object in CConditionManager initialization";
    static constexpr const char* TEXT_ACTIVATION_FAILED = "Row %d could not be activated: %s";

    CAction(std::int32_t row, CResources& resources);
    ~CAction() = default;
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    // The setter of "#.ACTIVE": 252 for an invalid configuration, 254 while
    // a handler still works, the task's activation status, else 0. Never
    // throws: a handler that cannot be made answers 252. Runs on
    // service_thread.
    EStatus SetActive(std::uint8_t active);
    std::uint8_t IsActive() const { return m_active; }
    // The row as its user last set it, the form the parameter files keep:
    // 1 while it is active, has not been switched off since (its stop
    // request waits for the cycle) and can still run (valid source and task).
    std::uint8_t IsSwitchedOn() const;
    std::uint8_t IsStopRequested() const { return m_stop_request; }
    // The cyclic side carries out a stop request: both flags cleared and the
    // task block stopped. Runs in the table's cyclic operation.
    void CarryOutStop();

    // The setters of "#.SOURCE" and "#.TASK". A kind the row holds keeps
    // the row's source, condition and task settings (the write switches the
    // row off, as every write of its configuration does); another kind
    // makes the new object. Run on service_thread.
    EStatus SetSourceType(SourceType kind);
    EStatus SetTaskType(TaskType kind);
    // "SEQ1.EVENT#.STATE": 0, 1 to 64 and 255 are stored, others answer 3.
    EStatus SetEventState(std::uint8_t state);
    std::uint8_t GetEventState() const { return m_event_state; }

    // The task handler's run count; 0 without linked block or handler.
    std::uint32_t GetRunCount() const;
    // In-use predicate of "ACTION#.RUNCOUNT".
    bool IsInUse() const;

    // The row's observers of its three holders. Run on service_thread.
    void OnSourceChanged(CSourceManager::ParameterType::Values value);
    void OnConditionChanged(CConditionManager::ParameterType::Values value);
    void OnTaskChanged(CTaskManager::ParameterType::Values value);

    CSourceManager& GetSourceManager() { return m_source; }
    CTaskManager& GetTaskManager() { return m_task; }
    CConditionManager& GetConditionManager() { return m_condition; }
    const CSourceManager& GetSourceManager() const { return m_source; }
    const CTaskManager& GetTaskManager() const { return m_task; }
    const CConditionManager& GetConditionManager() const { return m_condition; }
    CResources& GetResources() const { return *m_resources; }
    std::int32_t GetRowNumber() const { return m_row; }

private:
    // Stop request once the drive is operational, else the flag at once.
    void SwitchOff();
    // Rebuilds the three handlers; false (logged) when one cannot be made.
    bool RebuildHandlers();

    CSourceManager m_source;
    CTaskManager m_task;
    CConditionManager m_condition;
    std::uint8_t m_active = 0;
    std::uint8_t m_stop_request = 0;
    CResources* m_resources;
    std::int32_t m_row;
    std::uint8_t m_event_state = EVENT_STATE_NEVER;
};

}  // namespace ActionTable
