// The cogging compensation of one axis: teaches the axis's cogging by moving
// it slowly across the input range of its compensation table (motion tasks
// 34 to the teach start, 33 the teach move), sampling the current command per
// position bin, removing the overall mean and writing the per-bin currents
// into AXIS#.IL.COMPTABLE.DATA. The teach advances in TeachStep (the drive
// core's periodic axis update) and in the fast part's Sample (the axis's fast
// cycle); neither runs in the offline build.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "CAveragingHistogram.h"
#include "CCommand.h"
#include "EStatus.h"
#include "EnumDescription.h"

class CAxis;
class CAxisCommandData;
class CCharBuf;
class CCommandList;
class CMotionTask;

namespace Controls {

// The sampling half of the teach, called once per fast cycle while a teach
// samples.
class CCoggingCompensationFast
{
public:
    using Histogram = CAveragingHistogram<std::int64_t, int>;

    explicit CCoggingCompensationFast(std::uint16_t instance);

    // One fast cycle: inside the window [sampling start, sampling end) every
    // divider-th call adds the current command to the bin of the position.
    // Runs in the axis's fast cycle.
    void Sample();
    // Does nothing: the fast cycle's callback while no teach samples.
    void NoSample() {}

    std::uint16_t m_sample_divider = 16;
    std::int64_t m_sampling_start = 0;
    std::int64_t m_sampling_end = 0;
    bool m_sampling = false;
    bool m_finished = false;
    std::unique_ptr<Histogram> m_histogram;
    const std::int32_t* m_sample_source = nullptr;
    const std::int64_t* m_position_source = nullptr;
    std::uint32_t m_call_counter = 0;
    // The last position Sample read.
    std::int64_t m_axis_position = 0;
};

class CCoggingCompensation
{
public:
    static constexpr const char* SOURCE_PATH = "drive/src/CCoggingCompensation";

    enum State : std::uint8_t
    {
        NotRunning = 0,
        WaitForMotion = 1,
        Sampling = 2,
        Averaging = 3,
        WritingTable = 4,
    };
    enum Status : std::int8_t
    {
        MotionStopped = -4,
        MotionNotStarted = -3,
        AxisError = -2,
        UnknownError = -1,
        Idle = 0,
        Running = 1,
        Complete = 2,
    };

    // Keyword ids of the compensation table and of the neighbours the teach
    // uses.
    static constexpr std::uint16_t ID_TABLE_DATA = 145;
    static constexpr std::uint16_t ID_TABLE_SIZE = 146;
    static constexpr std::uint16_t ID_TABLE_MAX = 149;
    static constexpr std::uint16_t ID_TABLE_MIN = 150;
    static constexpr std::uint16_t ID_TABLE_MODULO = 151;
    static constexpr std::uint16_t ID_TABLE_MODULO_VALUE = 152;
    static constexpr std::uint16_t ID_IL_CMD = 87;
    static constexpr std::uint16_t ID_PL_FB = 783;

    static constexpr std::int64_t FIVE_DEGREES = 59652323;
    static constexpr std::int64_t TWO_DEGREES = 23860929;
    static constexpr std::int64_t ONE_DEGREE = 11930464;

    static const EnumDescription STATE_DESCRIPTION;
    static const EnumDescription STATUS_DESCRIPTION;
    static const EnumDescription ENABLE_DESCRIPTION;

    static constexpr const char* TEXT_NO_RECONFIG_KEYWORD =
        "Could not command object id: %d when assigning reconfig indirect.";
    static constexpr const char* TEXT_KEYWORD_NOT_FOUND = "Could not find object id: %d";
    static constexpr const char* TEXT_AVERAGING = "CoggingComp: Compute avg and y offset histogram";
    static constexpr const char* TEXT_WRITING = "CoggingComp: Writing table";
    static constexpr const char* TEXT_FINISHED = "CoggingComp: Finished";
    static constexpr const char* TEXT_ABORTED = "CoggingComp - error occured. teach status: %d\r\n";

    // A write hook of a compensation-table keyword that was there before this
    // object hooked itself on.
    struct SSavedHook
    {
        CCommand::WriteCallback function;
        void* argument;
    };

    explicit CCoggingCompensation(CAxis& axis);
    ~CCoggingCompensation();
    CCoggingCompensation(const CCoggingCompensation&) = delete;
    CCoggingCompensation& operator=(const CCoggingCompensation&) = delete;

