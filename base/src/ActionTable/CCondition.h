// The condition of a table row, table side: which condition types the row
// may choose for its source and task, the condition value with its limits,
// units and conversion, and the copy into the row's ACTCondition block.
// CConditionManager rebuilds the row's condition whenever the source kind
// or the task kind changes. Runs on service_thread; nothing is locked.
#pragma once

#include <cstdint>
#include <memory>

#include "ActionTable/ActionTableKinds.h"
#include "ActionTable/CActionBlock.h"
#include "ActionTable/SourceBinding.h"
#include "CCommandLimits.h"
#include "CNotifier.h"
#include "EStatus.h"

namespace ActionTable {

class CResources;

class CCondition
{
public:
    CCondition(CResources& resources, std::shared_ptr<CCommandLimits> type_limits, ConditionType default_type);
    virtual ~CCondition() = default;
    CCondition(const CCondition&) = delete;
    CCondition& operator=(const CCondition&) = delete;

    virtual bool IsValid() const { return true; }
    virtual bool IsTypeUsed() const { return true; }
    virtual bool IsValueUsed() const = 0;
    virtual bool IsValueInteger() const { return false; }
    virtual EStatus SetValue(double value);
    virtual double GetValue() const { return m_value; }
    virtual double GetDefaultValue() const { return 0.0; }
    virtual EStatus ValueToInternal(double& /*value*/) const { return 0; }
    virtual EStatus ValueToUser(double& /*value*/) const { return 0; }
    virtual const char* GetValueUnits() const { return ""; }
    virtual void SetSourceId(std::uint8_t id) { m_source_id = id; }

