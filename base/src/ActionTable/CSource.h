// The source of a table row, table side: which drive signal the row's
// condition tests (one class per source kind), which ids and parameters it
// takes, whether it fits the drive, and the copy of its configuration into
// the row's ACTSource block. CSourceManager holds the row's source and
// replaces it when the kind or the row's task changes. Runs on
// service_thread; nothing here is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ActionTable/ActionTableKinds.h"
#include "ActionTable/CActionBlock.h"
#include "ActionTable/CRowObjectManager.h"
#include "ActionTable/SourceBinding.h"
#include "CCommand.h"
#include "CNotifier.h"
#include "EStatus.h"

namespace ActionTable {

class CResources;

class CSource
{
public:
    CSource(CResources& resources, SourceType kind);
    virtual ~CSource() = default;
    CSource(const CSource&) = delete;
    CSource& operator=(const CSource&) = delete;

    virtual bool IsValid() const = 0;
    virtual bool IsIdUsed() const = 0;
    virtual bool HasConfigConflict() const { return false; }
    virtual CConfigConflictReasons GetConfigConflictReasons() const { return {}; }
    virtual const char* GetIdUnits() const { return ""; }
    virtual bool IsParamUsed() const { return false; }
    virtual EStatus SetParam(double value);
    virtual double GetParam() const { return m_parameter; }
    virtual EStatus ParamToInternal(double& /*value*/) const { return 0; }
    virtual EStatus ParamToUser(double& /*value*/) const { return 0; }
    virtual double GetDefaultParam() const { return 0.0; }
    virtual bool IsParamInteger() const { return true; }
    virtual bool HasParamValueList() const;
    // No caller uses it; every kind answers 0.
    virtual double ReservedQuery() const { return 0.0; }
    virtual const char* GetParamUnits() const { return ""; }
    virtual bool IsTextUsed() const { return false; }
    virtual void SetText(const std::string& text) { m_text = text; }
    virtual void SetBinding(const SourceBinding* binding);
    virtual const SourceBinding* GetBinding() const { return &m_binding; }
    virtual const std::string* GetText() const { return &m_text; }

