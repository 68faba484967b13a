// The motion task table of one axis: 35 tasks (0..31 the user's, 32 the
// fieldbus task, 33 and 34 the cogging compensation's teach move and move
// to the teach start), the copy of the task being run, and the sequencing
// that starts a task, hands its move to the trajectory generator, follows it
// cycle by cycle and chains it to the following task.
#pragma once

#include <array>
#include <cstdint>

#include "CTrajGenerator.h"
#include "EStatus.h"

class CAxisCommandData;
class CCaptureChannel;
class CCharBuf;
class CCommand;
class CCommandList;

// One entry of the table.
struct MotionTaskEntry
{
    std::uint8_t number = 0;
    std::int64_t position = 0;      // "P", internal position units
    std::int32_t velocity = 0;      // "V", four times the internal velocity
    std::uint32_t control = 0;      // MotionTaskControlWord
    std::uint32_t acceleration = 0;
    std::uint32_t deceleration = 0;
    std::uint8_t next = 0;          // following task, 255 none
    std::uint16_t wait_time = 0;    // "TNEXT", milliseconds
    std::uint8_t capture = 0;       // 0 none, 1 or 2 the capture channel
};

// The bits of a task's control word.
namespace MotionTaskControlWord {
inline constexpr std::uint32_t TYPE_MASK = 0xF;
inline constexpr std::uint32_t NEXT_VALID = 0x10;
inline constexpr std::uint32_t TRANSITION_MASK = 0x3E0;
inline constexpr std::uint32_t RESERVED_MASK = 0xC00;
inline constexpr std::uint32_t DISALLOW_INTERRUPT = 0x2000;
inline constexpr std::uint32_t NON_ZERO_START_VELOCITY = 0x4000;
inline constexpr std::uint32_t VELOCITY_SOURCE = 0x10000;
inline constexpr std::uint32_t BLEND_BITS = 0x300;
}  // namespace MotionTaskControlWord

class CMotionTask
{
public:
    static constexpr const char* SOURCE_PATH = "drive/src/CMotionTask";
    static constexpr const char* DEBUG_CLASS = "CMotionTask";
    static constexpr const char* TEXT_BAD_TYPE = "Bad MotionTask ControlWord type [%d]";
    static constexpr const char* TEXT_BAD_TRANSITION = "Bad MotionTask ControlWord transition [%d]";

    static constexpr std::uint16_t TASK_COUNT = 35;
    static constexpr std::uint8_t USER_TASK_LAST = 31;
    static constexpr std::uint16_t TASK_COGGING_TEACH = 33;
    static constexpr std::uint16_t TASK_COGGING_START = 34;
    static constexpr std::uint8_t NO_TASK = 255;
    static constexpr std::uint32_t INITIAL_RATE = 44740;
    static inline std::uint8_t FieldbusTaskNumber = 32;

    // Status word bits.
    static constexpr std::uint32_t STATUS_ACTIVE = 0x1;
    static constexpr std::uint32_t STATUS_FINAL = 0x2;
    static constexpr std::uint32_t STATUS_IN_POSITION = 0x4;
    static constexpr std::uint32_t STATUS_START_FAILED = 0x8;
    static constexpr std::uint32_t STATUS_AT_VELOCITY = 0x10;
    static constexpr std::uint32_t STATUS_TARGET_PASSED = 0x20;
    static constexpr std::uint32_t STATUS_EXCEPTION = 0x40;
    // Task error bits.
    static constexpr std::uint32_t ERROR_FOLLOWING_FAILED = 0x8;
    static constexpr std::uint32_t ERROR_TARGET_CROSSED = 0x10;
    static constexpr std::uint32_t ERROR_ACTIVATION_FAILED = 0x100;
    static constexpr std::uint32_t ERROR_MODULO_RANGE = 0x2000;
    static constexpr std::uint32_t ERROR_SOFTWARE_LIMITS = 0x4000;
    static constexpr std::uint32_t ERROR_INVALID_CONTROL = 0x8000;
    static constexpr std::uint32_t ERROR_ACTIVATION_PENDING = 0x40000;

    // Kept for the cogging compensation, which reads and writes its two
    // entries directly.
    using STask = MotionTaskEntry;

