#include "CAxisManager.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <utility>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CAxis.h"
#include "CCommandHandler.h"
#include "CCommandConvertFactory.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHoming.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CTessaformDrive.h"
#include "CWriteOnlyCommand.h"
#include "CmdHndlDataTypes.h"
#include "DriveOperational.h"
#include "Log.h"

const EnumDescription CAxisManager::COMMAND_SOURCE_DESCRIPTION{
    "Axis Command Source Description",
    {{0, "Service"}, {1, "Fieldbus"}, {2, "Electronic Gearing"}, {3, "Analog"}, {4, "Gantry"}}};

namespace {

// Axis notification values the gantry follows: 0 and 2 from the master
// recompute the state, 1 from the slave queues an event.
constexpr std::uint8_t AXIS_RECOMPUTE_FIRST = 0;
constexpr std::uint8_t AXIS_SLAVE_EVENT = 1;
constexpr std::uint8_t AXIS_RECOMPUTE_SECOND = 2;
// Motion notification values: the home automove flag was written, a homing
// of a gantry-source axis is about to start, a gantry event.
constexpr std::uint8_t MOTION_HOME_AUTOMOVE_WRITTEN = 0;
constexpr std::uint8_t MOTION_HOMING_STARTING = 1;
constexpr std::uint8_t MOTION_GANTRY_EVENT = 2;
constexpr std::uint8_t EXTENDED_TIMEOUT_SECONDS = 20;
constexpr std::uint16_t COMMAND_WORD_MAXIMUM = 4096;
constexpr std::uint8_t INTERPOLATION_MODE_BITS = 1;
constexpr std::uint8_t INTERPOLATION_MODE_ZERO_ALLOWED = 2;
constexpr std::uint32_t TIME_BASE_SCALE = 64;
constexpr std::uint16_t COGGING_PARAMETER_ORDER[] = {150, 149, 151, 152};
constexpr std::uint8_t NV_GROUP_OPMODE = 1;

// A blocked-status check that asks one axis's guard.
using AxisGuard = EStatus (CAxis::*)(std::uint16_t) const;
std::shared_ptr<CCheckBlockedStatusFunction> AxisManagerGuard(CAxis& axis, AxisGuard guard)
{
    return std::make_shared<CCheckBlockedStatusFunctionWithArg<CAxis, AxisGuard>>(
        &axis, [](CAxis* owner, std::uint16_t requester, AxisGuard method) { return (owner->*method)(requester); },
        guard);
}

}  // namespace

CAxisManager::CAxisManager() = default;

// The gantry events go first, then every axis, then the table.
CAxisManager::~CAxisManager()
{
    m_gantry_events.reset();
    for (auto& axis : m_axes) {
        axis.reset();
    }
    m_axes.clear();
}

// ---- the six slots ----

std::uint8_t CAxisManager::GetAxisCount() const
{
    return static_cast<std::uint8_t>(m_axes.size());
}

bool CAxisManager::IsAnyAxisEnabled() const
{
    for (const auto& axis : m_axes) {
        if (axis->IsEnabled()) {
            return true;
        }
    }
    return false;
}

bool CAxisManager::AllAxesPassSafeBrakeCheck() const
{
    for (const auto& axis : m_axes) {
        if (!axis->PassesSafeBrakeCheck()) {
            return false;
        }
    }
    return true;
}

CBrakeControl* CAxisManager::GetBrakeControl(std::uint16_t axis_number, std::uint16_t brake_number)
{
    VRX_ASSERT_AT(axis_number >= 1 && axis_number <= m_axes.size(), SOURCE_PATH, 398);
    return m_axes[axis_number - 1U]->GetBrakeControl(brake_number);
}

std::optional<std::uint16_t> CAxisManager::FindAxisOfBrakeControl(const CBrakeControl* brake)
{
    for (const auto& axis : m_axes) {
        // The list in force: in the active gantry the master's covers both axes.
        for (std::uint16_t number = 1; number <= axis->GetBrakeViewSize(); ++number) {
            if (axis->GetBrakeControl(number) == brake) {
                return axis->GetNumber();
            }
        }
    }
    return std::nullopt;
}

bool CAxisManager::IsAxisEnabled(std::uint16_t axis_number) const
{
    VRX_ASSERT_AT(axis_number >= 1 && axis_number <= m_axes.size(), SOURCE_PATH, 404);
    return m_axes[axis_number - 1U]->IsEnabled();
}

// ---- building ----

void CAxisManager::CreateAxes(std::uint8_t count, CHwInterface& hw, CTessaformDrive& tessaform, CService& service,
                              std::pmr::memory_resource& memory)
{
    VRX_ASSERT_AT(!m_axes_created, SOURCE_PATH, 52);
    m_axes_created = true;
    m_capacity = count;
    m_axes.reserve(count);
    for (CIndex index(0); index.Get() < count; ++index) {
        const CId id = index.GetId();
        auto axis = std::make_unique<CAxis>(id.Get(), hw, tessaform, service, memory);
        VRX_ASSERT_AT(m_axes.size() < m_capacity, SOURCE_PATH, 57);
        m_axes.push_back(std::move(axis));
    }
    m_gantry_events.reset();
    m_gantry_events = std::make_unique<CCircularBuffer<std::uint32_t>>(m_gantry_queue_capacity);
}

void CAxisManager::SetUpConversions(const std::function<double(CId)>& peak_current)
{
    CCommandConvertFactory::Install();
    for (const auto& axis : m_axes) {
        CConvert::SetPeakCurrent(axis->GetId(), peak_current(axis->GetId()));
    }
    CConvert::SetupLimits();
    for (const auto& axis : m_axes) {
        CConvert::Setup(*axis->GetUnits(), axis->GetId());
    }
}

CAxis* CAxisManager::GetAxis(CId axis)
{
    VRX_ASSERT_AT(axis.Get() - 1U < m_axes.size(), SOURCE_PATH, 65);
    return m_axes[axis.Get() - 1U].get();
}

IAxis* CAxisManager::Axis(CId axis) { return GetAxis(axis); }

void CAxisManager::Add(CCommandHandler& handler)
{
    class CNoAxisEnabled : public CCommandHandlerBase::DownloadAllowed
    {
    public:
        explicit CNoAxisEnabled(const CAxisManager& manager) : m_manager(manager) {}
        bool Check() override { return !m_manager.IsAnyAxisEnabled(); }

    private:
        const CAxisManager& m_manager;
    };
    handler.AddDownloadAllowed(std::make_unique<CNoAxisEnabled>(*this));
}

// ---- queries ----

bool CAxisManager::IsGantryActive() const
{
    return m_axes.size() > 1 && m_axes[SLAVE_INDEX]->GetCommandState()->IsGantrySource();
}

