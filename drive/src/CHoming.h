// The homing of one axis: it searches, with the axis's trajectory generator,
// for the reference the homing mode chooses (current position, limit switch,
// home switch, hard stop, index pulse or zero angle), sets the position
// command to HOME.P there and moves to HOME.P + HOME.DIST. The search is a
// chain of state functions stepped once per control cycle.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CTrajGenerator.h"
#include "EStatus.h"

class CAxisCommandData;
class CCaptureChannel;
class CCommandList;

class CSmartFeedbackAdapter;
struct SAxisPosition;

class CHoming
{
public:
    static constexpr std::uint16_t MODE_FROM_SOURCE_AXIS = 19;
    // Status bits.
    static constexpr std::uint32_t STATUS_RUNNING = 0x1;
    static constexpr std::uint32_t STATUS_HOME_SET = 0x2;
    static constexpr std::uint32_t STATUS_DONE = 0x4;
    static constexpr std::uint32_t STATUS_FAILED = 0x8;
    static constexpr std::uint32_t STATUS_FAULT_ABORT = 0x10;
    static constexpr std::uint32_t STATUS_NO_STATE = 0x20;
    // Warning bits.
    static constexpr std::uint32_t WARNING_INDEX_NOT_FOUND = 0x20;
    static constexpr std::uint32_t WARNING_SWITCH_NOT_FOUND = 0x40;
    static constexpr std::uint32_t WARNING_FAILED = 0x200;
    static constexpr std::int64_t SEARCH_DISTANCE = 4294967295LL;

    struct SParameters
    {
        std::uint16_t capture_state = 0;
        std::uint8_t capture_changed = 0;
        std::uint8_t clear_request = 0;
        std::uint8_t hard_stop_hit = 0;
        std::int64_t window_upper = 0;
        std::int64_t window_lower = 0;
        std::int64_t max_distance = 0;       // HOME.MAXDIST
        std::uint16_t mode = 0;              // HOME.MODE
        std::uint32_t velocity = 268436;     // HOME.V
        std::uint32_t acceleration = 44740;  // HOME.ACC
        std::uint32_t deceleration = 44740;  // HOME.DEC
        std::uint8_t home_switch_input = 0;
        std::int64_t position = 0;            // HOME.P
        std::int64_t distance = 0;            // HOME.DIST
        std::int64_t error_threshold = 536870912;  // HOME.PERRTHRESH
        std::uint16_t direction = 1;          // HOME.DIR
        std::uint8_t home_switch_active = 0;
        std::uint8_t switch_latch = 0;
        std::uint16_t creep_factor = 32768;  // HOME.CREEPFACTOR as a feed rate
        std::uint32_t single_turn_angle = 0;
        std::int64_t zero_angle_home = 0;
        std::int64_t angle_offset = 0;
        std::uint32_t status = 0;
        std::uint16_t peak_current = 141;  // HOME.IPEAK
    };

    // What the axis samples when it starts a homing.
    struct SStartInputs
    {
        std::int64_t position_error = 0;
        std::uint32_t single_turn_angle = 0;
        std::uint8_t positive_limit = 0;
        std::uint8_t negative_limit = 0;
    };

    // The position record is the axis's: the homing reads the axis direction
    // factor from it, and the record reads the homing status word through
    // the address of the own parameter block that the homing stores there.
    CHoming(std::uint16_t axis_id, CTrajGenerator& generator, SAxisPosition& position);
    virtual ~CHoming() = default;
    CHoming(const CHoming&) = delete;
    CHoming& operator=(const CHoming&) = delete;

    // The homing keywords (runs on main).
    void RegisterCommands(CCommandList& list, CAxisCommandData& data);

    SParameters& GetOwnParameters() { return m_own; }
    SParameters& GetActiveParameters() { return *m_active; }
    void SetActiveParameters(SParameters& block) { m_active = &block; }
    std::vector<std::uint16_t>& GetAllowedModes() { return m_allowed_modes; }
    std::uint16_t GetSourceAxis() const { return m_source_axis; }
    void SetSourceAxis(std::uint16_t axis) { m_source_axis = axis; }
    // Modes that need the homing peak current.
    static bool NeedsPeakCurrent(std::uint16_t mode) { return mode == 8 || mode == 9 || mode == 10 || mode == 12; }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // The capture channel reserved for this axis (set by the drive core).
    void SetCaptureChannel(CCaptureChannel* channel) { m_capture = channel; }
    // The own parameter block of another axis (set by the axis manager);
    // a mode-19 start checks its homing source axis's mode with it.
    using BlockLookup = std::function<SParameters*(std::uint16_t axis)>;
    void SetBlockLookup(BlockLookup lookup) { m_block_of_axis = std::move(lookup); }