    CMotionTask(std::uint16_t axis, CTrajGenerator& generator);
    CMotionTask(const CMotionTask&) = delete;
    CMotionTask& operator=(const CMotionTask&) = delete;

    // Keywords 621-636 and 639-646 (position indexer); 663-668 (with a
    // fieldbus). Run on the service thread.
    void RegisterCommands(CCommandList& list, CAxisCommandData& data);
    void RegisterFieldbusCommands(CCommandList& list, CAxisCommandData& data);
    // The drive's capture channels 1 and 2 (handed over by the drive core).
    void SetCaptureChannels(CCaptureChannel* first, CCaptureChannel* second);

    // ---- the table ----
    // The entry of a number below TASK_COUNT (others take task 0's place).
    MotionTaskEntry& GetTask(std::uint16_t number) { return m_tasks[number < TASK_COUNT ? number : 0]; }
    EStatus ClearTask(std::uint8_t index);
    EStatus ClearAllTasks();
    EStatus SetCaptureChannel(std::uint8_t index, std::uint8_t channel);
    void UpdateCaptureClaim(std::uint8_t index);
    bool IsTaskEmpty(std::uint16_t index) const;
    std::int8_t GetRunningTask() const;
    bool IsTaskRunning(std::uint16_t index) const;
    EStatus PrintTaskLine(std::uint16_t index, CCharBuf& output);

    // ---- control-word views (keyword values) ----
    std::uint8_t GetType(std::uint16_t index) const;
    void SetType(std::uint16_t index, std::uint8_t type);
    std::uint8_t GetTransition(std::uint16_t index) const;
    void SetTransition(std::uint16_t index, std::uint8_t transition);
    std::uint8_t GetControlBit(std::uint16_t index, std::uint32_t bit) const;
    void SetControlBit(std::uint16_t index, std::uint32_t bit, std::uint8_t value);
    std::int8_t GetNext(std::uint16_t index) const;
    void SetNext(std::uint16_t index, std::int8_t next);
    void SetControlWord(std::uint16_t index, std::uint32_t word);
    std::int32_t GetVelocity(std::uint16_t index) const;
    void SetVelocity(std::uint16_t index, std::int32_t velocity);
    bool IsFieldbusTaskRepeating() const;
    void SetFieldbusTaskRepeating(bool repeat);

    // ---- execution ----
    EStatus CheckTask(const MotionTaskEntry& entry) const;
    EStatus StartTask(std::uint8_t number);
    EStatus ContinueTask();
    bool StopTask();
    EStatus SetFieldbusControlWord(std::uint32_t word);
    // One control cycle. Runs in the control task; allocates nothing.
    void UpdateCycle(std::int32_t& velocity, std::int64_t& position, std::uint32_t& status);
    // The target of absolute position p in the modulo range, placed from the
    // current position c by the modulo direction mode; false when p lies
    // outside the range.
    bool ComputeModuloTarget(std::int64_t p, std::int64_t c, std::int64_t& target) const;
    bool IsOutsideSoftwareLimits(std::int64_t position) const;
    std::uint32_t AdjustTransition(std::uint32_t word);

