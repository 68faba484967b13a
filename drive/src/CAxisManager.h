// Owns the drive's axes (one or two, numbered from 1) and runs everything
// that concerns more than one axis or a gantry pair: the drive-level axis
// keywords, the per-axis command keywords and their routing to one axis or
// to the pair (master first, then the slave with source 16), the
// command-state keywords, the motion-control word and the queries other
// components use. Keywords run on "service_thread" or on the drain of the
// command handler's job queue; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

#include "CCircularBuffer.h"
#include "CGantryControl.h"
#include "CId.h"
#include "CMotionProtection.h"
#include "EStatus.h"
#include "EnumDescription.h"
#include "IAxisManager.h"

class CAxis;
class CBrakeControl;
class CCommandHandler;
class CCommandList;
class CFeedbackManager;
class CHwInterface;
class CService;
class CTessaformDrive;
class IPositionFeedback;
namespace UserMgmt {
class CDriveUserManager;
}

class CAxisManager : public IAxisManager
{
public:
    static constexpr const char* SOURCE_PATH = "drive/src/CAxisManager";
    static constexpr const char* COGGING_PATH = "drive/src/CCoggingCompensation";
    static constexpr const char* TEXT_COGGING_COPY_FAILED =
        "Error copying cogging compensation settings after calculations.";

    // Keyword ids.
    static constexpr std::uint16_t ID_ANY_AXIS_ENABLED = 237;
    static constexpr std::uint16_t ID_INTERPOLATION_TIME_BASE = 238;
    static constexpr std::uint16_t ID_DRV_DIS = 294;
    static constexpr std::uint16_t ID_DRV_STOP = 295;
    static constexpr std::uint16_t ID_COGGING_TEACH_MOVE = 162;
    static constexpr std::uint16_t ID_HOME_MODE = 540;
    static constexpr std::uint16_t ID_HOME_MOVE = 541;
    static constexpr std::uint16_t ID_HOME_SET = 544;
    static constexpr std::uint16_t ID_HOME_CLEAR = 554;
    static constexpr std::uint16_t ID_MT_MOVE = 637;
    static constexpr std::uint16_t ID_STOP = 1255;
    static constexpr std::uint16_t ID_OPMODE = 1258;
    static constexpr std::uint16_t ID_CMDSOURCE = 1259;
    static constexpr std::uint16_t ID_COMMAND_WORD = 1260;
    static constexpr std::uint16_t ID_EN = 1261;
    static constexpr std::uint16_t ID_EN_KEEP_FAULTS = 1262;
    static constexpr std::uint16_t ID_DIS = 1263;
    static constexpr std::uint16_t ID_CLRFAULTS = 1264;
    static constexpr std::uint16_t ID_MOTIONCONTROL = 1337;
    // Keywords the motion-control word writes.
    static constexpr std::uint16_t ID_SM_MOVE = 886;
    static constexpr std::uint16_t ID_JOG_MOVEP = 875;
    static constexpr std::uint16_t ID_JOG_MOVEN = 874;
    static constexpr std::uint16_t ID_GEAR_MOVE = 349;
    static constexpr std::uint16_t ID_MT_CONTINUE = 636;
    static constexpr std::uint16_t ID_MOTOR_BRAKECONTROL = 570;
    // Keywords of other parts the block checks reach, and the axis's ratio
    // of the first two.
    static constexpr std::uint16_t ID_PL_KFB = 787;
    static constexpr std::uint16_t ID_PL_KFB_PIN = 788;
    static constexpr std::uint16_t ID_PL_KFB_POUT = 789;
    static constexpr std::uint16_t ID_COMPTABLE_ENABLE = 147;
    static constexpr std::uint16_t ID_COMPTABLE_INPUT = 148;

    static constexpr std::size_t MASTER_INDEX = 0;
    static constexpr std::size_t SLAVE_INDEX = 1;
    static constexpr std::int64_t GANTRY_WARNING_THRESHOLD = 59652323;
    static constexpr std::int64_t GANTRY_FAULT_THRESHOLD = 119304647;

    // "Axis Command Source Description".
    static const EnumDescription COMMAND_SOURCE_DESCRIPTION;

    CAxisManager();
    ~CAxisManager() override;
    CAxisManager(const CAxisManager&) = delete;
    CAxisManager& operator=(const CAxisManager&) = delete;

