#include "CCoggingCompensation.h"

#include <cmath>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CAxis.h"
#include "CAxisCommandData.h"
#include "CAxisManager.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CHoming.h"
#include "CInfoCommand.h"
#include "CMotionProtection.h"
#include "CMotionTask.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"
#include "Log.h"
#include "CHwInterface.h"

namespace Controls {

using CmdPolicy::Getter;
using CmdPolicy::Setter;
namespace {


constexpr const char* EXPECTED_ASSERT_PATH = "platform/zynq/zynq_lib/include/CExpected";
constexpr std::int32_t EXPECTED_ASSERT_LINE = 50;
constexpr const char* FAST_DEBUG_CLASS = "CCoggingCompensationFast";
constexpr std::uint32_t MOTION_TASK_ACTIVE = 0x1;
constexpr double COUNTS_PER_DEGREE = 4294967296.0 / 360.0;

// Position arithmetic wraps as the position counters do.
std::int64_t Add(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::uint64_t Distance(std::int64_t a, std::int64_t b)
{
    return a >= b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                  : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace

const EnumDescription CCoggingCompensation::STATE_DESCRIPTION{
    "Teach State (internal",
    {{0, "Not running"}, {1, "Wait MT to go active."}, {2, "Sampling during teach"}, {3, "Averaging histogram"},
     {4, "Writing table"}}};
const EnumDescription CCoggingCompensation::STATUS_DESCRIPTION{"Teach Status",
                                                               {{-4, "Teach Error - Motion stopped"},
                                                                {-3, "Teach Error - Motion not started"},
                                                                {-2, "Teach Error - Axis"},
                                                                {-1, "Teach Error - Unknown"},
                                                                {0, "Teach Idle"},
                                                                {1, "Teach Running"},
                                                                {2, "Teach Complete"}}};
const EnumDescription CCoggingCompensation::ENABLE_DESCRIPTION{"Enable/Disable Description",
                                                               {{0, "Disabled"}, {1, "Enabled"}}};

// ---- the fast part ----

CCoggingCompensationFast::CCoggingCompensationFast(std::uint16_t instance)
{
    const auto n = static_cast<std::uint8_t>(instance);
    CDebugVariable::RegisterIndexed(FAST_DEBUG_CLASS, n, "m_sampling", &m_sampling);
    CDebugVariable::RegisterIndexed(FAST_DEBUG_CLASS, n, "m_finished", &m_finished);
    CDebugVariable::RegisterIndexed(FAST_DEBUG_CLASS, n, "m_axis_position", &m_axis_position);
}

void CCoggingCompensationFast::Sample()
{
    if (m_finished) {
        return;
    }
    std::int64_t p = *m_position_source;
    m_axis_position = p;
    if (m_sampling) {
        if (p >= m_sampling_end) {
            m_sampling = false;
            m_finished = true;
            return;
        }
    } else {
        if (p < m_sampling_start) {
            return;
        }
        m_sampling = true;
    }
    if (++m_call_counter < m_sample_divider) {
        return;
    }
    Histogram& histogram = *m_histogram;
    const std::int64_t modulo = histogram.GetModulo();
    const std::int64_t minimum = histogram.GetMinimum();
    if (modulo != 0) {
        p = modulo == -1 ? 0 : p % modulo;
        if (p < minimum) {
            p = Add(p, modulo);
        }
    }
    if (minimum <= p && p <= histogram.GetMaximum()) {
        const double offset = static_cast<double>(static_cast<std::uint64_t>(p) - static_cast<std::uint64_t>(minimum));
        const auto index = static_cast<std::uint16_t>(std::llround(offset / histogram.GetStep()));
        histogram.Counts()[index] = static_cast<std::uint16_t>(histogram.Counts()[index] + 1U);
        histogram.Sums()[index] += static_cast<double>(*m_sample_source);
    }
    m_call_counter = 0;
}

// ---- the teach ----

CCoggingCompensation::CCoggingCompensation(CAxis& axis)
    : m_fast(std::make_unique<CCoggingCompensationFast>(axis.GetNumber())), m_axis(axis),
      m_axis_id(axis.GetNumber())
{
}

CCoggingCompensation::~CCoggingCompensation() = default;

CMotionTask& CCoggingCompensation::Tasks() const
{
    return m_motion_task != nullptr ? *m_motion_task : m_axis.GetMotion().GetMotionTask();
}

bool CCoggingCompensation::IsNotGantryFollower() const
{
    return !m_axis.GetCommandState()->IsGantrySource();
}

std::uint32_t CCoggingCompensation::WatchedMotionStatus() const
{
    return m_watched_status != nullptr ? *m_watched_status : m_axis.GetMotion().GetMotionStatus();
}

void CCoggingCompensation::RegisterMotionTaskKeywords(CCommandList& list, CAxisCommandData& data, std::uint16_t task,
                                                      const std::uint16_t (&ids)[3], const char* const (&names)[3],
                                                      std::int32_t velocity_default, bool move_to_start)
{
    const std::uint16_t n = m_axis_id;
    const CId axis(n);
    CUnits& units = data.GetUnits();
    const auto in_use = move_to_start ? std::function<bool()>([this] { return IsMoveToStartInUse(); })
                                      : std::function<bool()>([this] { return IsNotGantryFollower(); });
    // After each successful write the teach settings are computed again; the
    // hook's status (347 while the table cannot be taught) is the hook's
    // answer, which the keyword framework passes on for direct writes.
    const CCommand::WriteCallback after_write = [this](void*) { return UpdateTeachSettings(nullptr); };
    for (int i = 0; i < 2; ++i) {
        const bool deceleration = i == 1;
        auto* rate = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            ids[i], names[i], n, CMotionTask::INITIAL_RATE, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
            Getter<std::uint32_t>(this,
                                  [task, deceleration](CCoggingCompensation* c) {
                                      const MotionTaskEntry& entry = c->Tasks().GetTask(task);
                                      return deceleration ? entry.deceleration : entry.acceleration;
                                  }),
            Setter<std::uint32_t>(this,
                                  [task, deceleration](CCoggingCompensation* c, std::uint32_t value) {
                                      MotionTaskEntry& entry = c->Tasks().GetTask(task);
                                      (deceleration ? entry.deceleration : entry.acceleration) = value;
                                      return EStatus{STATUS_SUCCESS};
                                  }),
            CConvert::GetAccelerationConverter(axis), data.GetLimits().GetAccelerationLimits());
        rate->SetUnits(units.GetLabel(CUnits::LABEL_ACCELERATION));
        rate->SetInUseCallback(in_use);
        rate->SetWriteCallback(after_write, this);
        list.RegisterCommand(rate);
    }
    std::uint64_t maximum = 0;
    data.GetLimits().GetVelocityLimits()->GetMax(maximum);
    auto* velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        ids[2], names[2], n, velocity_default, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Getter<std::int32_t>(this, [task](CCoggingCompensation* c) { return c->Tasks().GetTask(task).velocity >> 2; }),
        Setter<std::int32_t>(this,
                             [task](CCoggingCompensation* c, std::int32_t value) {
                                 c->Tasks().GetTask(task).velocity =
                                     static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 2U);
                                 return EStatus{STATUS_SUCCESS};
                             }),
        CConvert::GetVelocityConverter(axis),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(2237, static_cast<std::int32_t>(maximum)));
    velocity->SetUnits(units.GetLabel(CUnits::LABEL_VELOCITY));
    velocity->SetInUseCallback(in_use);
    velocity->SetWriteCallback(after_write, this);
    list.RegisterCommand(velocity);
}

void CCoggingCompensation::RegisterCommands(CCommandList& list, CAxisCommandData& data)
{
    m_motion_task = &m_axis.GetMotion().GetMotionTask();
    const std::uint16_t n = m_axis_id;
    const CId axis(n);
    CUnits& units = data.GetUnits();
    const auto not_follower = [this] { return IsNotGantryFollower(); };

    auto* diag = new CInfoCommand<CCoggingCompensation>(
        154, "AXIS#.IL.COGCOMP.DIAG", n, this, [](CCoggingCompensation* c, CCharBuf& out) { return c->PrintDiagnostics(out); }, 0,
        static_cast<std::uint32_t>(ATT_NOLIST >> 32));
    diag->SetInUseCallback(not_follower);
    list.RegisterCommand(diag);

    auto* status = new CReadOnlyCommand<std::int8_t>(
        167, "AXIS#.IL.COGCOMP.TEACH.STATUS", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        Getter<std::int8_t>(this, [](CCoggingCompensation* c) { return static_cast<std::int8_t>(c->m_status); }));
    status->SetEnumDescriptions(&STATUS_DESCRIPTION);
    status->SetInUseCallback(not_follower);
    list.RegisterCommand(status);

    auto* state = new CReadOnlyCommand<std::uint8_t>(
        166, "AXIS#.IL.COGCOMP.TEACH.STATE", n, 0, ATT_RECORDABLE | ATT_NOLIST, 0, FieldbusDataType::Integer,
        Getter<std::uint8_t>(this, [](CCoggingCompensation* c) { return static_cast<std::uint8_t>(c->m_state); }));
    state->SetEnumDescriptions(&STATE_DESCRIPTION);
    state->SetInUseCallback(not_follower);
    list.RegisterCommand(state);

    RegisterMotionTaskKeywords(list, data, CMotionTask::TASK_COGGING_TEACH, {159, 161, 168},
                               {"AXIS#.IL.COGCOMP.TEACH.ACC", "AXIS#.IL.COGCOMP.TEACH.DEC", "AXIS#.IL.COGCOMP.TEACH.V"},
                               4474, false);

    for (const bool end : {false, true}) {
        auto* position = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
            end ? 163 : 164, end ? "AXIS#.IL.COGCOMP.TEACH.POSEND" : "AXIS#.IL.COGCOMP.TEACH.POSSTART", n, ATT_FLOAT,
            0, FieldbusDataType::Position,
            Getter<std::int64_t>(this, [end](CCoggingCompensation* c) { return end ? c->m_teach_end : c->m_teach_start; }),
            CConvert::GetPositionConverter(axis));
        position->SetUnits(units.GetLabel(CUnits::LABEL_POSITION));
        position->SetInUseCallback(not_follower);
        list.RegisterCommand(position);
    }

