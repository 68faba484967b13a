// The handler of an ACTTask block: acts on the drive while its condition
// input is non-zero. It counts its edge-triggered runs, keeps a running flag
// and holds the eight prepared keyword requests of a command buffer. Create
// makes the class of the record's task kind; each class finds the keyword
// objects it acts on when it is made, so that Execute only reads its inputs,
// calls the keyword and writes its status.
#pragma once

#include <cstdint>
#include <memory>

#include "EStatus.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTableBlockHandler.h"

class CCommand;
class CCommandHandler;
class IAxis;

namespace Tessaform {

class CActionTask : public CActionTableBlockHandler
{
public:
    static constexpr const char* LOG_PATH = "base/src/Tessaform/CActionTask";
    static constexpr const char* TEXT_KIND_UNRECOGNIZED = "Tessaform action source type unrecognized";
    // The action-failure messages: their numbers in the message table of the
    // interrupt-level log, which holds their texts.
    static constexpr std::uint32_t MESSAGE_MOTION_TASK_FAILED = 0;
    static constexpr std::uint32_t MESSAGE_STOP_FAILED = 2;
    static constexpr std::uint32_t MESSAGE_ENABLE_FAILED = 4;
    static constexpr std::uint32_t MESSAGE_BRAKE_TEST_FAILED = 10;
    static constexpr std::uint32_t MESSAGE_DISABLE_FAILED = 21;

    // The ids of the keywords the tasks act on that have no name.
    static constexpr std::uint16_t ID_ANALOG_OUTPUT_COMMAND = 12;
    static constexpr std::uint16_t ID_ADD_GEARING_POSITION = 351;
    static constexpr std::uint16_t ID_BRAKE_RELEASE_REQUEST = 571;
    static constexpr std::uint16_t ID_JOG_COMMAND = 1219;
    static constexpr std::uint16_t ID_CONTROLLED_STOP = 1235;
    static constexpr std::uint16_t ID_CONTROLLED_STOP_CLEAR = 1238;
    static constexpr std::uint16_t ID_DIGITAL_OUTPUT_STATE = 1239;
    static constexpr std::uint16_t ID_DIO_STATE = 1240;
    static constexpr std::uint16_t ID_CMD_SOURCE_OP_MODE = 1260;
    static constexpr std::uint16_t ID_ENABLE_AXIS = 1262;

    explicit CActionTask(CBlock& block);

    // The handler for the record's task kind; an unknown kind logs an error
    // and gets the none task, as does a block without a record. A required
    // id of 0 throws CIdAssertException.
    static std::unique_ptr<CActionTask> Create(CBlock& block);

    // Nothing to end: each run hands its keyword job over whole; the keyword
    // itself owns what the job started.
    void Stop() override {}
    std::uint32_t GetRunCount() const override { return m_run_count; }
    bool IsRunning() const override { return m_running != 0; }
    bool IsContinuous() const override { return m_continuous; }

    // The feedrate word (65535 = 100 %) of an analog input in internal units
    // (26112 per 10 V) and a gain in percent per volt; clamped to 0..65535
    // before it becomes an integer.
    static std::uint16_t Feedrate(double input, double gain);
    // The command-source and op-mode word of a code (0 for an unknown code).
    static std::uint16_t CmdSourceOpModeWord(double code);

protected:
    // A task that acts on every run while its condition holds (see
    // CActionTaskContinuous); the flag spares the cycle a virtual call.
    CActionTask(CBlock& block, bool continuous);

    // A keyword the task acts on: the object (null when the drive has none
    // there), its id and instance.
    struct SKeyword
    {
        CCommand* command = nullptr;
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
    };

    // The keyword of an id at an instance of the drive's command list.
    static SKeyword Find(std::uint16_t id, std::uint16_t instance);
    // The keyword of a name; a '#' in the name stands for the instance
    // number, the object is the one at that instance.
    static SKeyword FindByName(const char* name, std::uint16_t instance);
    // The drive's job queue, null when the drive has none.
    static CCommandHandler* FindJobQueue();

    // The record's id as a required instance (0 throws CIdAssertException).
    static std::uint16_t RequiredId(const SActTaskParameters& record);

    const SActTaskParameters* Record() const { return m_record; }
    double Input0() const { return GetInput0() != nullptr ? *GetInput0() : 0.0; }
    double Input1() const { return GetInput1() != nullptr ? *GetInput1() : 0.0; }

