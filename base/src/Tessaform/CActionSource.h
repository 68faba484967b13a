// The handler of an ACTSource block: reads a drive signal into the block's
// output cell, where the row's condition reads it. Create makes the handler
// for the kind in the block's record; each handler looks up what it reads
// once, when it is made, so that Execute only reads and writes values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tessaform/CActionTableBlockHandler.h"

class CAnalogInput;
class CCommand;
class IAxis;
class IPositionFeedback;

namespace ActionTable {
struct SourceBinding;
}

namespace Tessaform {

class CActionSource : public CActionTableBlockHandler
{
public:
    static constexpr const char* LOG_PATH = "base/src/Tessaform/CActionSource";
    static constexpr const char* TEXT_TYPE_UNRECOGNIZED = "Tessaform action source type unrecognized";
    static constexpr const char* TEXT_INVALID_PARAM = "Invalid param for source was used.";
    static constexpr int VL_CMD_ASSERT_LINE = 685;

    explicit CActionSource(CBlock& block);

    // The handler for the record's source kind; an unknown kind logs an error
    // and gets the none handler. A kind that needs an id throws
    // CIdAssertException for id 0.
    static std::unique_ptr<CActionSource> Create(CBlock& block);

    // The drive core's cycle tick the timer kind counts; without one the
    // tick reads 0. Set on main before the threads start.
    static void SetCycleTick(const std::uint32_t* tick);
    static const std::uint32_t* GetCycleTick();

    // Nothing to end: a source only writes its cell when the table runs it.
    void Stop() override {}
    std::uint32_t GetRunCount() const override { return 0; }

protected:
    void Write(double value)
    {
        if (GetOutput() != nullptr) {
            *GetOutput() = value;
        }
    }
    double Output() const { return GetOutput() != nullptr ? *GetOutput() : 0.0; }
};

// Kind 0 and every unknown kind: the cell keeps its value.
class CActionSourceNone : public CActionSource
{
public:
    using CActionSource::CActionSource;
    // Runs in the table's cyclic operation.
    void Execute() override {}
};

// A source that reads one keyword's raw value and converts it. A keyword the
// drive does not have reads as 0.
class CActionSourceKeyword : public CActionSource
{
public:
    enum class EReadAs : std::uint8_t
    {
        Integer,         // signed 64-bit
        Byte,            // the low 8 bits
        Int32,           // signed 32-bit
        Int16,           // signed 16-bit
        Unsigned32,      // unsigned 32-bit
        AnyOfBits,       // 1 when raw AND mask is non-zero
        AllOfBits,       // 1 when every bit of the mask is set
        MaskedUnsigned,  // raw AND mask as an unsigned number
        AbsoluteInteger, // |signed 64-bit|
        Integer16Range,  // signed 64-bit when in -32768..32767, else 0
        ByteIsOne,       // 1 when the low 8 bits equal 1
    };

    CActionSourceKeyword(CBlock& block, CCommand* command, EReadAs read_as, std::uint64_t mask = 0);
    // Runs in the table's cyclic operation.
    void Execute() override;

    // The value as this source converts it.
    static double Convert(std::uint64_t raw, EReadAs read_as, std::uint64_t mask);

private:
    CCommand* m_command;
    EReadAs m_read_as;
    std::uint64_t m_mask;
};

// The keyword sources by kind; each reads its keyword as the factory says.
#define VRX_ACTION_KEYWORD_SOURCE(Name)                       \
    class Name : public CActionSourceKeyword                  \
    {                                                         \
    public:                                                   \
        using CActionSourceKeyword::CActionSourceKeyword;     \
    }
VRX_ACTION_KEYWORD_SOURCE(CActionSourceDIN);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceDio);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceVL_FB);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceHomingComplete);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceControlledStopActive);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSoftwareLimit);
VRX_ACTION_KEYWORD_SOURCE(CActionSourcePL_ERR);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceAxisEnabled);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceIL_CMD);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceVL_ERR);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceVL_CMD);
VRX_ACTION_KEYWORD_SOURCE(CActionSourcePL_FB);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceBrakeState);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceUserVariable);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceActionRowRunning);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceCurrentFeedback);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceEventActiveBits);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSequencerState);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSIN);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSINDUAL);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSOUT);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSOUTDUAL);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSTO);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSS1);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSS2);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSOS);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSBC);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSLS);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSSM);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSSR);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSDIn);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSDIp);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSLA);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSAR);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSLI);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSLP);
VRX_ACTION_KEYWORD_SOURCE(CActionSourceSCA);
#undef VRX_ACTION_KEYWORD_SOURCE