bool CAxisManager::IsFeedbackInUse(const IPositionFeedback* feedback) const
{
    for (const auto& axis : m_axes) {
        if (feedback != nullptr && axis->IsEnabled() &&
            (axis->GetIlFeedback() == feedback || axis->GetVlFeedback() == feedback ||
             axis->GetPlFeedback() == feedback || axis->GetGearFeedback() == feedback)) {
            return true;
        }
    }
    return false;
}

void CAxisManager::RestoreHomingOffsets(const IPositionFeedback* feedback)
{
    for (const auto& axis : m_axes) {
        if (feedback != nullptr && axis->GetPlFeedback() == feedback && !axis->RestoreHomingOffset()) {
            (void)ClearHoming(axis->GetId());
        }
    }
}

bool CAxisManager::AnyFaultActive() const
{
    for (const auto& axis : m_axes) {
        if (axis->GetFaultHandler().AnyFaultActive()) {
            return true;
        }
    }
    return false;
}

bool CAxisManager::AllAxesHardwareEnabled() const
{
    if (!IsDriveOperational()) {
        return false;
    }
    for (const auto& axis : m_axes) {
        const CCurrentRegulator::SHardwareEnable& enable =
            axis->GetControl().GetCurrentRegulator().GetHardwareEnable();
        if (!enable.input_active || !enable.first_condition) {
            return false;
        }
        if (enable.mode != 1 && !(enable.second_condition && enable.third_condition)) {
            return false;
        }
    }
    return true;
}

// ---- drive-level operations ----

