// The sequencer: a state machine of 32 event rows. Each row runs in one
// sequencer state (or in all, event state 0); the rows' tasks may change the
// state, a task with an outstanding keyword job holds the sequencer, and a
// task error is handled by the configurable error action. Keywords run on
// service_thread; Execute belongs to the drive's cyclic task, and the stop
// request is the hand-over between the two.
#pragma once

#include <cstdint>
#include <memory>

#include "ActionTable/CTable.h"
#include "EStatus.h"

class CCommand;

namespace ActionTable {

class CSequencer : public CTable
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CSequencer";
    static constexpr int LINE_NO_MODEL = 95;
    static constexpr int LINE_TOO_FEW_BLOCKS = 96;
    static constexpr std::uint16_t ID_EVENT_STATE = 290;
    static constexpr std::uint16_t ID_ACTIVE = 274;
    static constexpr std::uint16_t ID_STATE = 275;
    static constexpr std::uint16_t ID_ACTIVE_EVENTS = 276;
    static constexpr std::uint16_t ID_DELAYED_EVENT = 277;
    static constexpr std::uint16_t ID_ERROR_EVENT = 278;
    static constexpr std::uint16_t ID_ERROR_EVENT_STATUS = 279;
    static constexpr std::uint16_t ID_TASK_ERROR_ACTION = 280;
    static constexpr std::uint16_t ID_TASK_ERROR_STATE = 281;
    static constexpr std::uint8_t STATE_LOWEST = 1;
    static constexpr std::uint8_t STATE_HIGHEST = 64;

    enum class ErrorAction : std::uint8_t
    {
        Stop = 0,
        Ignore = 1,
        GoToErrorState = 2
    };

    CSequencer(CResources& resources, std::uint64_t time_base);

    // Binds the event rows to the sequencer model's blocks; asserts without
    // a model (line 95) or with too few blocks (line 96).
    void LinkModel(std::shared_ptr<Tessaform::CModel> model) override;
    void RegisterCommands(CCommandList& list) override;
    void Execute() override;

    // "SEQ1.ACTIVE": 0 only requests the stop; 1 switches every configured
    // row on and the sequencer with them. Runs on service_thread.
    EStatus SetActive(bool active);
    bool IsActive() const { return m_active != 0; }
    // 1 to 64 are stored, others answer 3.
    EStatus SetState(std::uint8_t state);
    std::uint8_t GetState() const { return m_state; }
    // 306 while the sequencer is active, else 0: the check every blocked
    // keyword asks before a write.
    EStatus GetChangeBlockedStatus() const;
    // A task's block status after its row ran: true when the cycle ends here.
    bool CheckTaskStatus(CAction& row);

    bool IsStopRequested() const { return m_stop_request != 0; }
    std::uint8_t GetDelayedEvent() const { return m_delayed_event; }
    std::uint8_t GetErrorEvent() const { return m_error_event; }
    EStatus GetErrorEventStatus() const { return m_error_event_status; }
    ErrorAction GetErrorAction() const { return m_error_action; }
    std::uint8_t GetTaskErrorState() const { return m_task_error_state; }

private:
    // Attaches the sequencer's blocked check to a keyword and registers it.
    void RegisterBlockedCommand(CCommandList& list, std::unique_ptr<CCommand> command);
    // Every row and the sequencer stop.
    void StopAll();

    std::uint8_t m_default_error_action = 0;
    std::uint8_t m_highest_error_action = 2;
    std::uint8_t m_lowest_error_action = 0;
    std::uint8_t m_initial_state = 1;
    std::uint8_t m_state = 1;
    ErrorAction m_error_action = ErrorAction::Stop;
    std::uint8_t m_task_error_state = 1;
    std::uint8_t m_error_event = 0;
    EStatus m_error_event_status = 0;
    std::uint8_t m_active = 0;
    std::uint8_t m_stop_request = 0;
    std::uint8_t m_delayed_event = 0;
};

}  // namespace ActionTable
