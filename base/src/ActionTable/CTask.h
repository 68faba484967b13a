// The task of a table row, table side: what the row does to the drive when
// its condition holds (one class per group of task kinds), the ids and
// parameter it takes with units and conversion, whether it fits the drive's
// configuration, and the copy into the row's ACTTask block. CTaskManager
// holds the row's task. Runs on service_thread; nothing here is locked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ActionTable/ActionTableKinds.h"
#include "ActionTable/CActionBlock.h"
#include "ActionTable/CRowObjectManager.h"
#include "CCommand.h"
#include "CNotifier.h"
#include "EStatus.h"
#include "Tessaform/ActParameterRecords.h"

namespace ActionTable {

class CResources;

class CTask
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CTask";

    CTask(CResources& resources, TaskType kind);
    virtual ~CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    virtual EStatus CheckActivation() { return 0; }
    virtual bool HasConfigConflict() const { return false; }
    virtual CConfigConflictReasons GetConfigConflictReasons() const { return {}; }
    virtual bool IsIdUsed() const = 0;
    virtual EStatus SetId(std::uint8_t id);
    virtual const char* GetIdUnits() const { return ""; }
    virtual bool IsParamUsed() const = 0;
    virtual EStatus SetParam(double value);
    virtual double GetParam() const { return m_parameter; }
    virtual EStatus ParamToInternal(double& /*value*/) const { return 0; }
    virtual EStatus ParamToUser(double& /*value*/) const { return 0; }
    virtual double GetDefaultParam() const { return 0.0; }
    virtual bool IsParamInteger() const { return true; }
    virtual bool IsParamInverted() const { return false; }
    virtual bool HasParamValueList() const;
    virtual double GetSecondValue() const { return 0.0; }
    virtual const char* GetParamUnits() const { return ""; }
    virtual bool IsTextUsed() const { return false; }
    virtual void SetText(const std::string& text) { m_text = text; }
    virtual std::string GetText() const { return m_text; }
    virtual const std::string* GetTextAddress() const { return &m_text; }
    virtual void SetSourceKind(std::uint8_t kind) { m_source_kind = kind; }
    virtual void SetSourceId(std::uint8_t id) { m_source_id = id; }
    virtual bool IsValid() const = 0;

    TaskType GetKind() const { return m_kind; }
    std::uint8_t GetId() const { return m_id; }
    std::uint8_t GetSourceKind() const { return m_source_kind; }
    std::uint8_t GetSourceId() const { return m_source_id; }
    std::shared_ptr<CCommandLimits> GetIdLimits() const { return m_id_limits; }
    std::shared_ptr<CCommandLimits> GetParamLimits() const { return m_parameter_limits; }
    std::shared_ptr<CCommandLimits> GetKindLimits() const { return m_kind_limits; }
    // The prepared requests of a command buffer, made from its text; none
    // for the other kinds.
    const Tessaform::CPreparedCommandList* GetCommandList() const { return m_commands.get(); }
    void SetCommandList(std::unique_ptr<Tessaform::CPreparedCommandList> commands) { m_commands = std::move(commands); }

protected:
    // Installs the kind's id list; the id becomes its first entry.
    void SetIdLimits(std::shared_ptr<CCommandLimits> limits);
    void SetParamLimits(std::shared_ptr<CCommandLimits> limits) { m_parameter_limits = std::move(limits); }
    void StoreParam(double value) { m_parameter = value; }
    CResources& Resources() const { return *m_resources; }

private:
    std::uint8_t m_id = 0;
    std::shared_ptr<CCommandLimits> m_id_limits;
    double m_parameter = 0.0;
    std::string m_text;
    std::uint8_t m_source_kind = 0;
    std::uint8_t m_source_id = 1;
    CResources* m_resources;
    std::shared_ptr<CCommandLimits> m_parameter_limits;
    std::unique_ptr<Tessaform::CPreparedCommandList> m_commands;
    TaskType m_kind;
    std::shared_ptr<CCommandLimits> m_kind_limits;
};

// Kind 0: never valid.
class CTaskNone : public CTask
{
public:
    using CTask::CTask;
    bool IsIdUsed() const override { return false; }
    bool IsParamUsed() const override { return false; }
    bool IsValid() const override { return false; }
};