    SourceType GetKind() const { return m_kind; }
    std::uint8_t GetId() const { return m_id; }
    void SetId(std::uint8_t id) { m_id = id; }
    std::shared_ptr<CCommandLimits> GetIdLimits() const { return m_id_limits; }
    std::shared_ptr<CCommandLimits> GetKindLimits() const { return m_kind_limits; }
    void SetKindLimits(std::shared_ptr<CCommandLimits> limits) { m_kind_limits = std::move(limits); }
    std::shared_ptr<CCommandLimits> GetParamLimits() const { return m_parameter_limits; }

protected:
    // Installs the kind's id list; the id becomes its first entry.
    void SetIdLimits(std::shared_ptr<CCommandLimits> limits);
    void SetParamLimits(std::shared_ptr<CCommandLimits> limits) { m_parameter_limits = std::move(limits); }
    void StoreParam(double value) { m_parameter = value; }
    CResources& Resources() const { return *m_resources; }

private:
    std::uint8_t m_id = 0;
    std::shared_ptr<CCommandLimits> m_id_limits;
    std::shared_ptr<CCommandLimits> m_kind_limits;
    CResources* m_resources;
    std::string m_text;
    SourceBinding m_binding;
    double m_parameter = 0.0;
    std::shared_ptr<CCommandLimits> m_parameter_limits;
    SourceType m_kind;
};

// Kind 0: never valid.
class CSourceNone : public CSource
{
public:
    CSourceNone(CResources& resources, SourceType kind) : CSource(resources, kind) {}
    bool IsValid() const override { return false; }
    bool IsIdUsed() const override { return false; }
};

// Kinds without an id that are always valid.
class CSourceWithoutId : public CSource
{
public:
    CSourceWithoutId(CResources& resources, SourceType kind) : CSource(resources, kind) {}
    bool IsValid() const override { return true; }
    bool IsIdUsed() const override { return false; }
};

class CSourceMainsReady : public CSourceWithoutId
{
    using CSourceWithoutId::CSourceWithoutId;
};

class CSourceDriveInitialized : public CSourceWithoutId
{
    using CSourceWithoutId::CSourceWithoutId;
};

class CSourceDigitalInput : public CSource
{
public:
    CSourceDigitalInput(CResources& resources, SourceType kind);
    bool IsValid() const override;
    bool IsIdUsed() const override;
    const char* GetIdUnits() const override { return " [DIN]"; }
};

class CSourceDigitalDio : public CSource
{
public:
    CSourceDigitalDio(CResources& resources, SourceType kind);
    bool IsValid() const override;
    bool IsIdUsed() const override;
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;
    const char* GetIdUnits() const override { return " [DIO]"; }
};

// The axis kinds: the id is an axis.
class CSourceWithAxisId : public CSource
{
public:
    CSourceWithAxisId(CResources& resources, SourceType kind);
    bool IsValid() const override { return true; }
    bool IsIdUsed() const override { return true; }
    const char* GetIdUnits() const override { return " [Axis]"; }
};

// The motion-task kinds: a motion task number, -1 for the sequence end.
class CSourceMotionTaskBase : public CSourceWithAxisId
{
public:
    CSourceMotionTaskBase(CResources& resources, SourceType kind);
    bool IsParamUsed() const override { return true; }
    double GetDefaultParam() const override { return -1.0; }
    const char* GetParamUnits() const override { return " [MT (-1 = Seq. end)]"; }
};

class CSourceMtInPosition : public CSourceMotionTaskBase
{
    using CSourceMotionTaskBase::CSourceMotionTaskBase;
};

class CSourceMtNotRunning : public CSourceMotionTaskBase
{
    using CSourceMotionTaskBase::CSourceMotionTaskBase;
};

class CSourceMoveComplete : public CSourceMotionTaskBase
{
    using CSourceMotionTaskBase::CSourceMotionTaskBase;
};

class CSourceAnalogInput : public CSource
{
public:
    CSourceAnalogInput(CResources& resources, SourceType kind);
    bool IsValid() const override;
    bool IsIdUsed() const override;
    const char* GetIdUnits() const override { return " [AIN]"; }
};

class CSourceCurrent : public CSourceWithAxisId
{
    using CSourceWithAxisId::CSourceWithAxisId;
};

class CSourceBrakeState : public CSourceWithAxisId
{
public:
    using CSourceWithAxisId::CSourceWithAxisId;
    const char* GetIdUnits() const override { return " [Brake]"; }
};

// Id 0 stands for every axis.
class CSourceReadyToOperate : public CSource
{
public:
    CSourceReadyToOperate(CResources& resources, SourceType kind);
    bool IsValid() const override { return true; }
    bool IsIdUsed() const override { return true; }
    const char* GetIdUnits() const override { return " [Axis (0 = All)]"; }
};

// A 32-bit mask parameter and no id.
class CSourceMaskBase : public CSourceWithoutId
{
public:
    CSourceMaskBase(CResources& resources, SourceType kind, std::shared_ptr<CCommandLimits> limits);
    bool IsParamUsed() const override { return true; }
};

class CSourceCompareDigitalInputs : public CSourceMaskBase
{
public:
    CSourceCompareDigitalInputs(CResources& resources, SourceType kind);
    const char* GetParamUnits() const override { return " [DIN Mask]"; }
};

class CSourceEventActiveBits : public CSourceMaskBase
{
public:
    CSourceEventActiveBits(CResources& resources, SourceType kind);
    const char* GetParamUnits() const override { return " [Event Active Bits]"; }
};

// Kind 22: valid while the feedback is in feedback mode.
class CSourceWithFeedbackId : public CSource
{
public:
    CSourceWithFeedbackId(CResources& resources, SourceType kind);
    bool IsValid() const override;
    bool IsIdUsed() const override { return true; }
    bool HasConfigConflict() const override { return GetId() != 0 && !IsValid(); }
    CConfigConflictReasons GetConfigConflictReasons() const override;
    const char* GetIdUnits() const override { return " [Feedback]"; }
};

class CSourceUserVariable : public CSource
{
public:
    CSourceUserVariable(CResources& resources, SourceType kind);
    bool IsValid() const override { return true; }
    bool IsIdUsed() const override { return true; }
    const char* GetIdUnits() const override { return " [Variable]"; }
};

class CSourceActionRowRunning : public CSource
{
public:
    CSourceActionRowRunning(CResources& resources, SourceType kind);
    bool IsValid() const override { return true; }
    bool IsIdUsed() const override { return true; }
    const char* GetIdUnits() const override { return " [Action Row]"; }
};

// Kind 26: the keyword named by the row's text.
class CSourceRecordableParameter : public CSourceWithAxisId
{
public:
    using CSourceWithAxisId::CSourceWithAxisId;
    bool IsValid() const override { return !GetText()->empty(); }
    bool IsIdUsed() const override { return false; }
    const char* GetIdUnits() const override { return ""; }
    bool IsTextUsed() const override { return true; }
};

class CSourceSequencerState : public CSourceWithoutId
{
public:
    using CSourceWithoutId::CSourceWithoutId;
    const char* GetIdUnits() const override { return " [Sequencer State]"; }
};

class CSourceTimer : public CSourceWithoutId
{
public:
    using CSourceWithoutId::CSourceWithoutId;
    const char* GetIdUnits() const override { return " [Sequencer State]"; }
};

// Safe inputs and outputs of the safety card, single or dual channel.
class CSourceSafeIo : public CSource
{
public:
    CSourceSafeIo(CResources& resources, SourceType kind, bool output, bool dual);
    bool IsValid() const override;
    bool IsIdUsed() const override;
    bool HasConfigConflict() const override { return !IsValid(); }
    CConfigConflictReasons GetConfigConflictReasons() const override;
    const char* GetIdUnits() const override;

private:
    bool m_output;
    bool m_dual;
};

class CSourceSafeInput : public CSourceSafeIo
{
public:
    CSourceSafeInput(CResources& resources, SourceType kind) : CSourceSafeIo(resources, kind, false, false) {}
};

class CSourceSafeDualInput : public CSourceSafeIo
{
public:
    CSourceSafeDualInput(CResources& resources, SourceType kind) : CSourceSafeIo(resources, kind, false, true) {}
};

class CSourceSafeOutput : public CSourceSafeIo
{
public:
    CSourceSafeOutput(CResources& resources, SourceType kind) : CSourceSafeIo(resources, kind, true, false) {}
};

class CSourceSafeDualOutput : public CSourceSafeIo
{
public:
    CSourceSafeDualOutput(CResources& resources, SourceType kind) : CSourceSafeIo(resources, kind, true, true) {}
};

// Safety functions with one instance per axis.
class CSourceWithoutInstance : public CSourceWithAxisId
{
    using CSourceWithAxisId::CSourceWithAxisId;
};

class CSourceSTOActive : public CSourceWithoutInstance
{
    using CSourceWithoutInstance::CSourceWithoutInstance;
};
class CSourceSBCActive : public CSourceWithoutInstance
{
    using CSourceWithoutInstance::CSourceWithoutInstance;
};
class CSourceSDInActive : public CSourceWithoutInstance
{
    using CSourceWithoutInstance::CSourceWithoutInstance;
};
class CSourceSDIpActive : public CSourceWithoutInstance
{
    using CSourceWithoutInstance::CSourceWithoutInstance;
};
class CSourceSLAActive : public CSourceWithoutInstance
{
    using CSourceWithoutInstance::CSourceWithoutInstance;
};
class CSourceSOSActive : public CSourceWithoutInstance
{
    using CSourceWithoutInstance::CSourceWithoutInstance;
};

// Safety functions with instances of the safe motion monitor: the axis and
// the function's instance (1 to 2 or 1 to 3).
class CSourceWithInstances : public CSourceWithAxisId
{
public:
    CSourceWithInstances(CResources& resources, SourceType kind, std::uint8_t instances);
    bool IsValid() const override;
    bool IsIdUsed() const override { return IsValid(); }
    bool IsParamUsed() const override { return IsValid(); }
    bool HasConfigConflict() const override { return !IsValid(); }
    CConfigConflictReasons GetConfigConflictReasons() const override;
    const char* GetParamUnits() const override { return " [Instance]"; }
};

#define VRX_SOURCE_WITH_INSTANCES(name, count)                                                        \
    class name : public CSourceWithInstances                                                         \
    {                                                                                                \
    public:                                                                                          \
        name(CResources& resources, SourceType kind) : CSourceWithInstances(resources, kind, count) {} \
    };
VRX_SOURCE_WITH_INSTANCES(CSourceSS1Active, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSLSActive, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSSRActive, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSARActive, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSLIActive, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSLPActive, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSCAActive, 3)
VRX_SOURCE_WITH_INSTANCES(CSourceSS2Active, 2)
VRX_SOURCE_WITH_INSTANCES(CSourceSSMActive, 2)
VRX_SOURCE_WITH_INSTANCES(CSourceSOSWithInstancesActive, 2)
#undef VRX_SOURCE_WITH_INSTANCES

class CSourceManager : public CRowObjectManager<CSource>
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CSource";
    static constexpr const char* TEXT_NOT_RECOGNIZED = "source_type %d not recognized";
    static constexpr const char* TEXT_NOT_CREATED = "Failed to create new CSource object, source type %d";