    auto* move = new CActionCommand(155, "AXIS#.IL.COGCOMP.MOVETOSTART.MOVE", n, 0,
                                    std::make_shared<CSimpleActionCommandData<CCoggingCompensation>>(
                                        this, [](CCoggingCompensation* c) { return c->MoveToStart(); }));
    move->SetInUseCallback([this] { return IsMoveToStartInUse(); });
    list.RegisterCommand(move);

    RegisterMotionTaskKeywords(list, data, CMotionTask::TASK_COGGING_START, {156, 157, 158},
                               {"AXIS#.IL.COGCOMP.MOVETOSTART.ACC", "AXIS#.IL.COGCOMP.MOVETOSTART.DEC",
                                "AXIS#.IL.COGCOMP.MOVETOSTART.V"},
                               134218, true);

    auto* auto_size = new CReadWriteCommand<bool>(
        173, "AXIS#.IL.COGCOMP.AUTOSIZE", n, true, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<bool>(this, [](CCoggingCompensation* c) { return c->m_auto_size; }), Setter<bool>(this, [](CCoggingCompensation* c, bool on) {
            c->m_auto_size = on;
            return EStatus{STATUS_SUCCESS};
        }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
    auto_size->SetEnumDescriptions(&ENABLE_DESCRIPTION);
    list.RegisterCommand(auto_size);

    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        165, "AXIS#.IL.COGCOMP.TEACH.SAMPLEFREQ", n, 16, ATT_NOLIST | ATT_MAINTAINER, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, [](CCoggingCompensation* c) { return c->m_fast->m_sample_divider; }),
        Setter<std::uint16_t>(this,
                              [](CCoggingCompensation* c, std::uint16_t divider) {
                                  c->m_fast->m_sample_divider = divider;
                                  return EStatus{STATUS_SUCCESS};
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(1, 1600)));
    m_command_list = &list;
}

CCommand* CCoggingCompensation::FindTableKeyword(std::uint16_t id) const
{
    if (m_command_list == nullptr || !m_command_list->IsInstanceAvailable(id, m_axis_id)) {
        return nullptr;
    }
    return m_command_list->GetCommandInstance(id, m_axis_id);
}

void CCoggingCompensation::SetReconfigIndirect(std::uint16_t id, std::function<bool()> in_use)
{
    CCommand* command = FindTableKeyword(id);
    if (command == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_NO_RECONFIG_KEYWORD, id);
        return;
    }
    if (command->HasWriteCallback()) {
        // The keyword's own hook runs first, from the saved entry.
        m_saved_hooks.push_back({command->GetWriteCallback(), command->GetWriteCallbackArgument()});
        SSavedHook& saved = m_saved_hooks.back();
        command->SetWriteCallback(
            [this](void* argument) { return UpdateTeachSettings(static_cast<const SSavedHook*>(argument)); }, &saved);
    } else {
        command->SetWriteCallback([this](void*) { return UpdateTeachSettings(nullptr); }, this);
    }
    if (in_use) {
        command->SetInUseCallback(std::move(in_use));
    }
}