// Tasks whose id is an axis and which conflict with a gantry pair on axis 2.
class CTaskAxis : public CTask
{
public:
    CTaskAxis(CResources& resources, TaskType kind);
    bool IsIdUsed() const override { return true; }
    bool IsParamUsed() const override { return false; }
    const char* GetIdUnits() const override { return " [Axis]"; }
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;
    bool IsValid() const override { return !HasConfigConflict(); }
};

class CTaskDigitalOutput : public CTask
{
public:
    CTaskDigitalOutput(CResources& resources, TaskType kind);
    bool IsIdUsed() const override;
    bool IsParamUsed() const override { return false; }
    const char* GetIdUnits() const override { return " [DOUT]"; }
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;
    bool IsValid() const override;
};

class CTaskMotionTask : public CTaskAxis
{
public:
    CTaskMotionTask(CResources& resources, TaskType kind);
    bool IsParamUsed() const override { return true; }
    const char* GetParamUnits() const override { return " [MT]"; }
};

// The jog velocity: the axis's velocity limits and units; internally four
// times the axis's internal velocity.
class CTaskStartJog : public CTaskAxis
{
public:
    CTaskStartJog(CResources& resources, TaskType kind);
    EStatus SetId(std::uint8_t id) override;
    bool IsParamUsed() const override { return true; }
    bool IsParamInteger() const override { return false; }
    const char* GetParamUnits() const override;
    EStatus ParamToInternal(double& value) const override;
    EStatus ParamToUser(double& value) const override;
};

// The analog output follows the source value with a gain whose user units
// depend on the source kind.
class CTaskAnalogOutputFromSource : public CTask
{
public:
    CTaskAnalogOutputFromSource(CResources& resources, TaskType kind);
    bool IsIdUsed() const override;
    bool IsParamUsed() const override { return true; }
    bool IsParamInteger() const override { return false; }
    bool IsParamInverted() const override;
    const char* GetIdUnits() const override { return " [AOUT]"; }
    const char* GetParamUnits() const override;
    EStatus ParamToInternal(double& value) const override;
    EStatus ParamToUser(double& value) const override;
    double GetSecondValue() const override { return GetParam(); }
    // Keeps the gain's user value across the change of source kind.
    void SetSourceKind(std::uint8_t kind) override;
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;
    bool IsValid() const override;

private:
    static constexpr std::size_t UNITS_SIZE = 32;
    // Internal source units per user unit of a source kind (0 for none).
    double Factor(std::uint8_t source_kind) const;
    static bool Inverted(std::uint8_t source_kind);
    EStatus ToInternal(double& value, std::uint8_t source_kind) const;
    EStatus ToUser(double& value, std::uint8_t source_kind) const;

    mutable std::array<char, UNITS_SIZE> m_units{};
};

class CTaskStartSafeBrakeTest : public CTaskAxis
{
public:
    using CTaskAxis::CTaskAxis;
    bool HasConfigConflict() const override { return false; }
    CConfigConflictReasons GetConfigConflictReasons() const override { return {}; }
    bool IsValid() const override { return true; }
};

// A position added to the gearing: the axis's position limits and units.
class CTaskAddGearingPosition : public CTaskAxis
{
public:
    CTaskAddGearingPosition(CResources& resources, TaskType kind);
    EStatus SetId(std::uint8_t id) override;
    bool IsParamUsed() const override { return true; }
    bool IsParamInteger() const override { return false; }
    const char* GetParamUnits() const override;
    EStatus ParamToInternal(double& value) const override;
    EStatus ParamToUser(double& value) const override;
    bool HasConfigConflict() const override { return false; }
    CConfigConflictReasons GetConfigConflictReasons() const override { return {}; }
    bool IsValid() const override { return IsIdUsed(); }
};

// The motion task feedrate follows an analog input with a gain in % per volt.
class CTaskMotionTaskFeedrate : public CTaskAxis
{
public:
    CTaskMotionTaskFeedrate(CResources& resources, TaskType kind);
    bool IsParamUsed() const override { return true; }
    double GetDefaultParam() const override { return 100.0; }
    const char* GetParamUnits() const override { return "[%/Volt]"; }
    bool HasConfigConflict() const override { return false; }
    CConfigConflictReasons GetConfigConflictReasons() const override { return {}; }
    bool IsValid() const override { return GetSourceKind() == SOURCE_ANALOG_INPUT; }
};

class CTaskDigitalDio : public CTask
{
public:
    CTaskDigitalDio(CResources& resources, TaskType kind);
    bool IsIdUsed() const override;
    bool IsParamUsed() const override { return false; }
    const char* GetIdUnits() const override { return " [DIO]"; }
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;
    bool IsValid() const override;
};