// Kind 5: 1 while any of the axis's fault entries is active. Without an
// axis (a drive without axis manager) it writes 0.
class CActionSourceAxisFault : public CActionSource
{
public:
    CActionSourceAxisFault(CBlock& block, IAxis* axis);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    IAxis* m_axis;
};

// Kind 18: the axis's immediate-disable flag, 0 or 1.
class CActionSourceAxisDisableImmediately : public CActionSource
{
public:
    CActionSourceAxisDisableImmediately(CBlock& block, const IAxis* axis);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    const IAxis* m_axis;
};

// Kind 20: 1 while every axis it watches is ready to operate and none has an
// active fault entry. Id 0 watches every axis of the drive, id n axis n; no
// axis at all gives 0.
class CActionSourceReadyToOperate : public CActionSource
{
public:
    CActionSourceReadyToOperate(CBlock& block, std::vector<IAxis*> axes);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    std::vector<IAxis*> m_axes;
};

// Kind 21: the digital-input state word (bit n - 1 for input n) AND the
// mask, as an unsigned number; 0 without the word.
class CActionSourceCompareDigitalInputs : public CActionSource
{
public:
    CActionSourceCompareDigitalInputs(CBlock& block, const std::uint32_t* states, std::uint32_t mask);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    const std::uint32_t* m_states;
    std::uint32_t m_mask;
};

// Kind 22: 1 while the feedback with the record's id reports a fault; 0
// when the drive has no feedback with the id.
class CActionSourceFeedbackFault : public CActionSource
{
public:
    CActionSourceFeedbackFault(CBlock& block, const IPositionFeedback* feedback);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    const IPositionFeedback* m_feedback;
};

// Kind 13: the analog input's value after its deadband, raw units; 0 when no
// input has the record's id.
class CActionSourceAIN : public CActionSource
{
public:
    CActionSourceAIN(CBlock& block, const CAnalogInput* input);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    const CAnalogInput* m_input;
};

// Kind 1: 1 while the bus voltage lies in its window and the current offsets
// are adjusted.
class CActionSourceMainsReady : public CActionSource
{
public:
    CActionSourceMainsReady(CBlock& block, CCommand* window, CCommand* offsets);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    CCommand* m_window;
    CCommand* m_offsets;
};

// Kind 7: bit 15 of the motion status for task 255, else the task's flag.
class CActionSourceMotionTaskInPosition : public CActionSource
{
public:
    CActionSourceMotionTaskInPosition(CBlock& block, std::uint16_t task, CCommand* status, CCommand* flags);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    std::uint16_t m_task;
    CCommand* m_status;
    CCommand* m_flags;
};

// Reads whether motion task t (255: any task) runs now.
class CMotionTaskRunning
{
public:
    CMotionTaskRunning(std::uint16_t task, CCommand* running_task, CCommand* running);
    bool IsRunning() const;

private:
    std::uint16_t m_task;
    CCommand* m_running_task;
    CCommand* m_running;
};

// Kind 10: rises once the task has been seen running and has stopped; the
// latch lives as long as the handler.
class CActionSourceMtNotRunning : public CActionSource
{
public:
    CActionSourceMtNotRunning(CBlock& block, const CMotionTaskRunning& running);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    CMotionTaskRunning m_running;
    bool m_latch = false;
};

// Kind 28: 1 once the task has run and the axis reports the move complete.
class CActionSourceMoveComplete : public CActionSource
{
public:
    CActionSourceMoveComplete(CBlock& block, const CMotionTaskRunning& running, CCommand* status);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    CMotionTaskRunning m_running;
    CCommand* m_status;
    bool m_latch = false;
};

// Kind 26: the value of the keyword the row's source text named, as a double.
class CActionSourceRecordableParameter : public CActionSource
{
public:
    CActionSourceRecordableParameter(CBlock& block, const ActionTable::SourceBinding* binding);
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    enum class ERepresentation : std::uint8_t
    {
        Signed,
        Unsigned,
        Double,
    };
    CCommand* m_command = nullptr;
    ERepresentation m_representation = ERepresentation::Signed;
    bool m_has_index = false;
    std::uint16_t m_index = 0;
};

// Kind 27: 1 once the drive core has completed its start-up.
class CActionSourceDriveInitialized : public CActionSource
{
public:
    using CActionSource::CActionSource;
    // Runs in the table's cyclic operation.
    void Execute() override;
};

// Kind 102: the number of consecutive executions (one per cycle tick) in
// whole quarters.
class CActionSourceTimer : public CActionSource
{
public:
    using CActionSource::CActionSource;
    // Runs in the table's cyclic operation.
    void Execute() override;

private:
    std::uint32_t m_count = 0;
    std::uint32_t m_last_tick = 0;
};

}  // namespace Tessaform