    ConditionType GetType() const { return m_type; }
    void SetType(ConditionType type) { m_type = type; }
    ConditionType GetDefaultType() const { return m_default_type; }
    std::shared_ptr<CCommandLimits> GetTypeLimits() const { return m_type_limits; }
    virtual std::shared_ptr<CCommandLimits> GetValueLimits() const { return m_value_limits; }
    std::uint8_t GetSourceId() const { return m_source_id; }
    // The row source's binding: only a recordable-parameter condition reads
    // the keyword it names.
    virtual void BindRecordableParameter(const SourceBinding* binding) { m_binding = binding; }
    const SourceBinding* GetBinding() const { return m_binding; }

protected:
    void SetValueLimits(std::shared_ptr<CCommandLimits> limits) { m_value_limits = std::move(limits); }
    CResources& Resources() const { return *m_resources; }

private:
    ConditionType m_type;
    ConditionType m_default_type;
    CResources* m_resources;
    std::shared_ptr<CCommandLimits> m_type_limits;
    double m_value = 0.0;
    std::uint8_t m_source_id = 1;
    std::shared_ptr<CCommandLimits> m_value_limits;
    const SourceBinding* m_binding = nullptr;
};

// The row's condition while no source or a value-taking task leaves nothing
// to decide: never valid, no type, no value.
class CConditionNone : public CCondition
{
public:
    explicit CConditionNone(CResources& resources);
    bool IsValid() const override { return false; }
    bool IsTypeUsed() const override { return false; }
    bool IsValueUsed() const override { return false; }
};

// Digital sources under a level task.
class CConditionBoolean : public CCondition
{
public:
    explicit CConditionBoolean(CResources& resources);
    bool IsValueUsed() const override { return false; }
};

// Digital sources under an edge task.
class CConditionEdgeTriggeredDigital : public CCondition
{
public:
    explicit CConditionEdgeTriggeredDigital(CResources& resources);
    bool IsValueUsed() const override { return false; }
};

// The drive-initialized source under an edge task: fires on the first run
// when the drive is initialized already.
class CConditionRisingEdgeFirstHighOnly : public CCondition
{
public:
    explicit CConditionRisingEdgeFirstHighOnly(CResources& resources);
    bool IsValueUsed() const override { return false; }
};

// The analog-valued conditions: "Less Than"/"Greater Than" under a level
// task, the threshold crossings under an edge task.
class CConditionAnalogBase : public CCondition
{
public:
    CConditionAnalogBase(CResources& resources, bool edge);
    bool IsValueUsed() const override { return true; }
};

// Velocity sources: the axis's velocity limits, converter and units.
class CConditionVelocity : public CConditionAnalogBase
{
public:
    CConditionVelocity(CResources& resources, bool edge);
    void SetSourceId(std::uint8_t id) override;
    EStatus ValueToInternal(double& value) const override;
    EStatus ValueToUser(double& value) const override;
    const char* GetValueUnits() const override;
};

// Position sources; the position error takes non-negative values only.
class CConditionPosition : public CConditionAnalogBase
{
public:
    CConditionPosition(CResources& resources, bool edge, bool non_negative);
    void SetSourceId(std::uint8_t id) override;
    EStatus ValueToInternal(double& value) const override;
    EStatus ValueToUser(double& value) const override;
    const char* GetValueUnits() const override;

private:
    bool m_non_negative;
};

// Volts of an analog input (26112 internal units are 10 V).
class CConditionAnalogInput : public CConditionAnalogBase
{
public:
    CConditionAnalogInput(CResources& resources, bool edge);
    EStatus ValueToInternal(double& value) const override;
    EStatus ValueToUser(double& value) const override;
    const char* GetValueUnits() const override { return " [V]"; }
};

// The current command of an axis, in amperes.
class CConditionCurrent : public CConditionAnalogBase
{
public:
    CConditionCurrent(CResources& resources, bool edge);
    void SetSourceId(std::uint8_t id) override;
    EStatus ValueToInternal(double& value) const override;
    EStatus ValueToUser(double& value) const override;
    const char* GetValueUnits() const override { return " [Arms]"; }
};

// The current feedback of an axis.
class CConditionCurrentFeedback : public CConditionCurrent
{
public:
    using CConditionCurrent::CConditionCurrent;
    EStatus ValueToInternal(double& value) const override;
    EStatus ValueToUser(double& value) const override;
};

// A sequencer value (timer) compared as is.
class CConditionAnalog : public CConditionAnalogBase
{
public:
    CConditionAnalog(CResources& resources, bool edge);
};

// Bit combinations of the digital inputs or the event bits.
class CCondition32BitOperation : public CCondition
{
public:
    CCondition32BitOperation(CResources& resources, bool edge);
    bool IsValueUsed() const override { return true; }
    bool IsValueInteger() const override { return true; }
    double GetValue() const override;
    const char* GetValueUnits() const override { return " [DIN Combination]"; }
};

// The equality conditions of user variables and recordable parameters.
class CConditionUserVariable : public CCondition
{
public:
    CConditionUserVariable(CResources& resources, bool edge);
    bool IsValueUsed() const override { return true; }
};

// The value of the keyword the row's source names: its limits are those of
// the keyword bound now, through its converter as it is now (its own limits
// of doubles, else the range its data type holds that the converter shows
// and takes back); binding another keyword holds the value within its range,
// and so does a change of the bound keyword's converter (a new ratio that
// cannot show the value): the value is the one nearest to it in that range.
class CConditionRecordableParameter : public CCondition
{
public:
    CConditionRecordableParameter(CResources& resources, bool edge);
    bool IsValueUsed() const override { return true; }
    double GetValue() const override;
    std::shared_ptr<CCommandLimits> GetValueLimits() const override;
    void BindRecordableParameter(const SourceBinding* binding) override;
    EStatus ValueToInternal(double& value) const override;
    EStatus ValueToUser(double& value) const override;
    const char* GetValueUnits() const override;
};

// The sequencer state: one state, or a pair under an edge task.
class CConditionStateMatch : public CCondition
{
public:
    CConditionStateMatch(CResources& resources, bool edge);
    bool IsValueUsed() const override { return true; }
    bool IsValueInteger() const override { return true; }
};

class CConditionManager : public CActionBlock
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CCondition";
    static constexpr const char* TEXT_NOT_RECOGNIZED = "source_type %d not recognized";
    static constexpr const char* TEXT_NOT_CREATED = "Failed to create new CCondition object, source type %d";

    struct ParameterType
    {
        enum Values : std::uint8_t
        {
            Type = 0,
            Value = 1
        };
    };

    explicit CConditionManager(CResources& resources);

    // The condition class of a source kind under a task kind; none for a
    // value that is no source kind.
    static std::unique_ptr<CCondition> MakeCondition(CResources& resources, std::uint8_t source, std::uint8_t task);

    // Rebuilds the row's condition for its source and task; no notification.
    void CreateCondition(std::uint8_t source, std::uint8_t task);
    ConditionType GetConditionType() const { return m_condition->GetType(); }
    EStatus SetConditionType(std::uint8_t type);
    std::shared_ptr<CCommandLimits> GetConditionTypeLimits() const { return m_condition->GetTypeLimits(); }
    EStatus SetConditionValue(double value);
    // The binding may hold the value within the new keyword's range, which
    // the block record then follows.
    void BindRecordableParameter(const SourceBinding* binding)
    {
        m_condition->BindRecordableParameter(binding);
        UpdateBlockRecord();
    }
    CCondition& GetCondition() const { return *m_condition; }
    void UpdateBlockRecord() override;

    CNotifier<ParameterType::Values, 1>& GetNotifier() { return m_notifier; }

private:
    CResources& m_resources;
    std::unique_ptr<CCondition> m_condition;
    CNotifier<ParameterType::Values, 1> m_notifier;
};

}  // namespace ActionTable