    // Steps 1 and 2 of a run: false (running flag cleared) when the
    // condition is 0; else the run is counted and the flag set.
    bool BeginRun();
    // Step 2 alone.
    void CountRun();

    // The keyword operations; each writes its status into the block status
    // and the report. A keyword the drive lacks answers status 1.
    EStatus WriteDirect(const SKeyword& keyword, std::uint64_t value);
    // The keyword's run-action entry with the requesting source and one
    // argument (the third value is 0).
    EStatus RunAction(const SKeyword& keyword, std::uint32_t source, std::uint32_t argument);
    // The element entry of an array action keyword ("AXIS#.MT.MOVE": the
    // element is the motion task), with the tasks' requester.
    EStatus RunElementAction(const SKeyword& keyword, std::uint32_t element);
    // How a job reaches its keyword: as the keyword object, which the queue
    // runs with requester 1; or by id and instance with the job's argument
    // as the requester, for an action that takes its source from there.
    enum class EJobTarget : std::uint8_t { Object, ArgumentAsRequester };
    // Sets the block status to 305 and posts a write job on the keyword
    // whose completion is the block's ReportStatus. A keyword the drive lacks
    // or a refused post reports its status at once.
    void PostJob(const SKeyword& keyword, std::uint64_t value, std::uintptr_t argument, bool sets_pending = true,
                 EJobTarget target = EJobTarget::Object);
    void Report(EStatus status, const SKeyword& keyword);

    // Posts one of the action-failure messages, with a value when given, to
    // the interrupt-level log (nothing while it is absent or its ISR source
    // is off): the table cycle must not format text.
    static void LogFailure(std::uint32_t message);
    static void LogFailure(std::uint32_t message, std::uint64_t value);

    std::uint32_t m_run_count = 0;
    std::uint8_t m_running = 0;
    CPreparedCommandList m_commands{};

private:
    const SActTaskParameters* m_record = nullptr;
    CCommandHandler* m_job_queue = nullptr;
    bool m_continuous = false;
};

// The base of the kinds that count no runs (their run count stays 0).
class CActionTaskContinuous : public CActionTask
{
public:
    explicit CActionTaskContinuous(CBlock& block) : CActionTask(block, true) {}
};

// Every class's Execute runs in the table's cyclic operation.

// Does nothing.
class CActionTaskNone : public CActionTask
{
public:
    using CActionTask::CActionTask;
    void Execute() override {}
};

// Runs the common step with one direct write of a fixed value.
class CActionTaskWriteEdge : public CActionTask
{
public:
    CActionTaskWriteEdge(CBlock& block, std::uint16_t keyword_id, std::uint64_t value);
    CActionTaskWriteEdge(CBlock& block, SKeyword keyword, std::uint64_t value);
    void Execute() override;

private:
    SKeyword m_keyword;
    std::uint64_t m_value;
};

// Writes 1 while the condition holds and 0 otherwise, on every run.
class CActionTaskWriteLevel : public CActionTaskContinuous
{
public:
    CActionTaskWriteLevel(CBlock& block, std::uint16_t keyword_id);
    void Execute() override;

private:
    SKeyword m_keyword;
};

// Runs a keyword's action with a fixed argument; a failure logs its message.
class CActionTaskRunAction : public CActionTask
{
public:
    // How a failure is logged: without a value, with the argument, or with
    // the status.
    enum class ELogValue : std::uint8_t { None, Argument, Status };
    // The entry the keyword's action implements: the run entry, whose
    // argument is the requesting source, or the element entry of an array
    // action, whose argument is the element.
    enum class EEntry : std::uint8_t { Run, Element };