    // ---- state read and written by the axis and the motion holder ----
    const MotionTaskEntry& GetCurrentTask() const { return m_current; }
    std::uint32_t& StatusWord() { return m_status; }
    std::uint32_t& TaskErrorWord() { return m_task_error; }
    std::uint8_t& ResumeFlag() { return m_resume; }
    std::uint8_t& EnableResetFlag() { return m_enable_reset; }
    std::uint8_t& ActiveFlag() { return m_active; }
    std::uint8_t& StopActiveFlag() { return m_stop_active; }
    std::uint8_t& PendingStartTask() { return m_pending_start; }
    // A started task the next cycle has still to take over.
    bool IsStartPending() const { return m_pending_start != NO_TASK; }
    std::uint8_t& MotionTaskStart() { return m_motion_task_start; }
    std::uint16_t& FeedRate() { return m_feed_rate; }
    std::uint8_t GetRunningTaskNumber() const { return m_running_task; }
    std::int64_t GetPreviousTarget() const { return m_previous_target; }
    std::int64_t GetTaskTarget() const { return m_task_target; }
    std::uint8_t GetFieldbusStartFlag() const { return m_fieldbus_start; }
    void SetModulo(bool enabled, std::int64_t minimum, std::int64_t maximum)
    {
        m_modulo = enabled ? 1 : 0;
        m_modulo_min = minimum;
        m_modulo_max = maximum;
    }
    // Absolute targets are taken as they are again; the bounds stay.
    void ClearModulo() { m_modulo = 0; }
    bool IsModulo() const { return m_modulo != 0; }
    void SetSoftwareLimits(bool check, std::int64_t minimum, std::int64_t maximum)
    {
        m_check_limits = check ? 1 : 0;
        m_limit_min = minimum;
        m_limit_max = maximum;
    }
    std::uint8_t& ModuloDirection() { return m_modulo_mode; }
    std::int64_t& SettlePosition() { return m_settle_position; }
    std::int32_t& SettleVelocity() { return m_settle_velocity; }
    CTrajGenerator& GetGenerator() { return m_generator; }
    std::uint16_t GetAxisId() const { return m_axis; }

private:
    void ResetEntry(MotionTaskEntry& entry);
    CCaptureChannel* Channel(std::uint8_t channel) const;
    // Releases the entry's capture channel when the entry holds its claim
    // (nothing when another task does) and hands the claim to the next
    // registration task that names the channel.
    void LetGoOfCapture(std::uint8_t index);
    EStatus SetupMove();
    // The target of a relative type: the resumed move's target, or the base
    // plus the position.
    std::int64_t RelativeTarget(std::int64_t base);
    bool SwitchPointReached(std::int32_t velocity);
    bool StartConditionMet();
    void StartFollowingTask();
    void FailStart();
    void RegisterTaskKeywords(CCommandList& list, CAxisCommandData& data);

    CTrajGenerator& m_generator;
    std::uint16_t m_axis;
    std::array<MotionTaskEntry, TASK_COUNT> m_tasks{};
    MotionTaskEntry m_current{};
    std::uint32_t m_pending_fieldbus_word = 0;
    std::uint8_t m_pending_fieldbus = 0;
    std::uint8_t m_fieldbus_start = 0;
    MoveCommand m_move{};
    std::uint8_t m_running_task = 0;
    std::uint8_t m_motion_task_start = 0;
    std::int64_t m_captured_position = 0;
    std::int64_t m_reference_position = 0;
    std::uint16_t m_feed_rate = 0xFFFF;
    std::int64_t m_task_target = 0;
    std::int64_t m_previous_target = 0;
    std::int64_t m_modulo_min = 0;
    std::int64_t m_modulo_max = 0;
    std::int64_t m_limit_min = 0;
    std::int64_t m_limit_max = 0;
    std::uint32_t m_status = 0;
    std::int32_t m_velocity_command = 0;
    std::int64_t m_position_command = 0;
    std::uint32_t m_generator_state = 0;
    std::uint8_t m_modulo_mode = 0;
    std::uint8_t m_modulo = 0;
    std::uint8_t m_check_limits = 0;
    std::uint8_t m_active = 0;
    std::uint8_t m_start_next = 0;
    std::uint8_t m_trigger_following = 0;
    std::uint32_t m_wait_counter = 0;
    std::uint8_t m_stop_active = 0;
    std::uint8_t m_pending_start = NO_TASK;
    std::int64_t m_settle_position = 0x80000000LL;
    std::int32_t m_settle_velocity = 1073741;
    std::uint32_t m_task_error = 0;
    std::uint8_t m_resume = 0;
    std::uint8_t m_relative_to_previous = 0;
    std::uint8_t m_enable_reset = 0;
    std::int32_t m_external_velocity = 0;
    std::uint8_t m_action_selected = 0;
    std::uint8_t m_action_selected_running = 0;
    std::array<CCaptureChannel*, 2> m_capture_channels{};
    std::array<std::uint8_t, 2> m_capture_waiting{NO_TASK, NO_TASK};
    CCommand* m_acc_command = nullptr;
    CCommand* m_dec_command = nullptr;
    CCommand* m_p_command = nullptr;
    CCommand* m_v_command = nullptr;
};