    explicit CSourceManager(CResources& resources);

    // The source object of a kind with its limits, or none: for a value that
    // is no source kind, and for the safe operating stop on a safety card of
    // another firmware generation.
    static std::unique_ptr<CSource> MakeSource(CResources& resources, SourceType kind);

    SourceType GetSourceType() const { return m_object->GetKind(); }
    std::uint8_t GetSourceId() const { return m_object->GetId(); }
    std::shared_ptr<CCommandLimits> GetSourceTypeLimits() const { return m_object->GetKindLimits(); }
    std::shared_ptr<CCommandLimits> GetSourceIdLimits() const { return m_object->GetIdLimits(); }
    bool IsIdUsed() const { return m_object->IsIdUsed(); }
    bool HasConfigConflict() const { return m_object->HasConfigConflict(); }
    CConfigConflictReasons GetConfigConflictReasons() const { return m_object->GetConfigConflictReasons(); }
    const char* GetIdUnits() const { return m_object->GetIdUnits(); }
    CSource& GetSource() const { return *m_object; }

    // 0, 9 for a value that is no source kind, 1 when no object is made.
    EStatus CreateSource(SourceType kind);
    EStatus SetSourceId(std::uint8_t id);
    EStatus SetSourceParam(double value);
    void ResetText();
    // Binds the keyword the source reads, with its text, and tells the row.
    void SetSourceText(const SourceBinding& binding, const std::string& text);
    // The row's task changed: the kinds the row may choose, and a source the
    // new task cannot take is replaced by the none source.
    void OnTaskTypeChanged(TaskType task);
    // Whether a row whose task is of kind `task` keeps a source of kind
    // `kind` (the feed-rate task takes no source or an analog input, the
    // analog output analog values but no keyword).
    bool TaskTakesKind(TaskType task, SourceType kind) const;
    void UpdateBlockRecord() override;
};

}  // namespace ActionTable