    // `failure`: the number of the failure message.
    CActionTaskRunAction(CBlock& block, SKeyword keyword, std::uint32_t argument, std::uint32_t failure,
                         ELogValue log_value, EEntry entry = EEntry::Run);
    void Execute() override;

private:
    SKeyword m_keyword;
    std::uint32_t m_argument;
    std::uint32_t m_failure;
    ELogValue m_log_value;
    EEntry m_entry;
};

// Posts one keyword job per run while the condition holds; a pending job
// keeps the row running after the condition dropped.
class CActionTaskJob : public CActionTask
{
public:
    // sets_pending: the block status becomes 305 before each post.
    CActionTaskJob(CBlock& block, SKeyword keyword, std::uint64_t value, std::uintptr_t argument,
                   bool sets_pending = true, EJobTarget target = EJobTarget::Object);
    void Execute() override;

protected:
    // Points the job at another instance of its keyword.
    void Retarget(std::uint16_t instance);

private:
    SKeyword m_keyword;
    std::uint64_t m_value;
    std::uintptr_t m_argument;
    bool m_sets_pending;
    EJobTarget m_target;
};

// Homing: the axis is taken from the record's id again at every run, so a
// task id changed while the row is active homes the new axis. The homing
// job reports its own progress, so the block status is not set to 305.
class CActionTaskHome : public CActionTaskJob
{
public:
    explicit CActionTaskHome(CBlock& block);
    void Execute() override;
};

// Writes the command-source and op-mode word through a job on every run
// with the condition non-zero.
class CActionTaskCmdSourceOpMode : public CActionTask
{
public:
    explicit CActionTaskCmdSourceOpMode(CBlock& block);
    void Execute() override;

private:
    SKeyword m_keyword;
    std::uint16_t m_word;
};

// Writes a signed integer taken from the parameter (the jog velocity as a
// 32-bit value, the gearing position as a 64-bit value).
class CActionTaskWriteSigned : public CActionTask
{
public:
    CActionTaskWriteSigned(CBlock& block, std::uint16_t keyword_id, std::int64_t value);
    void Execute() override;

private:
    SKeyword m_keyword;
    std::int64_t m_value;
};

class CActionTaskControlledStop : public CActionTaskContinuous
{
public:
    CActionTaskControlledStop(CBlock& block, std::uint32_t mode);
    void Execute() override;
    void Stop() override;

private:
    SKeyword m_stop;
    SKeyword m_clear;
    std::uint32_t m_mode;
    std::uint8_t m_active = 0;
};

// The analog output follows the source: (input × gain + 5) × 1000.
class CActionTaskAnalogOutputFromSource : public CActionTaskContinuous
{
public:
    explicit CActionTaskAnalogOutputFromSource(CBlock& block);
    void Execute() override;

private:
    SKeyword m_keyword;
    double m_gain;
};

class CActionTaskMotionTaskFeedrate : public CActionTaskContinuous
{
public:
    explicit CActionTaskMotionTaskFeedrate(CBlock& block);
    void Execute() override;

private:
    SKeyword m_keyword;
    double m_gain;
};

// Requests the brake release while the condition holds and withdraws the
// request when it drops; a deactivated row leaves the request as it is.
class CActionTaskReleaseBrake : public CActionTask
{
public:
    explicit CActionTaskReleaseBrake(CBlock& block);
    void Execute() override;

private:
    SKeyword m_keyword;
    std::uint8_t m_released = 0;
};

// Runs the row's prepared requests one after the other as keyword jobs,
// each once the one before ended with status 0; a rising condition starts
// the list again from the first request when it is idle.
class CActionTaskCommandBuffer : public CActionTask
{
public:
    static constexpr std::uint8_t PHASE_IDLE = 0;
    static constexpr std::uint8_t PHASE_START = 1;
    static constexpr std::uint8_t PHASE_WAITING = 2;