EStatus CAxisManager::CheckAllAxesMotionProtection(std::uint16_t source)
{
    for (const auto& axis : m_axes) {
        if ((axis->GetMotionProtection().GetMask() & CMotionProtection::OWNER_GANTRY) != 0) {
            continue;
        }
        const EStatus status = axis->CheckMotionProtection(source);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CAxisManager::ClearAllAxesFaults(std::uint16_t source)
{
    EStatus result = STATUS_SUCCESS;
    for (const auto& axis : m_axes) {
        const std::uint16_t requester = axis->GetCommandState()->IsGantrySource() ? CMotionProtection::SOURCE_GANTRY : source;
        const EStatus status = axis->ClearFaults(requester, false);
        if (status != STATUS_SUCCESS) {
            result = status;
        }
    }
    return result;
}

EStatus CAxisManager::StopAllAxes(std::uint16_t source)
{
    if (IsGantryActive()) {
        return StopGantryPair(source);
    }
    EStatus result = STATUS_SUCCESS;
    for (const auto& axis : m_axes) {
        const EStatus status = axis->StopAxisMotion(source);
        if (status != STATUS_SUCCESS) {
            result = status;
        }
    }
    return result;
}

EStatus CAxisManager::DisableAllAxes(std::uint16_t source)
{
    if (IsGantryActive()) {
        const EStatus status = Master().SoftwareDisable(source);
        return status != STATUS_SUCCESS ? status : Slave().SoftwareDisable(CMotionProtection::SOURCE_GANTRY);
    }
    EStatus result = STATUS_SUCCESS;
    for (const auto& axis : m_axes) {
        const EStatus status = axis->CheckMotionProtection(source);
        if (status != STATUS_SUCCESS) {
            result = status;
            continue;
        }
        axis->RequestSoftwareDisable();
    }
    return result;
}

EStatus CAxisManager::CheckBeforeParameterLoad()
{
    if (IsAnyAxisEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    (void)DisableAllAxes(CMotionProtection::SOURCE_SERVICE);
    return STATUS_SUCCESS;
}

// ---- per-axis operations ----

template <typename Operation>
EStatus CAxisManager::RunOnAxisOrPair(std::uint16_t source, CId axis, Operation operation)
{
    CAxis& target = *GetAxis(axis);
    const EStatus status = target.CheckMotionProtection(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (IsGantryActive()) {
        const EStatus master = operation(Master(), source);
        return master != STATUS_SUCCESS ? master : operation(Slave(), CMotionProtection::SOURCE_GANTRY);
    }
    return operation(target, source);
}

EStatus CAxisManager::EnableAxis(std::uint16_t source, CId axis)
{
    if (IsGantryActive()) {
        const EStatus status = GetAxis(axis)->CheckMotionProtection(source);
        return status != STATUS_SUCCESS ? status : EnableGantryPair(source, true);
    }
    return RunOnAxisOrPair(source, axis, [](CAxis& a, std::uint16_t s) { return a.SoftwareEnable(s, true); });
}

EStatus CAxisManager::EnableAxisKeepFaults(std::uint16_t source, CId axis)
{
    if (IsGantryActive()) {
        const EStatus status = GetAxis(axis)->CheckMotionProtection(source);
        return status != STATUS_SUCCESS ? status : EnableGantryPair(source, false);
    }
    return RunOnAxisOrPair(source, axis, [](CAxis& a, std::uint16_t s) { return a.SoftwareEnable(s, false); });
}

// ---- gantry pair ----

const EnumDescription CAxisManager::GANTRY_STATE_DESCRIPTION{
    "Gantry State Description",
    {{0, "Axes are under independent control"},
     {1, "Gantry Mode is pending successful homing"},
     {3, "Gantry Mode is active, issue commands on Axis 1"}}};

// Homed for the gantry: the axis's homing status word has both the home-set
// and the done bit (the motion status word's homed bits are set by other
// paths too, such as a restored homing offset).
bool CAxisManager::IsHomed(CAxis& axis)
{
    constexpr std::uint32_t homed = CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE;
    return (axis.GetMotion().GetHoming().GetStatusBits() & homed) == homed;
}

void CAxisManager::SetUpGantryPair()
{
    if (m_axes.size() <= 1) {
        return;
    }
    Master().AppendSecondBrakeControls(Master().GetOwnBrakeControls());
    Master().AppendSecondBrakeControls(Slave().GetOwnBrakeControls());
    Master().AppendSecondObservers(Master().GetOwnObservers());
    Master().AppendSecondObservers(Slave().GetOwnObservers());
    Slave().SetGantryMaster(&Master());
    Master().SetGantryPartner(&Slave());
    Slave().SetGantryPartner(&Master());
    for (const auto& axis : m_axes) {
        axis->GetMotion().GetHoming().SetBlockLookup([this](std::uint16_t number) -> CHoming::SParameters* {
            return number >= 1 && number <= m_axes.size() ? &m_axes[number - 1U]->GetMotion().GetHoming().GetOwnParameters()
                                                          : nullptr;
        });
    }
}

void CAxisManager::PushGantryEvent(std::uint32_t event)
{
    // Nothing drains the queue: a full one keeps the newest events.
    if (m_gantry_events != nullptr) {
        m_gantry_events->Push(event);
    }
}

void CAxisManager::UpdateGantryState()
{
    if (m_axes.size() <= 1 || m_tessaform == nullptr) {
        return;
    }
    CGantryControl& gantry = m_tessaform->GetGantryControl();
    CGantryControl::State state = 0;
    if (Slave().GetCommandState()->GetCommandSource() == CCommandState::Gantry) {
        const bool both_homed = IsHomed(Master()) && IsHomed(Slave());
        state = both_homed || gantry.GetBypass() != 0 ? 3 : 1;
    }
    (void)gantry.SetState(state);
    UpdateSlaveFollowFlag();
}

void CAxisManager::UpdateSlaveFollowFlag()
{
    if (m_axes.size() <= 1) {
        return;
    }
    const bool follow = Slave().GetCommandState()->IsGantrySource() && Master().GetMotion().GetHomeAutoMove() == 1;
    Slave().GetMotion().GantryAutoMove() = follow ? 1 : 0;
}

EStatus CAxisManager::StopGantryPair(std::uint16_t source)
{
    const EStatus status = Master().StopAxisMotion(source);
    return status != STATUS_SUCCESS ? status : Slave().StopAxisMotion(CMotionProtection::SOURCE_GANTRY);
}

void CAxisManager::OnAxisNotification(std::uint8_t value, CId axis)
{
    if (m_axes.size() <= 1 || m_tessaform == nullptr) {
        return;
    }
    CGantryControl& gantry = m_tessaform->GetGantryControl();
    if ((value == AXIS_RECOMPUTE_FIRST || value == AXIS_RECOMPUTE_SECOND) && axis == Master().GetId()) {
        gantry.SetBypass(0);
        UpdateGantryState();
    } else if (value == AXIS_SLAVE_EVENT && axis == Slave().GetId()) {
        gantry.SetBypass(0);
        PushGantryEvent(GANTRY_EVENT_CHANGE);
    }
}

void CAxisManager::OnMotionNotification(std::uint8_t value, CId /*axis*/)
{
    if (m_axes.size() <= 1 || m_tessaform == nullptr) {
        return;
    }
    switch (value) {
    case MOTION_HOME_AUTOMOVE_WRITTEN: UpdateSlaveFollowFlag(); break;
    case MOTION_HOMING_STARTING:
        m_tessaform->GetGantryControl().SetBypass(0);
        UpdateGantryState();
        break;
    case MOTION_GANTRY_EVENT: PushGantryEvent(GANTRY_EVENT_CHANGE); break;
    default: break;
    }
}

void CAxisManager::OnCommandStateNotification(std::uint8_t value)
{
    if (value == 0) {
        PushGantryEvent(GANTRY_EVENT_CHANGE);
    }
}

void CAxisManager::OnGantryNotification(GantryNotification value)
{
    if (m_axes.size() <= 1 || m_tessaform == nullptr) {
        return;
    }
    CMotionProtection& protection = Slave().GetMotionProtection();
    AxisModelSignals& slave_signals = m_tessaform->GetAxisSignals(SLAVE_INDEX);
    const auto own = [&](std::uint32_t line) {
        VRX_ASSERT_AT(protection.Check(CMotionProtection::SOURCE_GANTRY) == STATUS_SUCCESS, SOURCE_PATH, line);
    };
    switch (value) {
    case GantryNotification::Active: {
        own(1245);
        protection.SetMask(static_cast<std::uint16_t>(protection.GetMask() | CMotionProtection::OWNER_GANTRY));
        AxisModelSignals& master_signals = m_tessaform->GetAxisSignals(MASTER_INDEX);
        for (std::size_t i = 0; i < AxisModelSignals::SIGNAL_COUNT; ++i) {
            slave_signals.signals[i] = &master_signals.own_outputs[i];
        }
        Master().UseSecondViews(true);
        Slave().SyncPositionCommandWithOffset();
        break;
    }
    case GantryNotification::Off:
        own(1256);
        slave_signals.SelectOwnOutputs();
        Slave().SyncPositionCommandWithOffset();
        Master().UseSecondViews(false);
        protection.SetMask(static_cast<std::uint16_t>(protection.GetMask() & ~CMotionProtection::OWNER_GANTRY));
        break;
    case GantryNotification::PendingHoming:
        own(1268);
        protection.SetMask(static_cast<std::uint16_t>(protection.GetMask() | CMotionProtection::OWNER_GANTRY));
        slave_signals.SelectOwnOutputs();
        Slave().SyncPositionCommandWithOffset();
        Master().UseSecondViews(false);
        break;
    }
}

EStatus CAxisManager::EnableGantryPair(std::uint16_t source, bool clear_faults)
{
    const EStatus status = Master().SoftwareEnable(source, clear_faults);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CGantryControl& gantry = m_tessaform->GetGantryControl();
    if (gantry.GetHomeRequired() != 1 && !IsHomed(Master()) && !IsHomed(Slave()) && gantry.GetBypass() == 0) {
        if (Slave().GetMotion().IsAborting()) {
            return CmdStatus::Aborting;
        }
        PushGantryEvent(GANTRY_EVENT_HOME_PAIR);
    }
    return Slave().SoftwareEnable(CMotionProtection::SOURCE_GANTRY, clear_faults);
}

void CAxisManager::RegisterGantryCommands(CCommandList& list)
{
    using M = CAxisManager;
    CGantryControl* gantry = &m_tessaform->GetGantryControl();
    auto* state = new CReadOnlyCommand<CGantryControl::State>(
        ID_GANTRY_STATE, "GANTRY.STATE", 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CGantryControl, CGantryControl::State>>(
            gantry, [](CGantryControl* g) { return g->GetState(); }));
    state->SetEnumDescriptions(&GANTRY_STATE_DESCRIPTION);
    list.RegisterCommand(state);
    list.RegisterCommand(new CReadWriteCommand<CGantryControl::HomeRequired>(
        ID_GANTRY_HOME_REQUIRED, "GANTRY.HOME.REQUIRED", 1, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CGantryControl, CGantryControl::HomeRequired>>(
            gantry, [](CGantryControl* g) { return g->GetHomeRequired(); }),
        std::make_shared<CSetCmdDataReturnEStatus<CGantryControl, CGantryControl::HomeRequired>>(
            gantry, [](CGantryControl* g, CGantryControl::HomeRequired v) { return g->SetHomeRequired(v); }),
        std::make_shared<CCommandLimitsMinMax<CGantryControl::HomeRequired>>(0, 1)));
    // The position error and its thresholds in axis 1's position units.
    const CId master(1);
    const std::shared_ptr<CConvertCommandData> converter = CConvert::GetPositionConverter(master);
    const char* position_label = Master().GetUnits()->GetLabel(CUnits::LABEL_POSITION);
    auto* error = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        ID_GANTRY_PL_ERR, "GANTRY.PL.ERR", 1, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::AxisPosition,
        std::make_shared<CGetCmdDataDirect<std::int64_t>>(&m_gantry_position_error), converter);
    error->SetUnits(position_label);
    error->SetFastAccessAddress(&m_gantry_position_error);
    list.RegisterCommand(error);
    const auto threshold = [&](std::uint16_t id, const char* name, std::int64_t* value, std::int64_t initial) {
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
            id, name, 1, initial, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::AxisPosition,
            std::make_shared<CGetCmdDataDirect<std::int64_t>>(value),
            std::make_shared<CSetCmdDataDirect<std::int64_t>>(value), converter,
            Master().GetAxisCommandData().GetLimits().GetPositionLimits());
        command->SetUnits(position_label);
        list.RegisterCommand(command);
    };
    threshold(ID_GANTRY_ERR_FAULT_THRESHOLD, "GANTRY.PL.ERRFTHRESH", &m_gantry_fault_threshold, m_default_fault_threshold);
    // Kept as four times the keyword value.
    auto* time = new CReadWriteCommand<std::uint16_t>(
        ID_GANTRY_ERR_TIME_THRESHOLD, "GANTRY.PL.ERRTTHRESH", 1, 1000, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real,
        true,
        std::make_shared<CGetCmdDataReturnType<M, std::uint16_t>>(
            this, [](M* m) { return static_cast<std::uint16_t>(m->m_gantry_time_threshold / 4U); }),
        std::make_shared<CSetCmdDataReturnEStatus<M, std::uint16_t>>(this,
                                                                      [](M* m, std::uint16_t v) {
                                                                          m->m_gantry_time_threshold =
                                                                              static_cast<std::uint16_t>(v * 4U);
                                                                          return STATUS_SUCCESS;
                                                                      }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, GANTRY_TIME_THRESHOLD_MAXIMUM));
    time->SetUnits(" [s]");
    list.RegisterCommand(time);
    threshold(ID_GANTRY_ERR_WARNING_THRESHOLD, "GANTRY.PL.ERRWTHRESH", &m_gantry_warning_threshold,
              m_default_warning_threshold);
}

EStatus CAxisManager::DisableAxis(std::uint16_t source, CId axis)
{
    return RunOnAxisOrPair(source, axis, [](CAxis& a, std::uint16_t s) { return a.SoftwareDisable(s); });
}

EStatus CAxisManager::ClearAxisFaults(std::uint16_t source, CId axis)
{
    return RunOnAxisOrPair(source, axis, [](CAxis& a, std::uint16_t s) { return a.ClearFaults(s, true); });
}

EStatus CAxisManager::StartHoming(std::uint16_t source, CId axis)
{
    return RunOnAxisOrPair(source, axis, [](CAxis& a, std::uint16_t s) { return a.StartAxisHoming(s); });
}

EStatus CAxisManager::StopAxis(std::uint16_t source, CId axis)
{
    return RunOnAxisOrPair(source, axis, [](CAxis& a, std::uint16_t s) { return a.StopAxisMotion(s); });
}

EStatus CAxisManager::SetHomePosition(CId axis)
{
    const auto request = [](CAxis& target, std::int64_t position) {
        (void)target.GetMotion().AbortMotion();
        target.PushRequest({CAxis::SRequest::SET_HOME_POSITION, position});
    };
    if (IsGantryActive()) {
        VRX_ASSERT_AT(axis.Get() == MASTER_INDEX + 1U, SOURCE_PATH, 675);
        const std::int64_t position = Master().GetMotion().GetHoming().GetActiveParameters().position;
        request(Master(), position);
        const bool own = m_tessaform != nullptr && m_tessaform->GetGantryControl().GetHomeRequired() == 1;
        request(Slave(), own ? Slave().GetMotion().GetHoming().GetActiveParameters().position : position);
        return STATUS_SUCCESS;
    }
    CAxis& target = *GetAxis(axis);
    request(target, target.GetMotion().GetHoming().GetActiveParameters().position);
    return STATUS_SUCCESS;
}

EStatus CAxisManager::ClearHoming(CId axis)
{
    if (IsGantryActive()) {
        if (Master().IsEnabled()) {
            return CmdStatus::AxisEnabled;
        }
        Master().PushRequest({CAxis::SRequest::CLEAR_HOMED, 0});
        if (Slave().IsEnabled()) {
            return CmdStatus::AxisEnabled;
        }
        Slave().PushRequest({CAxis::SRequest::CLEAR_HOMED, 0});
        return STATUS_SUCCESS;
    }
    CAxis& target = *GetAxis(axis);
    if (target.IsEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    target.PushRequest({CAxis::SRequest::CLEAR_HOMED, 0});
    return STATUS_SUCCESS;
}

EStatus CAxisManager::SetHomingMode(std::uint16_t mode, CId axis)
{
    CAxis& target = *GetAxis(axis);
    CHoming& homing = target.GetMotion().GetHoming();
    homing.GetOwnParameters().mode = mode;
    const CHoming::SParameters& active = homing.GetActiveParameters();
    if (CHoming::NeedsPeakCurrent(active.mode) && active.peak_current == 0) {
        target.SetWarningBits(target.GetWarningBits() | CAxis::WARNING_HOMING_PEAK_CURRENT);
    } else {
        target.SetWarningBits(target.GetWarningBits() & ~CAxis::WARNING_HOMING_PEAK_CURRENT);
    }
    const auto point_at = [this](CAxis& owner, std::uint16_t source_axis) {
        CHoming& own = owner.GetMotion().GetHoming();
        CHoming::SParameters& block = source_axis >= 1 && source_axis <= m_axes.size()
                                          ? m_axes[source_axis - 1U]->GetMotion().GetHoming().GetOwnParameters()
                                          : own.GetOwnParameters();
        own.SetActiveParameters(block);
        owner.GetPosition().homing_status = &block.status;
    };
    if (mode == CHoming::MODE_FROM_SOURCE_AXIS) {
        point_at(target, homing.GetSourceAxis());
        return STATUS_SUCCESS;
    }
    point_at(target, target.GetNumber());
    if (IsGantryActive()) {
        point_at(Slave(), Slave().GetMotion().GetHoming().GetSourceAxis());
    }
    return STATUS_SUCCESS;
}

EStatus CAxisManager::StartCoggingTeachMove(CId axis)
{
    if (IsGantryActive()) {
        Controls::CCoggingCompensation& master = Master().GetCogging();
        Controls::CCoggingCompensation& slave = Slave().GetCogging();
        EStatus status = master.PrepareTeach();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        for (const std::uint16_t number : {CMotionTask::TASK_COGGING_TEACH, CMotionTask::TASK_COGGING_START}) {
            const CMotionTask::STask& from = Master().GetMotion().GetMotionTask().GetTask(number);
            CMotionTask::STask& to = Slave().GetMotion().GetMotionTask().GetTask(number);
            to.acceleration = from.acceleration;
            to.deceleration = from.deceleration;
            to.velocity = static_cast<std::int32_t>(static_cast<std::uint32_t>(from.velocity) & ~3U);
        }
        for (const std::uint16_t id : COGGING_PARAMETER_ORDER) {
            slave.CopyTableKeyword(id, Master().GetNumber());
        }
        (void)slave.UpdateTeachSettings(nullptr);
        // Settings that differ after the copy would teach the follower over
        // another range: the teach is refused (status 3, where an assertion
        // would end the keyword thread) and the keyword thread goes on.
        if (slave.GetSamplingStart() != master.GetSamplingStart() || slave.GetSamplingEnd() != master.GetSamplingEnd() ||
            slave.GetAccelerationDistance() != master.GetAccelerationDistance() ||
            slave.GetDecelerationDistance() != master.GetDecelerationDistance()) {
            VRX_LOG_AT(776, COGGING_PATH, Log::Thread, Log::Error, "%s", TEXT_COGGING_COPY_FAILED);
            // The master's armed teach would otherwise block the next one.
            master.AbortTeach(Controls::CCoggingCompensation::UnknownError);
            return CmdStatus::InvalidData;
        }
        slave.SetWatchedMotionStatus(Master().GetMotion().GetMotionStatusAddress());
        status = slave.PrepareTeach();
        if (status != STATUS_SUCCESS) {
            return status;
        }
    } else {
        // A failed preparation starts no motion.
        Controls::CCoggingCompensation& cogging = GetAxis(axis)->GetCogging();
        cogging.SetWatchedMotionStatus(nullptr);
        const EStatus status = cogging.PrepareTeach();
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if (m_job_queue == nullptr || m_job_queue->GetInstances(ID_MT_MOVE).size() < axis.Get()) {
        return CAxis::STATUS_NOT_YET;
    }
    CCommand* move = m_job_queue->GetCommandInstance(ID_MT_MOVE, axis.Get());
    return move->RunElementAction(CMotionTask::TASK_COGGING_TEACH, CMotionProtection::SOURCE_SERVICE, 0, 0);
}

EStatus CAxisManager::PostKeywordWrite(std::uint16_t id, std::uint32_t value, CId axis, std::uint16_t source,
                                       std::uint64_t completion)
{
    if (m_job_queue == nullptr) {
        return CmdStatus::DeviceBusy;
    }
    const bool posted = m_job_queue->QueueSetValue(id, value, nullptr, static_cast<std::uintptr_t>(completion), 0,
                                                   axis.Get(), source, false);
    return posted ? STATUS_SUCCESS : CmdStatus::DeviceBusy;
}

EStatus CAxisManager::SetMotionControlWord(std::uint16_t source, std::uint16_t word, CId axis,
                                           std::uint64_t completion)
{
    struct SBit
    {
        std::uint16_t bit;
        std::uint16_t rising_id;
        std::uint32_t rising_value;
        std::uint16_t falling_id;
        std::uint32_t falling_value;
    };
    static constexpr SBit BITS[] = {
        {0x001, ID_EN, 0, ID_DIS, 0},
        {0x002, ID_SM_MOVE, 0, ID_STOP, 0},
        {0x004, ID_HOME_MOVE, 0, ID_STOP, 0},
        {0x008, ID_JOG_MOVEP, 0, ID_STOP, 0},
        {0x010, ID_JOG_MOVEN, 0, ID_STOP, 0},
        {0x020, ID_GEAR_MOVE, 0, ID_STOP, 0},
        {0x040, ID_STOP, 0, ID_MT_CONTINUE, 0},
        {0x080, ID_MOTOR_BRAKECONTROL, 1, ID_MOTOR_BRAKECONTROL, 0},
        {0x100, ID_MOTOR_BRAKECONTROL, 2, ID_MOTOR_BRAKECONTROL, 0},
    };
    CAxis& target = *GetAxis(axis);
    const std::uint16_t old_word = target.GetMotionControlWord();
    target.SetMotionControlWord(word);
    const auto rising = static_cast<std::uint16_t>(word & ~old_word);
    const auto falling = static_cast<std::uint16_t>(old_word & ~word);
    for (const SBit& entry : BITS) {
        EStatus status = STATUS_SUCCESS;
        if ((rising & entry.bit) != 0) {
            status = PostKeywordWrite(entry.rising_id, entry.rising_value, axis, source, completion);
        } else if ((falling & entry.bit) != 0) {
            status = PostKeywordWrite(entry.falling_id, entry.falling_value, axis, source, completion);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CAxisManager::SetInterpolationTimeBase(std::uint32_t value)
{
    if ((value & 3U) != 0) {
        return CmdStatus::InvalidTimeBase;
    }
    const std::uint32_t time_base = value / 4U;
    const auto low = static_cast<std::uint16_t>(time_base & 0xFFFFU);
    // Axis by axis: a refusal ends the write, the axes before it keep the
    // time base they took.
    for (const auto& axis : m_axes) {
        CInterpolation& interpolation = axis->GetMotion().GetInterpolation();
        const InterpolationMode mode = interpolation.GetMode();
        if ((time_base == 0 && mode != INTERPOLATION_MODE_ZERO_ALLOWED) ||
            (time_base != 0 && mode == INTERPOLATION_MODE_BITS && std::popcount(low) > 1)) {
            return CmdStatus::InvalidTimeBase;
        }
        std::uint8_t bit = 0;
        if (time_base != 0 && mode == INTERPOLATION_MODE_BITS && low != 0) {
            bit = static_cast<std::uint8_t>(std::countr_zero(low));
        }
        interpolation.SetTimeBase(time_base, time_base * TIME_BASE_SCALE, 0, bit);
    }
    return STATUS_SUCCESS;
}

// ---- command state ----

EStatus CAxisManager::CheckGantrySourceSwitch(std::uint8_t command_source, CId axis)
{
    if (m_axes.size() <= 1 || axis.Get() != SLAVE_INDEX + 1U) {
        return STATUS_SUCCESS;
    }
    const bool slave_in_gantry = Slave().GetCommandState()->IsGantrySource();
    const bool to_gantry = command_source == CCommandState::Gantry;
    if (to_gantry != slave_in_gantry && (Master().IsEnabled() || Slave().IsEnabled())) {
        return CmdStatus::AxisEnabled;
    }
    return STATUS_SUCCESS;
}

EStatus CAxisManager::SetOpMode(std::uint16_t source, std::uint8_t mode, CId axis)
{
    if (IsGantryActive()) {
        // The slave's writes are refused by its guard once the gantry owns
        // it; between its switch to the gantry source and that moment they
        // are refused here.
        if (axis.Get() != MASTER_INDEX + 1U) {
            return CmdStatus::GantryMode;
        }
        const EStatus status = Master().SetOperationMode(source, mode);
        return status != STATUS_SUCCESS ? status : Slave().SetOperationMode(CMotionProtection::SOURCE_GANTRY, mode);
    }
    return GetAxis(axis)->SetOperationMode(source, mode);
}

EStatus CAxisManager::SetCommandSource(std::uint16_t source, std::uint8_t command_source, CId axis)
{
    EStatus status = CheckGantrySourceSwitch(command_source, axis);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CAxis& target = *GetAxis(axis);
    CCommandState& state = *target.GetCommandState();
    if (command_source == CCommandState::Gantry) {
        target.SetSavedCommand(state.GetCommandWord());
        const auto master_op = static_cast<std::uint16_t>(Master().GetCommandState()->GetCommandWord() &
                                                          CCommandState::OP_MASK);
        state.ApplyCommand(CCommandState::SOURCE_GANTRY, master_op);
        return STATUS_SUCCESS;
    }
    if (target.GetSavedCommand() != 0) {
        const auto saved_op = static_cast<std::uint16_t>(target.GetSavedCommand() & CCommandState::OP_MASK);
        target.SetSavedCommand(0);
        state.ApplyCommand(CCommandState::SourceToBit(command_source), saved_op);
        return STATUS_SUCCESS;
    }
    status = target.CheckMotionProtection(source);
    if (status != STATUS_SUCCESS &&
        (target.GetMotionProtection().GetMask() & CMotionProtection::OWNER_GANTRY) == 0) {
        return status;
    }
    state.ApplyCommand(CCommandState::SourceToBit(command_source), 0);
    CElectronicGearing& gearing = target.GetMotion().GetGearing();
    if (command_source == CCommandState::ElectronicGearing && gearing.GetAutoStart() != 0 &&
        gearing.GetStatus() != CElectronicGearing::STATUS_NOT_SYNCHRONIZED &&
        gearing.GetStatus() != CElectronicGearing::STATUS_SYNCHRONIZED) {
        gearing.Arm();
    }
    return STATUS_SUCCESS;
}

EStatus CAxisManager::SetCommandWord(std::uint16_t source, std::uint16_t word, CId axis)
{
    const auto op = static_cast<std::uint16_t>(word & CCommandState::OP_MASK);
    const auto source_bits = static_cast<std::uint16_t>(word & CCommandState::SOURCE_MASK);
    // A part that is given must name exactly one mode or one source: the
    // word's getters could not read anything else.
    if (std::popcount(op) > 1 || std::popcount(source_bits) > 1) {
        return CmdStatus::InvalidData;
    }
    std::uint8_t index = 0;
    switch (source_bits) {
    case CCommandState::SOURCE_FIELDBUS: index = 1; break;
    case CCommandState::SOURCE_GEARING: index = 2; break;
    case CCommandState::SOURCE_ANALOG: index = 3; break;
    case CCommandState::SOURCE_GANTRY: index = 4; break;
    case CCommandState::SOURCE_RESERVED: index = 5; break;
    default: index = 0; break;
    }
    EStatus status = CheckGantrySourceSwitch(index, axis);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CAxis& target = *GetAxis(axis);
    status = target.CheckMotionProtection(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    target.GetCommandState()->ApplyCommand(source_bits, op);
    return STATUS_SUCCESS;
}

// ---- keywords ----

void CAxisManager::RegisterCommands(CCommandList& list, CFeedbackManager& feedbacks,
                                    UserMgmt::CDriveUserManager* users)
{
    if (m_axes.empty()) {
        return;
    }
    using M = CAxisManager;
    auto* stop = MakeSingleInstanceCommand<CActionCommand>(
        ID_DRV_STOP, "DRV.STOP", 0,
        std::make_shared<CSimpleActionCommandDataWithMotionProtection<M>>(
            this, [](M* manager, std::uint16_t source) { return manager->StopAllAxes(source); }));
    auto* disable = MakeSingleInstanceCommand<CActionCommand>(
        ID_DRV_DIS, "DRV.DIS", 0,
        std::make_shared<CSimpleActionCommandDataWithMotionProtection<M>>(
            this, [](M* manager, std::uint16_t source) { return manager->DisableAllAxes(source); }));
    for (CCommand* command : {static_cast<CCommand*>(stop), static_cast<CCommand*>(disable)}) {
        command->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithArg<M, int>>(
            this, [](M* manager, std::uint16_t source, int) { return manager->CheckAllAxesMotionProtection(source); },
            0));
        list.RegisterCommand(command);
    }
    list.RegisterCommand(new CReadOnlyCommand<bool>(
        ID_ANY_AXIS_ENABLED, nullptr, 1, 0, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<M, bool>>(this, [](M* manager) { return manager->IsAnyAxisEnabled(); })));
    list.RegisterCommand(new CWriteOnlyCommand<std::uint32_t>(
        ID_INTERPOLATION_TIME_BASE, nullptr, 1, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CSetCmdDataReturnEStatus<M, std::uint32_t>>(
            this, [](M* manager, std::uint32_t value) { return manager->SetInterpolationTimeBase(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, 0xFFFFFFFFU)));
    if (m_axes.size() > 1 && m_tessaform != nullptr) {
        RegisterGantryCommands(list);
    }

    for (const auto& axis : m_axes) {
        axis->RegisterCommands(list, feedbacks);
        axis->GetInertiaMeasurement().RegisterCommands(list, axis->GetAxisCommandData(), users);
        RegisterAxisCommands(list, *axis);
    }
    if (m_axes.size() > 1 && m_tessaform != nullptr) {
        m_tessaform->GetGantryControl().RegisterNotification(
            [this](GantryNotification value) { OnGantryNotification(value); });
        for (CAxis* axis : {&Master(), &Slave()}) {
            axis->GetCommandState()->RegisterNotification([this](CommandStateNotification value) {
                OnCommandStateNotification(static_cast<std::uint8_t>(value));
            });
            axis->RegisterNotification(
                [this](AxisNotification value, CId id) { OnAxisNotification(static_cast<std::uint8_t>(value), id); });
            axis->GetMotion().RegisterNotification([this](MotionNotification value, CId id) {
                OnMotionNotification(static_cast<std::uint8_t>(value), id);
            });
        }
    }
}

void CAxisManager::RegisterAxisCommands(CCommandList& list, CAxis& axis)
{
    using M = CAxisManager;
    const CId id = axis.GetId();
    const std::uint16_t instance = id.Get();
    using ProtectedOperation = EStatus (M::*)(std::uint16_t, CId);
    const auto action = [&](std::uint16_t keyword_id, const char* name, ProtectedOperation operation,
                            AxisGuard guard) {
        auto* command = new CActionCommand(
            keyword_id, name, instance, 0,
            std::make_shared<CSimpleActionCommandDataWithMotionProtectionAndId<M>>(
                this, [operation](M* manager, std::uint16_t source, CId axis_id) {
                    return (manager->*operation)(source, axis_id);
                },
                id));
        command->SetCheckBlockedStatusFunction(AxisManagerGuard(axis, guard));
        list.RegisterCommand(command);
        return command;
    };
    const auto with_axis = [&](std::uint16_t keyword_id, const char* name, EStatus (M::*operation)(CId)) {
        auto* command = new CActionCommand(
            keyword_id, name, instance, 0,
            std::make_shared<CSimpleActionCommandDataWithArg<M, CId>>(
                this, [operation](M* manager, CId axis_id) { return (manager->*operation)(axis_id); }, id));
        list.RegisterCommand(command);
        return command;
    };

    action(ID_EN, "AXIS#.EN", &M::EnableAxis, &CAxis::CheckMotionProtection)
        ->SetExtendedTimeout(EXTENDED_TIMEOUT_SECONDS);
    action(ID_EN_KEEP_FAULTS, nullptr, &M::EnableAxisKeepFaults, &CAxis::CheckMotionProtection);
    action(ID_DIS, "AXIS#.DIS", &M::DisableAxis, &CAxis::CheckMotionProtection);
    action(ID_CLRFAULTS, "AXIS#.CLRFAULTS", &M::ClearAxisFaults, &CAxis::CheckMotionProtection)
        ->SetExtendedTimeout(EXTENDED_TIMEOUT_SECONDS);
    CAxis* owner = &axis;
    action(ID_HOME_MOVE, "AXIS#.HOME.MOVE", &M::StartHoming, &CAxis::CheckMotionProtection)
        ->SetInUseCallback([owner] { return !owner->GetCommandState()->IsGantrySource(); });

    CHoming& homing = axis.GetMotion().GetHoming();
    auto* home_mode = new CReadWriteCommand<std::uint16_t>(
        ID_HOME_MODE, "AXIS#.HOME.MODE", instance, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CHoming, std::uint16_t>>(
            &homing, [](CHoming* h) { return h->GetActiveParameters().mode; }),
        std::make_shared<CSetCmdDataReturnEStatusArg<M, std::uint16_t, CId>>(
            this, [](M* manager, std::uint16_t mode, CId axis_id) { return manager->SetHomingMode(mode, axis_id); },
            id),
        std::make_shared<CCommandLimitsRange<std::uint16_t>>(homing.GetAllowedModes()));
    list.RegisterCommand(home_mode);

    with_axis(ID_HOME_SET, "AXIS#.HOME.SET", &M::SetHomePosition)
        ->SetCheckBlockedStatusFunction(AxisManagerGuard(axis, &CAxis::CheckGantrySlave));
    action(ID_STOP, "AXIS#.STOP", &M::StopAxis, &CAxis::CheckStopBlocked);

    auto* motion_control = new CReadWriteCommand<std::uint16_t>(
        ID_MOTIONCONTROL, "AXIS#.MOTIONCONTROL", instance, 0, 0, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CAxis, std::uint16_t>>(
            owner, [](CAxis* a) { return a->GetMotionControlWord(); }),
        std::make_shared<CSetCmdDataSourceWithNotifyReturnEStatusArg<M, std::uint16_t, CId>>(
            this,
            [](M* manager, std::uint16_t source, std::uint16_t word, CId axis_id, std::uint64_t completion,
               std::uint8_t) { return manager->SetMotionControlWord(source, word, axis_id, completion); },
            id),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 0xFFFF));
    motion_control->SetCheckBlockedStatusFunction(AxisManagerGuard(axis, &CAxis::CheckMotionProtection));
    list.RegisterCommand(motion_control);

    RegisterCommandStateCommands(list, axis);

    with_axis(ID_HOME_CLEAR, "AXIS#.HOME.CLEAR", &M::ClearHoming)
        ->SetCheckBlockedStatusFunction(AxisManagerGuard(axis, &CAxis::CheckGantrySlave));

    auto* teach = with_axis(ID_COGGING_TEACH_MOVE, "AXIS#.IL.COGCOMP.TEACH.MOVE", &M::StartCoggingTeachMove);
    Controls::CCoggingCompensation* cogging = &axis.GetCogging();
    teach->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithArg<Controls::CCoggingCompensation, int>>(
        cogging, [](Controls::CCoggingCompensation* c, std::uint16_t, int) { return c->CheckTeachMove(); }, 0));
    teach->SetInUseCallback([this, instance] { return !(instance == SLAVE_INDEX + 1U && IsGantryActive()); });
}

// "AXIS#.CMDSOURCE", "AXIS#.OPMODE" and keyword 1260 of one axis.
void CAxisManager::RegisterCommandStateCommands(CCommandList& list, CAxis& axis)
{
    using M = CAxisManager;
    const CId id = axis.GetId();
    const std::uint16_t instance = id.Get();
    CCommandState* state = axis.GetCommandState();
    CAxis* owner = &axis;
    state->FillAllowedSources();

    auto* source = new CReadWriteCommand<std::uint8_t>(
        ID_CMDSOURCE, "AXIS#.CMDSOURCE", instance, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CCommandState, std::uint8_t>>(
            state, [](CCommandState* s) { return s->GetCommandSource(); }),
        std::make_shared<CSetCmdDataSourceReturnEStatusArg<M, std::uint8_t, CId>>(
            this,
            [](M* manager, std::uint16_t requester, std::uint8_t value, CId axis_id) {
                return manager->SetCommandSource(requester, value, axis_id);
            },
            id),
        std::make_shared<CCommandLimitsRange<std::uint8_t>>(state->GetAllowedSources()));
    source->SetEnumDescriptions(&COMMAND_SOURCE_DESCRIPTION);
    source->SetCheckBlockedStatusFunction(AxisManagerGuard(axis, &CAxis::CheckCommandSourceWrite));
    source->SetBackgroundWriteNotification([owner] { (void)owner->WaitForCommandStateSettled(); });
    list.RegisterCommand(source);

    auto* op_mode = new CReadWriteCommand<std::uint8_t>(
        ID_OPMODE, "AXIS#.OPMODE", instance, 0, ATT_NV | ATT_RECORDABLE, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CAxis, std::uint8_t>>(owner,
                                                                     [](CAxis* a) { return a->GetOpModeIndex(); }),
        std::make_shared<CSetCmdDataSourceReturnEStatusArg<M, std::uint8_t, CId>>(
            this,
            [](M* manager, std::uint16_t requester, std::uint8_t value, CId axis_id) {
                return manager->SetOpMode(requester, value, axis_id);
            },
            id),
        std::make_shared<CCommandLimitsMinMaxCallback<CCommandState, std::uint8_t>>(
            state, [](CCommandState*) { return std::uint8_t{0}; },
            [](CCommandState* s) { return s->GetHighestOpMode(); }));
    op_mode->SetNvOrder(NV_GROUP_OPMODE);
    op_mode->SetCheckBlockedStatusFunction(AxisManagerGuard(axis, &CAxis::CheckOpModeWrite));
    op_mode->SetBackgroundWriteNotification([owner] { (void)owner->WaitForCommandStateSettled(); });
    list.RegisterCommand(op_mode);

    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        ID_COMMAND_WORD, nullptr, instance, CCommandState::INITIAL_WORD, 0, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CCommandState, std::uint16_t>>(
            state, [](CCommandState* s) { return s->GetCommandWord(); }),
        std::make_shared<CSetCmdDataSourceReturnEStatusArg<M, std::uint16_t, CId>>(
            this,
            [](M* manager, std::uint16_t requester, std::uint16_t word, CId axis_id) {
                return manager->SetCommandWord(requester, word, axis_id);
            },
            id),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, COMMAND_WORD_MAXIMUM)));
}

namespace {

// The fast-access value of one feedback-scale keyword of the loop model: a
// 64-bit integer. None when the keyword offers no fast access or holds
// another type.
const std::int64_t* AxisManagerFeedbackScaleValue(CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    const CCommand* command = list.GetCommandInstance(id, instance);
    if (command->GetDataType() != DataType::S64) {
        return nullptr;
    }
    return static_cast<const std::int64_t*>(command->GetFastAccessAddress());
}

// The limits of one feedback-scale factor: its own limits, narrowed to the
// values whose ratio with the other factor AXIS#.PL.KFB holds. So a client's
// write (a keyword line, a line of a parameter file, a fieldbus write)
// leaves a pair the drive saves and loads back, a refused value is named by
// the side of the range it passes, and DRV.HELP shows the range a write
// takes now. The NV restore and the reset write the factors without a limits
// check, one after the other through pairs between, and AXIS#.PL.KFB writes
// both directly. Runs on the thread of the request (service_thread for
// keyword lines).
class CFeedbackScaleLimits final : public CCommandLimits
{
public:
    CFeedbackScaleLimits(std::shared_ptr<CCommandLimits> own, const CAxis& axis, bool numerator)
        : m_own(std::move(own)), m_axis(axis), m_numerator(numerator)
    {
    }

    EStatus Check(const std::uint64_t& value) override
    {
        const EStatus status = m_own->Check(value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        std::int64_t minimum = 0;
        std::int64_t maximum = 0;
        m_axis.GetFeedbackScaleFactorRange(m_numerator, minimum, maximum);
        return CmdCheckMinMax<std::int64_t>(value, minimum, maximum);
    }
    EStatus Query(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Maximum: GetMax(request.value); return STATUS_SUCCESS;
        case CmdOperation::Minimum: GetMin(request.value); return STATUS_SUCCESS;
        default: return m_own->Query(request);
        }
    }
    // The factor's own limits under those of the pair (an attach that comes
    // again narrows the own limits, not the narrowed ones).
    static std::shared_ptr<CCommandLimits> OwnOf(const CCommand& factor)
    {
        std::shared_ptr<CCommandLimits> limits = factor.GetLimits();
        const auto* pair = dynamic_cast<const CFeedbackScaleLimits*>(limits.get());
        return pair != nullptr ? pair->m_own : limits;
    }

    std::uint64_t GetTypeFlags() const override { return m_own->GetTypeFlags(); }
    std::uint16_t GetMaxLength() const override { return m_own->GetMaxLength(); }
    void GetMax(std::uint64_t& value) override
    {
        std::int64_t minimum = 0;
        std::int64_t maximum = 0;
        m_axis.GetFeedbackScaleFactorRange(m_numerator, minimum, maximum);
        value = CCommandValue::From<std::int64_t>(maximum);
    }
    void GetMin(std::uint64_t& value) override
    {
        std::int64_t minimum = 0;
        std::int64_t maximum = 0;
        m_axis.GetFeedbackScaleFactorRange(m_numerator, minimum, maximum);
        value = CCommandValue::From<std::int64_t>(minimum);
    }

private:
    std::shared_ptr<CCommandLimits> m_own;
    const CAxis& m_axis;
    bool m_numerator;
};

}  // namespace

void CAxisManager::AttachCommandBlockChecks(CCommandList& list)
{
    for (const auto& axis : m_axes) {
        const std::uint16_t instance = axis->GetNumber();
        CAxis* owner = axis.get();
        if (list.IsInstanceAvailable(ID_PL_KFB_PIN, instance) && list.IsInstanceAvailable(ID_PL_KFB_POUT, instance)) {
            for (const std::uint16_t id : {ID_PL_KFB_PIN, ID_PL_KFB_POUT}) {
                list.GetCommandInstance(id, instance)
                    ->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithArg<CAxis, int>>(
                        owner,
                        [](CAxis* a, std::uint16_t, int) {
                            return a->IsEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
                        },
                        0));
            }
            CCommand* numerator = list.GetCommandInstance(ID_PL_KFB_PIN, instance);
            CCommand* denominator = list.GetCommandInstance(ID_PL_KFB_POUT, instance);
            owner->SetFeedbackScale(AxisManagerFeedbackScaleValue(list, ID_PL_KFB_PIN, instance),
                                    AxisManagerFeedbackScaleValue(list, ID_PL_KFB_POUT, instance),
                                    CFeedbackScaleLimits::OwnOf(*numerator), CFeedbackScaleLimits::OwnOf(*denominator));
            bool factors_saved = true;
            for (CCommand* factor : {numerator, denominator}) {
                std::shared_ptr<CCommandLimits> own = CFeedbackScaleLimits::OwnOf(*factor);
                if (own != nullptr) {
                    (void)factor->SetLimits(
                        std::make_shared<CFeedbackScaleLimits>(std::move(own), *owner, factor == numerator));
                }
                factors_saved = factors_saved && (factor->GetFlags() & ATT_NV) != 0;
            }
            // Where the model saves both factors they are the saved form of
            // the ratio, exact and within their limits: AXIS#.PL.KFB, whose
            // number would load back through a decimal fraction, is not
            // saved beside them.
            if (factors_saved && list.IsInstanceAvailable(ID_PL_KFB, instance)) {
                list.GetCommandInstance(ID_PL_KFB, instance)->ClearFlags(ATT_NV);
            }
        }
        if (list.IsInstanceAvailable(ID_COMPTABLE_INPUT, instance)) {
            CCommandList* keywords = &list;
            list.GetCommandInstance(ID_COMPTABLE_INPUT, instance)->SetInUseCallback([keywords, instance] {
                if (!keywords->IsInstanceAvailable(ID_COMPTABLE_ENABLE, instance)) {
                    return false;
                }
                std::uint64_t value = 0;
                return keywords->GetCommandInstance(ID_COMPTABLE_ENABLE, instance)->GetValue(value) ==
                           STATUS_SUCCESS &&
                       value == 1;
            });
        }
    }
}