EStatus CCoggingCompensation::ReadTableKeyword(std::uint16_t id, std::int64_t& value) const
{
    CCommand* command = FindTableKeyword(id);
    if (command == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_KEYWORD_NOT_FOUND, id);
        return CmdStatus::NotFound;
    }
    std::uint64_t raw = 0;
    VRX_ASSERT_AT(command->GetRawValue(raw) == STATUS_SUCCESS, SOURCE_PATH, 823);
    value = static_cast<std::int64_t>(raw);
    return STATUS_SUCCESS;
}

EStatus CCoggingCompensation::ReadTableSettings()
{
    std::int64_t value = 0;
    EStatus status = ReadTableKeyword(ID_TABLE_MODULO, value);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_modulo = value != 0;
    if (m_modulo) {
        status = ReadTableKeyword(ID_TABLE_MODULO_VALUE, m_modulo_value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    } else {
        m_modulo_value = 0;
    }
    status = ReadTableKeyword(ID_TABLE_MIN, m_table_minimum);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return ReadTableKeyword(ID_TABLE_MAX, m_table_maximum);
}

void CCoggingCompensation::CopyTableKeyword(std::uint16_t id, std::uint16_t source_axis)
{
    const bool present = m_command_list != nullptr && m_command_list->IsInstanceAvailable(id, source_axis) &&
                         m_command_list->IsInstanceAvailable(id, m_axis_id);
    VRX_ASSERT_AT(present, EXPECTED_ASSERT_PATH, EXPECTED_ASSERT_LINE);
    std::uint64_t raw = 0;
    VRX_ASSERT_AT(m_command_list->GetCommandInstance(id, source_axis)->GetRawValue(raw) == STATUS_SUCCESS,
                  SOURCE_PATH, 823);
    (void)m_command_list->GetCommandInstance(id, m_axis_id)->SetRawValue(raw);
}

EStatus CCoggingCompensation::UpdateTeachSettings(const SSavedHook* saved)
{
    if (saved != nullptr) {
        const EStatus status = saved->function(saved->argument);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    (void)ReadTableSettings();
    std::int64_t bins = 0;
    const EStatus status = ReadTableKeyword(ID_TABLE_SIZE, bins);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_bins = static_cast<std::uint16_t>(bins);
    MotionTaskEntry& teach = Tasks().GetTask(CMotionTask::TASK_COGGING_TEACH);
    if (m_bins == 0 || teach.velocity == 0 || (!m_modulo && m_table_maximum <= m_table_minimum) ||
        teach.acceleration == 0 || teach.deceleration == 0) {
        return CmdStatus::InvalidTeach;
    }
    m_velocity = static_cast<double>(static_cast<std::uint32_t>(teach.velocity)) * CHwInterface::SAMPLE_RATE_HZ;
    m_acceleration = static_cast<double>(teach.acceleration) * 4000.0 * 4000.0;
    m_deceleration = static_cast<double>(teach.deceleration) * 4000.0 * 4000.0;
    m_teach_start = 0;
    m_teach_end = 0;
    m_acceleration_distance = Add(std::llround(m_velocity * m_velocity / (2.0 * m_acceleration)), FIVE_DEGREES);
    m_deceleration_distance = Add(std::llround(m_velocity * m_velocity / (2.0 * m_deceleration)), FIVE_DEGREES);
    CCoggingCompensationFast& fast = *m_fast;
    if (m_modulo) {
        if (m_modulo_value == 0) {
            teach.position = 0;
        } else {
            m_teach_start = m_axis.GetAxisPosition();
            fast.m_sampling_start = Add(Add(m_teach_start, m_acceleration_distance), FIVE_DEGREES);
            fast.m_sampling_end = Add(fast.m_sampling_start, m_table_maximum);
            m_teach_end = Add(fast.m_sampling_end, m_deceleration_distance);
            teach.position = m_teach_end;
        }
    } else {
        m_teach_start = Add(m_table_minimum, -m_acceleration_distance);
        fast.m_sampling_start = m_table_minimum;
        fast.m_sampling_end = m_table_maximum;
        m_teach_end = Add(m_table_maximum, m_deceleration_distance);
        teach.position = m_teach_end;
    }
    Tasks().GetTask(CMotionTask::TASK_COGGING_START).position = m_teach_start;
    return STATUS_SUCCESS;
}

EStatus CCoggingCompensation::CheckTeachMove() const
{
    if (m_state != NotRunning) {
        return CmdStatus::AccessDenied;
    }
    if (m_axis.GetOpModeIndex() != 2) {
        return CmdStatus::WrongOperationMode;
    }
    if (!m_axis.IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    if ((m_axis.GetMotion().GetHoming().GetStatusBits() & 0x6U) != 0x6U) {
        return CmdStatus::NotHomed;
    }
    std::int64_t modulo = 0;
    const EStatus status = ReadTableKeyword(ID_TABLE_MODULO, modulo);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (modulo != 0) {
        return STATUS_SUCCESS;
    }
    return Distance(m_axis.GetAxisPosition(), m_teach_start) > static_cast<std::uint64_t>(ONE_DEGREE)
               ? CmdStatus::NotInTeachPosition
               : STATUS_SUCCESS;
}

EStatus CCoggingCompensation::MoveToStart()
{
    const bool present =
        m_command_list != nullptr && m_command_list->IsInstanceAvailable(CAxisManager::ID_MT_MOVE, m_axis_id);
    VRX_ASSERT_AT(present, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
    // "AXIS#.MT.MOVE" starts the task given as its element: its action has
    // only the element entry.
    return m_command_list->GetCommandInstance(CAxisManager::ID_MT_MOVE, m_axis_id)
        ->RunElementAction(CMotionTask::TASK_COGGING_START, CMotionProtection::SOURCE_SERVICE, 0, 0);
}

EStatus CCoggingCompensation::PrepareTeach()
{
    EStatus status = STATUS_SUCCESS;
    if (m_auto_size) {
        (void)ReadTableSettings();
        // 256 bins per revolution (2^32 counts) of table input.
        const std::uint64_t per_revolution = Distance(m_table_maximum, m_table_minimum) >> 24U;
        std::uint16_t bins = 256;
        if (per_revolution > 65535U) {
            bins = 65535;
        } else if (per_revolution > 256U) {
            bins = static_cast<std::uint16_t>(per_revolution);
        }
        CCommand* size = FindTableKeyword(ID_TABLE_SIZE);
        if (size == nullptr) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_KEYWORD_NOT_FOUND, ID_TABLE_SIZE);
            return CmdStatus::NotFound;
        }
        status = size->WriteDirectFrom(bins);
    } else {
        status = UpdateTeachSettings(nullptr);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const bool present = m_command_list != nullptr && m_command_list->IsInstanceAvailable(ID_IL_CMD, m_axis_id) &&
                         m_command_list->IsInstanceAvailable(ID_PL_FB, m_axis_id);
    VRX_ASSERT_AT(present, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
    const void* sample = m_command_list->GetCommandInstance(ID_IL_CMD, m_axis_id)->GetFastAccessAddress();
    const void* position = m_command_list->GetCommandInstance(ID_PL_FB, m_axis_id)->GetFastAccessAddress();
    // Sampling reads both variables in the fast cycle: they must exist.
    VRX_ASSERT_AT(sample != nullptr && position != nullptr, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
    CCoggingCompensationFast& fast = *m_fast;
    fast.m_sample_source = static_cast<const std::int32_t*>(sample);
    fast.m_position_source = static_cast<const std::int64_t*>(position);
    // The previous histogram's buffers go back to the pool before the new
    // one takes its own.
    fast.m_histogram.reset();
    fast.m_histogram = std::make_unique<CCoggingCompensationFast::Histogram>(m_table_minimum, m_table_maximum, m_bins,
                                                                             m_modulo_value);
    fast.m_histogram->Calculate();
    fast.m_sampling = false;
    fast.m_finished = false;
    fast.m_call_counter = 0;
    m_state = WaitForMotion;
    m_wait_counter = 0;
    m_sampling_callback = &CCoggingCompensationFast::Sample;
    m_status = Running;
    return STATUS_SUCCESS;
}

void CCoggingCompensation::AbortTeach(Status status)
{
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, TEXT_ABORTED, static_cast<int>(status));
    m_sampling_callback = &CCoggingCompensationFast::NoSample;
    m_status = status;
    m_state = NotRunning;
    m_fast->m_histogram.reset();
}

void CCoggingCompensation::TeachStep()
{
    if (m_state == NotRunning) {
        const std::int64_t position = m_axis.GetAxisPosition();
        if (m_modulo && Distance(position, m_rerange_position) > static_cast<std::uint64_t>(TWO_DEGREES)) {
            (void)UpdateTeachSettings(nullptr);
            m_rerange_position = position;
        }
        return;
    }
    const std::uint8_t enable_state = m_axis.EnableState().m_u8_active_disable_state;
    const bool enabled = enable_state == 6 || enable_state == 9 || enable_state == 10 || enable_state == 11;
    if (!enabled || m_axis.GetFaultHandler().AnyFaultActive()) {
        AbortTeach(AxisError);
        return;
    }
    CCoggingCompensationFast& fast = *m_fast;
    switch (m_state) {
    case WaitForMotion:
        if ((WatchedMotionStatus() & MOTION_TASK_ACTIVE) != 0) {
            m_state = Sampling;
        } else if (m_wait_counter++ > 10) {
            AbortTeach(MotionNotStarted);
        }
        break;
    case Sampling: {
        const std::uint32_t word = WatchedMotionStatus();
        if (fast.m_finished) {
            m_sampling_callback = &CCoggingCompensationFast::NoSample;
            m_state = Averaging;
        } else if (word != m_motion_status_snapshot) {
            // A word whose motion ended aborts the teach and is kept as the
            // snapshot all the same.
            if ((word & MOTION_TASK_ACTIVE) == 0) {
                AbortTeach(MotionStopped);
            }
            m_motion_status_snapshot = word;
        }
        break;
    }
    case Averaging: {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", TEXT_AVERAGING);
        CCoggingCompensationFast::Histogram& histogram = *fast.m_histogram;
        const std::uint16_t bins = histogram.GetBins();
        std::uint32_t total = 0;
        double mean = 0.0;
        for (std::uint16_t i = 0; i < bins; ++i) {
            mean += histogram.Sums()[i];
            total += histogram.Counts()[i];
            if (histogram.Counts()[i] == 0) {
                ++histogram.EmptyBins();
            } else {
                histogram.Sums()[i] /= histogram.Counts()[i];
            }
        }
        // Without any sample there is no mean: the teach fails and the
        // table keeps its values.
        if (total == 0) {
            AbortTeach(UnknownError);
            break;
        }
        histogram.SamplesPerBin() = static_cast<double>(total / bins);
        histogram.Mean() = mean / total;
        for (std::uint16_t i = 0; i < bins; ++i) {
            histogram.Sums()[i] -= histogram.Mean();
        }
        m_state = WritingTable;
        break;
    }
    case WritingTable: {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", TEXT_WRITING);
        CCommand* table = FindTableKeyword(ID_TABLE_DATA);
        VRX_ASSERT_AT(table != nullptr, SOURCE_PATH, 434);
        CCoggingCompensationFast::Histogram& histogram = *fast.m_histogram;
        for (std::uint16_t i = 0; i < histogram.GetBins(); ++i) {
            (void)table->WriteElementDirect(i, static_cast<std::uint64_t>(std::llround(histogram.Sums()[i])));
        }
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", TEXT_FINISHED);
        m_state = NotRunning;
        m_status = Complete;
        fast.m_histogram.reset();
        break;
    }
    default: break;
    }
}

EStatus CCoggingCompensation::PrintDiagnostics(CCharBuf& output) const
{
    const auto degrees = [](std::int64_t counts) { return static_cast<double>(counts) / COUNTS_PER_DEGREE; };
    output << "Bins: " << m_bins << "\r\n";
    output << "Velocity [cnts/sec]: " << m_velocity << "\r\n";
    output << "Acceleration [cnts/sec/sec]: " << m_acceleration << "\r\n";
    output << "Deceleration [cnts/sec/sec]: " << m_deceleration << "\r\n";
    output << "Distance to accelerate [deg]: " << degrees(m_acceleration_distance) << "\r\n";
    output << "Distance to decelerate [deg]: " << degrees(m_deceleration_distance) << "\r\n";
    output << "Current position [deg]: " << degrees(m_axis.GetAxisPosition()) << "\r\n";
    output << "Teach start [deg]: " << degrees(m_fast->m_sampling_start) << "\r\n";
    output << "Teach end [deg]: " << degrees(m_fast->m_sampling_end) << "\r\n";
    output << "Table start [deg]: " << degrees(m_table_minimum) << "\r\n";
    output << "Table end [deg]: " << degrees(m_table_maximum) << "\r\n";
    return STATUS_SUCCESS;
}

}  // namespace Controls