    explicit CActionTaskCommandBuffer(CBlock& block);
    void Execute() override;

private:
    std::uint8_t m_phase = PHASE_IDLE;
    std::uint32_t m_index = 0;
    std::uint8_t m_previous_input = 0;
};

// Sets or clears the mask bits of a user variable on every run.
class CActionTaskMaskUserBits : public CActionTaskContinuous
{
public:
    explicit CActionTaskMaskUserBits(CBlock& block);
    void Execute() override;

private:
    SKeyword m_keyword;
    std::uint16_t m_mask;
};

// Starts the motion task the drive has selected.
class CActionTaskMotionTaskStartSelected : public CActionTask
{
public:
    explicit CActionTaskMotionTaskStartSelected(CBlock& block);
    void Execute() override;

private:
    SKeyword m_selected;
    SKeyword m_move;
};

// Requests an action-table fault of the axis on each run; no report.
class CActionTaskFaultAxis : public CActionTask
{
public:
    explicit CActionTaskFaultAxis(CBlock& block);
    void Execute() override;

private:
    IAxis* m_axis = nullptr;
};

// Holds one of the axis's motion-task select bits set while the condition
// holds and clears it when the condition drops.
class CActionTaskMotionTaskSelectBit : public CActionTaskContinuous
{
public:
    explicit CActionTaskMotionTaskSelectBit(CBlock& block);
    void Execute() override;

private:
    IAxis* m_axis = nullptr;
    // The bit of the parameter; 0 (no bit) for a parameter outside 0..7.
    std::uint8_t m_mask = 0;
};

// Only the running flag and the count, which the sequencer reads.
class CActionTaskEventActive : public CActionTask
{
public:
    using CActionTask::CActionTask;
    void Execute() override { (void)BeginRun(); }
};

// The task kinds that the shared classes above carry out, by kind number.
// Kind 1: the digital output follows the condition.
class CActionTaskDigitalOutput final : public CActionTaskWriteLevel
{
public:
    explicit CActionTaskDigitalOutput(CBlock& block);
};

// Kind 2: sets the digital output.
class CActionTaskSetDigitalOutputEdge final : public CActionTaskWriteEdge
{
public:
    explicit CActionTaskSetDigitalOutputEdge(CBlock& block);
};

// Kind 3: clears the digital output.
class CActionTaskClearDigitalOutputEdge final : public CActionTaskWriteEdge
{
public:
    explicit CActionTaskClearDigitalOutputEdge(CBlock& block);
};

// Kind 5: starts the motion task of the parameter.
class CActionTaskMotionTask final : public CActionTaskRunAction
{
public:
    explicit CActionTaskMotionTask(CBlock& block);
};

// Kind 7: stops the axis.
class CActionTaskStop final : public CActionTaskRunAction
{
public:
    explicit CActionTaskStop(CBlock& block);
};

// Kind 8: jogs at the velocity of the parameter.
class CActionTaskStartJog final : public CActionTaskWriteSigned
{
public:
    explicit CActionTaskStartJog(CBlock& block);
};

// Kind 13: enables the axis.
class CActionTaskEnableAxis final : public CActionTaskRunAction
{
public:
    explicit CActionTaskEnableAxis(CBlock& block);
};

// Kind 16: disables the axis.
class CActionTaskDisableAxis final : public CActionTaskRunAction
{
public:
    explicit CActionTaskDisableAxis(CBlock& block);
};

// Kind 17: starts the safe brake test move.
class CActionTaskStartSafeBrakeTest final : public CActionTaskRunAction
{
public:
    explicit CActionTaskStartSafeBrakeTest(CBlock& block);
};

// Kind 18: activates gearing.
class CActionTaskActivateGearing final : public CActionTaskJob
{
public:
    explicit CActionTaskActivateGearing(CBlock& block);
};

// Kind 19: adds the parameter to the gearing position.
class CActionTaskAddGearingPosition final : public CActionTaskWriteSigned
{
public:
    explicit CActionTaskAddGearingPosition(CBlock& block);
};

// Kind 21: the DIO follows the condition.
class CActionTaskDigitalDio final : public CActionTaskWriteLevel
{
public:
    explicit CActionTaskDigitalDio(CBlock& block);
};

// Kind 22: sets the DIO.
class CActionTaskSetDIOEdge final : public CActionTaskWriteEdge
{
public:
    explicit CActionTaskSetDIOEdge(CBlock& block);
};

// Kind 23: clears the DIO.
class CActionTaskClearDIOEdge final : public CActionTaskWriteEdge
{
public:
    explicit CActionTaskClearDIOEdge(CBlock& block);
};

// Kind 101: moves the sequencer to the state of the parameter.
class CActionTaskSequencerStateTransition final : public CActionTaskWriteEdge
{
public:
    explicit CActionTaskSequencerStateTransition(CBlock& block);
};

// Kinds 12 and 28: clears the faults of the axis of the id, or of the drive
// for id 0, with the kind's argument (1 or 32). Kind 12's job carries the
// keyword object, which the queue runs as the service channel's request.
// The clear takes its source from the requester, so kind 28's job goes by id
// and instance with 32 as its requester: the axis then clears without the
// software disable, and every motion-protection check treats 32 as 1.
class CActionTaskClearFaults final : public CActionTaskJob
{
public:
    CActionTaskClearFaults(CBlock& block, std::uintptr_t argument);
};

}  // namespace Tessaform