    // ---- start, stop, abort and the cycle ----
    // Arms the first move of a homing the axis has prepared; 0 or the
    // status of SelectFirstState.
    EStatus StartHoming();
    EStatus SelectFirstState();
    EStatus ArmIndexCapture();
    void DisarmIndexCapture();
    // One control cycle; true when the homing failed or was aborted.
    bool UpdateCycle(std::int32_t& velocity, std::int64_t& position, std::uint32_t& status);
    EStatus StopHoming();
    EStatus AbortHoming();
    // The motion holder's names for the two.
    EStatus Abort() { return AbortHoming(); }
    EStatus Stop() { return StopHoming(); }
    void SetMaxDistanceWindow(std::int64_t start);
    void DisarmMaxDistanceWindow() { m_max_distance_armed = 0; }
    std::uint8_t IsMaxDistanceArmed() const { return m_max_distance_armed; }
    void TakeStartInputs(const SStartInputs& inputs);
    // What the last start handed over, as the homing keeps it.
    SStartInputs GetStartInputs() const;
    MoveCommand& Move() { return m_move; }
    void SetSearchDirection(bool positive) { m_search_positive = positive ? 1 : 0; }
    std::uint8_t& AtHome() { return m_at_home; }
    std::uint32_t& Status() { return m_active->status; }
    std::uint8_t GetSignal() const { return m_signal_exec; }
    std::uint8_t GetFirstState() const { return m_first_state; }

    // The position a homing starts from (synchronised on a motion change).
    std::int64_t& StartPosition() { return m_start_position; }

    // ---- what the axis reads and sets ----
    bool IsRunning() const { return (m_active->status & STATUS_RUNNING) != 0; }
    void SetRunning(bool running)
    {
        m_active->status = running ? (m_active->status | STATUS_RUNNING) : (m_active->status & ~STATUS_RUNNING);
    }
    std::uint32_t GetStatusBits() const { return m_active->status; }
    // A fault reaction aborts a running homing.
    void SetFaultAbort() { m_active->status |= STATUS_FAULT_ABORT; }
    // Clearing the axis faults asks the next idle cycle to drop the failure
    // bits of the status word.
    void RequestStatusClear() { m_active->clear_request = 1; }
    // The homing warning word (the axis reports it without bits 0 and 1).
    std::uint32_t& WarningLatch() { return m_warning_word; }
    // The reference-pulse source: the smart feedback adapter serving the
    // position feedback, whose capture then serves the homing; null: the
    // homing's own capture channel.
    void UseAdapter(CSmartFeedbackAdapter* adapter)
    {
        m_adapter = adapter;
        m_use_adapter = adapter != nullptr ? 1 : 0;
    }
    CSmartFeedbackAdapter* GetAdapter() const { return m_adapter; }
    std::uint8_t UsesAdapter() const { return m_use_adapter; }

private:
    using State = void (CHoming::*)();
    SParameters& P() { return *m_active; }
    bool WrongWaySearch() const;
    bool WrongWayBackOff() const;
    bool LimitAhead() const;
    bool LimitReleased() const;
    bool LimitBehind() const;
    bool LimitInTravel() const;
    bool HardStop() const;
    bool HardStopInTravel() const;
    void DoStep();
    void Halt() { (void)m_generator.Halt(); }
    void StopGenerator() { (void)m_generator.Stop(); }
    void StartMoveTo(std::int64_t target);
    void SetPosition(std::int64_t position);
    void Creep() { m_generator.SetFeedRate(P().creep_factor); }
    void ReverseSearch();
    void ReverseAndRestart();
    void FinishOk();
    void FinishFailed();
    void Fail(std::uint32_t bits, State next);
    const SParameters& AngleBlock() const;
    std::int64_t ZeroAngleOffset(bool ahead);
    std::int64_t Mode15Offset();

    void MoveFromHere();
    void SearchLimit();
    void StopAtLimit();
    void BackOffLimit();
    void SearchIndex();
    void WaitStopThenReverse();
    void SearchIndexReversed();
    void SearchHomeSwitch();
    void LeaveLimit();
    void LeaveHomeSwitch();
    void ApproachSwitchEdge();
    void CreepToSwitchRelease();
    void SearchHardStop();
    void AfterHardStop();
    void SearchSwitchOrHardStop();
    void ReverseFromHardStop();
    void SearchSwitchReversed();
    void StopThenMoveHome();
    void FinalOffsetMove();
    void FinalMove();
    void FinalLimitStop();
    void FailStop();
    void MarkHomed();

    std::uint16_t m_axis_id;
    CTrajGenerator& m_generator;
    SAxisPosition& m_position;
    std::uint8_t m_positive_limit = 0;
    std::uint8_t m_negative_limit = 0;
    std::uint8_t m_search_positive = 0;
    std::uint8_t m_at_home = 0;
    std::int32_t m_velocity_command = 0;
    std::int64_t m_position_command = 0;
    std::uint32_t m_generator_state = 0;
    std::uint8_t m_step_result = 0;
    std::int64_t m_position_error = 0;
    std::vector<std::uint16_t> m_allowed_modes;
    std::uint16_t m_source_axis = 1;
    std::uint16_t m_angle_divisor = 2;
    std::uint8_t m_stop_done = 0;
    std::uint8_t m_stopping = 0;
    std::uint8_t m_start_pending = 0;
    MoveCommand m_move{0, 0, 0, 44740, 44740};
    std::uint8_t m_signal_exec = 0;
    State m_state = nullptr;
    std::uint8_t m_first_state = 0;
    SParameters m_own;
    SParameters* m_active = &m_own;
    CCaptureChannel* m_capture = nullptr;
    std::uint16_t m_previous_capture = 0;
    std::uint32_t m_warning_word = 0;
    std::uint8_t m_max_distance_armed = 0;
    std::int64_t m_start_position = 0;
    BlockLookup m_block_of_axis;
    CSmartFeedbackAdapter* m_adapter = nullptr;
    std::uint8_t m_use_adapter = 0;
};