    // ---- the six slots ----
    std::uint8_t GetAxisCount() const override;
    virtual bool IsAnyAxisEnabled() const;
    // True when no safe brake test runs on any axis.
    bool AllAxesPassSafeBrakeCheck() const;
    virtual CBrakeControl* GetBrakeControl(std::uint16_t axis_number, std::uint16_t brake_number);
    virtual std::optional<std::uint16_t> FindAxisOfBrakeControl(const CBrakeControl* brake);
    virtual bool IsAxisEnabled(std::uint16_t axis_number) const;

    // ---- building ----
    // The per-axis conversion table: every axis's peak current P (amperes),
    // the shared limits, and the converters over each axis's units. Runs on
    // main before the keywords are registered.
    void SetUpConversions(const std::function<double(CId)>& peak_current);
    void CreateAxes(std::uint8_t count, CHwInterface& hw, CTessaformDrive& tessaform, CService& service,
                    std::pmr::memory_resource& memory);
    CAxis* GetAxis(CId axis);
    IAxis* Axis(CId axis) override;
    // Adds the download checker: a download only while no axis is enabled.
    void Add(CCommandHandler& handler);
    void SetJobQueue(CCommandHandler* handler) { m_job_queue = handler; }
    void SetTessaformDrive(CTessaformDrive* tessaform) { m_tessaform = tessaform; }
    void RegisterCommands(CCommandList& list, CFeedbackManager& feedbacks, UserMgmt::CDriveUserManager* users);
    void AttachCommandBlockChecks(CCommandList& list);

    // ---- queries ----
    bool IsFeedbackInUse(const IPositionFeedback* feedback) const;
    void RestoreHomingOffsets(const IPositionFeedback* feedback);
    bool AnyFaultActive() const;
    bool AllAxesHardwareEnabled() const;
    // More than one axis and the slave's command word has the gantry bit.
    bool IsGantryActive() const override;
    const CCircularBuffer<std::uint32_t>* GetGantryEvents() const { return m_gantry_events.get(); }

    // ---- drive-level operations ----
    EStatus CheckAllAxesMotionProtection(std::uint16_t source);
    // The drive-level command pre-check: the first refusal of an axis's
    // motion protection (fieldbus operational, safe brake test, gantry
    // slave), or 0.
    EStatus CheckCommandAllowed() { return CheckAllAxesMotionProtection(CMotionProtection::SOURCE_SERVICE); }
    EStatus ClearAllAxesFaults(std::uint16_t source);
    EStatus StopAllAxes(std::uint16_t source);
    EStatus DisableAllAxes(std::uint16_t source);
    // The NV manager's check before a parameter load: 11 while an axis is
    // enabled, else every axis gets a software-disable request.
    EStatus CheckBeforeParameterLoad();
    // The per-cycle update of every axis: the homing warning, the
    // wake-and-shake step, the automatic homing (also of a gantry pair), the
    // hard-stop homing current limits, the last cycle of a replaced motion
    // and the peak-current boost of a cold motor. Runs in the control cycle.
    void UpdateAxes();

    // ---- per-axis operations ----
    EStatus EnableAxis(std::uint16_t source, CId axis);
    EStatus EnableAxisKeepFaults(std::uint16_t source, CId axis);
    EStatus DisableAxis(std::uint16_t source, CId axis);
    EStatus ClearAxisFaults(std::uint16_t source, CId axis);
    EStatus StartHoming(std::uint16_t source, CId axis);
    EStatus StopAxis(std::uint16_t source, CId axis);
    EStatus SetHomePosition(CId axis);
    EStatus ClearHoming(CId axis);
    EStatus SetHomingMode(std::uint16_t mode, CId axis);
    EStatus StartCoggingTeachMove(CId axis);
    EStatus SetMotionControlWord(std::uint16_t source, std::uint16_t word, CId axis, std::uint64_t completion);
    EStatus SetInterpolationTimeBase(std::uint32_t value);

    // ---- command state ----
    EStatus SetOpMode(std::uint16_t source, std::uint8_t mode, CId axis);
    EStatus SetCommandSource(std::uint16_t source, std::uint8_t command_source, CId axis);
    EStatus SetCommandWord(std::uint16_t source, std::uint16_t word, CId axis);
    // 11 when the slave enters or leaves the gantry source while an axis of
    // the pair is enabled.
    EStatus CheckGantrySourceSwitch(std::uint8_t command_source, CId axis);