// Conflicts while the axis's brake control forces the brake state.
class CTaskBrakeRelease : public CTaskAxis
{
public:
    using CTaskAxis::CTaskAxis;
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;
    bool IsValid() const override { return true; }
};

class CTaskCommandBuffer : public CTask
{
public:
    using CTask::CTask;
    bool IsIdUsed() const override { return false; }
    bool IsParamUsed() const override { return false; }
    bool IsTextUsed() const override { return true; }
    bool IsValid() const override { return !GetTextAddress()->empty(); }
};

class CTaskSetCmdSourceOpMode : public CTaskAxis
{
public:
    CTaskSetCmdSourceOpMode(CResources& resources, TaskType kind);
    bool IsParamUsed() const override { return true; }
    const char* GetParamUnits() const override { return " [CmdSource/Op-Mode]"; }
};

// Id 0 stands for the whole drive.
class CTaskAxisAll : public CTaskAxis
{
public:
    CTaskAxisAll(CResources& resources, TaskType kind);
    const char* GetIdUnits() const override { return " [Axis (0 = All)]"; }
};

class CTaskMotionTaskSelectBit : public CTaskAxis
{
public:
    CTaskMotionTaskSelectBit(CResources& resources, TaskType kind);
    bool IsParamUsed() const override { return true; }
    const char* GetParamUnits() const override { return " [MT Select Bit]"; }
    bool HasConfigConflict() const override { return false; }
    CConfigConflictReasons GetConfigConflictReasons() const override { return {}; }
    bool IsValid() const override { return true; }
};

class CTaskMotionTaskStartSelected : public CTaskAxis
{
    using CTaskAxis::CTaskAxis;
};

class CTaskMaskUserBits : public CTask
{
public:
    CTaskMaskUserBits(CResources& resources, TaskType kind);
    bool IsIdUsed() const override { return true; }
    bool IsParamUsed() const override { return true; }
    const char* GetIdUnits() const override { return " [Variable]"; }
    bool IsValid() const override { return true; }
};

class CTaskEventActive : public CTask
{
public:
    using CTask::CTask;
    bool IsIdUsed() const override { return false; }
    bool IsParamUsed() const override { return false; }
    bool IsValid() const override { return true; }
};

class CTaskSequencerStateTransition : public CTask
{
public:
    CTaskSequencerStateTransition(CResources& resources, TaskType kind);
    bool IsIdUsed() const override { return false; }
    bool IsParamUsed() const override { return true; }
    double GetDefaultParam() const override { return 1.0; }
    bool IsValid() const override { return true; }
};

class CTaskManager : public CRowObjectManager<CTask>
{
public:
    static constexpr const char* TEXT_NOT_RECOGNIZED = "task_type %d not recognized";
    static constexpr const char* TEXT_NOT_CREATED = "Failed to create new CTask object, task type %d";

    explicit CTaskManager(CResources& resources);

    // The task object of a kind with its limits, or none.
    static std::unique_ptr<CTask> MakeTask(CResources& resources, TaskType kind);

    // 0, 9 for a kind the drive does not know, 1 when no object is made.
    EStatus CreateTask(TaskType kind);
    // CreateTask, keeping the row's source kind and id in the new task.
    EStatus ReplaceTask(TaskType kind);
    TaskType GetTaskType() const { return m_object->GetKind(); }
    std::uint8_t GetTaskId() const { return m_object->GetId(); }
    std::shared_ptr<CCommandLimits> GetTaskTypeLimits() const { return m_object->GetKindLimits(); }
    std::shared_ptr<CCommandLimits> GetTaskIdLimits() const { return m_object->GetIdLimits(); }
    std::shared_ptr<CCommandLimits> GetTaskParamLimits() const { return m_object->GetParamLimits(); }
    bool HasConfigConflict() const { return m_object->HasConfigConflict(); }
    CConfigConflictReasons GetConfigConflictReasons() const { return m_object->GetConfigConflictReasons(); }
    bool IsIdUsed() const { return m_object->IsIdUsed(); }
    const char* GetIdUnits() const { return m_object->GetIdUnits(); }
    CTask& GetTask() const { return *m_object; }

    EStatus SetTaskId(std::uint8_t id);
    EStatus SetTaskParam(double value);
    EStatus SetTaskText(const std::string& text);
    void UpdateBlockRecord() override;
};

}  // namespace ActionTable