    // The 14 AXIS#.IL.COGCOMP keywords. Runs at start-up.
    void RegisterCommands(CCommandList& list, CAxisCommandData& data);
    // Hooks this object onto a compensation-table keyword: after each write
    // the teach settings are computed again (after the keyword's own hook).
    // Runs after the threads started.
    void SetReconfigIndirect(std::uint16_t id, std::function<bool()> in_use = {});

    // The cyclic step of the teach. Runs in the drive core's periodic axis
    // update.
    void TeachStep();
    EStatus CheckTeachMove() const;
    EStatus PrepareTeach();
    EStatus UpdateTeachSettings(const SSavedHook* saved);
    EStatus ReadTableSettings();
    EStatus ReadTableKeyword(std::uint16_t id, std::int64_t& value) const;
    void CopyTableKeyword(std::uint16_t id, std::uint16_t source_axis);
    EStatus MoveToStart();
    EStatus PrintDiagnostics(CCharBuf& output) const;
    void AbortTeach(Status status);

    bool IsNotGantryFollower() const;
    bool IsMoveToStartInUse() const { return IsNotGantryFollower() && !m_modulo; }
    bool IsNotModulo() const { return !m_modulo; }
    bool IsModulo() const { return m_modulo; }

    // The motion status word the teach watches: the axis's own, or for a
    // gantry follower that of the axis the gantry designates.
    void SetWatchedMotionStatus(const std::uint32_t* status) { m_watched_status = status; }

    // The fast cycle's call: the installed sampling operation.
    void RunSamplingCallback() { (m_fast.get()->*m_sampling_callback)(); }

    CCoggingCompensationFast& GetFast() { return *m_fast; }
    State GetState() const { return m_state; }
    Status GetStatus() const { return m_status; }
    std::uint16_t GetBins() const { return m_bins; }
    bool GetAutoSize() const { return m_auto_size; }
    std::int64_t GetTeachStart() const { return m_teach_start; }
    std::int64_t GetTeachEnd() const { return m_teach_end; }
    std::int64_t GetAccelerationDistance() const { return m_acceleration_distance; }
    std::int64_t GetDecelerationDistance() const { return m_deceleration_distance; }
    std::int64_t GetSamplingStart() const { return m_fast->m_sampling_start; }
    std::int64_t GetSamplingEnd() const { return m_fast->m_sampling_end; }
    bool IsSampling() const { return m_sampling_callback == &CCoggingCompensationFast::Sample; }

private:
    CCommand* FindTableKeyword(std::uint16_t id) const;
    CMotionTask& Tasks() const;
    std::uint32_t WatchedMotionStatus() const;
    void RegisterMotionTaskKeywords(CCommandList& list, CAxisCommandData& data, std::uint16_t task,
                                    const std::uint16_t (&ids)[3], const char* const (&names)[3],
                                    std::int32_t velocity_default, bool move_to_start);

    std::uint16_t m_bins = 1000;
    State m_state = NotRunning;
    CCommandList* m_command_list = nullptr;
    bool m_modulo = true;
    std::int64_t m_modulo_value = 0;
    std::int64_t m_table_minimum = 0;
    std::int64_t m_table_maximum = 360;
    std::int64_t m_teach_start = 0;
    std::int64_t m_teach_end = 0;
    CMotionTask* m_motion_task = nullptr;
    std::unique_ptr<CCoggingCompensationFast> m_fast;
    CAxis& m_axis;
    void (CCoggingCompensationFast::*m_sampling_callback)() = &CCoggingCompensationFast::NoSample;
    Status m_status = Idle;
    std::list<SSavedHook> m_saved_hooks;
    std::uint16_t m_axis_id;
    std::int64_t m_rerange_position = 0;
    double m_velocity = 0.0;
    double m_acceleration = 0.0;
    double m_deceleration = 0.0;
    std::int64_t m_acceleration_distance = 0;
    std::int64_t m_deceleration_distance = 0;
    bool m_auto_size = true;
    std::uint32_t m_motion_status_snapshot = 0;
    std::uint16_t m_wait_counter = 0;
    const std::uint32_t* m_watched_status = nullptr;
};

}  // namespace Controls