    // ---- gantry pair ----
    static constexpr std::uint16_t ID_GANTRY_HOME_REQUIRED = 337;
    static constexpr std::uint16_t ID_GANTRY_STATE = 338;
    static constexpr std::uint16_t ID_GANTRY_ERR_TIME_THRESHOLD = 341;
    static constexpr std::uint16_t GANTRY_TIME_THRESHOLD_MAXIMUM = 10000;
    static constexpr std::uint32_t GANTRY_EVENT_CHANGE = 0;
    static constexpr std::uint32_t GANTRY_EVENT_HOME_PAIR = 1;
    static const EnumDescription GANTRY_STATE_DESCRIPTION;
    // The master's second views (both axes' brake controls); two axes only.
    static constexpr std::uint16_t ID_GANTRY_PL_ERR = 339;
    static constexpr std::uint16_t ID_GANTRY_ERR_FAULT_THRESHOLD = 340;
    static constexpr std::uint16_t ID_GANTRY_ERR_WARNING_THRESHOLD = 342;
    void SetUpGantryPair();
    void UpdateGantryState();
    // The slave's gantry automove flag: set while the slave has the gantry
    // source and the master's home automove flag is 1.
    void UpdateSlaveFollowFlag();
    EStatus EnableGantryPair(std::uint16_t source, bool clear_faults);
    EStatus StopGantryPair(std::uint16_t source);
    void PushGantryEvent(std::uint32_t event);
    // The gantry handlers; each runs on the thread that sends the
    // notification ("service_thread" or the drain of the job queue).
    void OnGantryNotification(GantryNotification value);
    void OnAxisNotification(std::uint8_t value, CId axis);
    void OnCommandStateNotification(std::uint8_t value);
    // (Attached to the motion holders' notifiers once they notify.)
    void OnMotionNotification(std::uint8_t value, CId axis);
    std::int64_t GetGantryPositionError() const { return m_gantry_position_error; }
    std::int64_t GetGantryFaultThreshold() const { return m_gantry_fault_threshold; }
    std::int64_t GetGantryWarningThreshold() const { return m_gantry_warning_threshold; }

private:
    template <typename Operation>
    EStatus RunOnAxisOrPair(std::uint16_t source, CId axis, Operation operation);
    void UpdateHardStopCurrentLimits(CAxis& axis);
    static void FinishReplacedMotion(CAxis& axis);
    static void UpdatePeakCurrentBoost(CAxis& axis);
    CAxis& Master() { return *m_axes[MASTER_INDEX]; }
    CAxis& Slave() { return *m_axes[SLAVE_INDEX]; }
    // Posts a keyword write to the job queue: 19 when it is full.
    EStatus PostKeywordWrite(std::uint16_t id, std::uint32_t value, CId axis, std::uint16_t source,
                             std::uint64_t completion);
    void RegisterAxisCommands(CCommandList& list, CAxis& axis);
    void RegisterCommandStateCommands(CCommandList& list, CAxis& axis);
    void RegisterGantryCommands(CCommandList& list);
    // Bits 0x2 and 0x4 of the axis's homing status.
    static bool IsHomed(CAxis& axis);

    CTessaformDrive* m_tessaform = nullptr;
    std::int64_t m_default_warning_threshold = GANTRY_WARNING_THRESHOLD;
    std::int64_t m_default_fault_threshold = GANTRY_FAULT_THRESHOLD;
    std::vector<std::unique_ptr<CAxis>> m_axes;
    std::uint32_t m_capacity = 0;
    bool m_axes_created = false;
    std::int64_t m_gantry_position_error = 0;
    std::int64_t m_gantry_fault_threshold = GANTRY_FAULT_THRESHOLD;
    std::int64_t m_gantry_warning_threshold = GANTRY_WARNING_THRESHOLD;
    std::uint16_t m_gantry_time_threshold = 1000;
    CCommandHandler* m_job_queue = nullptr;
    std::uint32_t m_gantry_queue_capacity = 4;
    std::unique_ptr<CCircularBuffer<std::uint32_t>> m_gantry_events;
};
