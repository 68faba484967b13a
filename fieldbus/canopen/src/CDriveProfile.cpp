#include "CDriveProfile.h"

#include <cmath>
#include <stdexcept>

#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandState.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"

namespace CanOpen {

CDriveProfile::CDriveProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io, const std::uint32_t& cycle_time,
                             std::uint32_t& cycle_time_counter)
    : m_drive_objects(system_info, digital_io),
      m_cycle_time(cycle_time),
      m_cycle_time_counter(cycle_time_counter)
{
    const std::uint8_t axes = system_info.GetAxisCount();
    m_axes.reserve(axes);
    for (std::uint16_t n = 1; n <= axes; ++n) {
        m_axes.push_back(std::make_unique<CAxisObjects>(CId(n), &m_tool_units, system_info, cycle_time));
        m_axes.back()->GetStateMachine().SetInterpolationCounters(&cycle_time, &cycle_time_counter);
    }
    if (!m_axes.empty()) {
        m_drive_objects.SetAxisScaling(&m_axes.front()->GetScaling());
    }
    RefreshScales();
}

CDriveProfile::~CDriveProfile() = default;

CAxisObjects& CDriveProfile::Axis(CId axis)
{
    const std::size_t position = axis.Get() - 1U;
    if (position >= m_axes.size()) {
        throw std::out_of_range(TEXT_INVALID_AXIS);
    }
    return *m_axes[position];
}

void CDriveProfile::CyclicUpdate()
{
    m_drive_objects.UpdateDriveStatus();
    for (const auto& axis : m_axes) {
        axis->GetStateMachine().CyclicUpdate();
    }
}

void CDriveProfile::BackgroundUpdate()
{
    for (const auto& axis : m_axes) {
        axis->GetCanFaults().CollectInBackground();
        axis->GetStateMachine().BackgroundUpdate();
    }
}

void CDriveProfile::ResetAxisFaultReporting(CId axis)
{
    for (const auto& objects : m_axes) {
        if (objects->GetAxisId() == axis) {
            objects->GetCanFaults().m_forget_reported = true;
        }
    }
}

void CDriveProfile::CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext /*context*/)
{
    m_drive_objects.CreateObjects(dictionary, list);
    for (const auto& axis : m_axes) {
        axis->CreateObjects(dictionary, list);
    }
}

void CDriveProfile::RegisterCommands(CCommandList& list)
{
    using Self = CDriveProfile;
    list.RegisterCommand(CReadWriteCommand<bool>::MakeSingleInstance(
        ID_TUNESTAGEUNITS, "CANOPEN.TUNESTAGEUNITS", false, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<bool>>(&m_tool_units),
        std::make_shared<CSetCmdDataReturnVoid<Self, bool>>(this, [](Self* self, bool value) { self->SetToolUnits(value); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    for (const auto& axis : m_axes) {
        axis->RegisterCommands(list);
    }
}

void CDriveProfile::SetCommandHandler(CCommandList& handler)
{
    m_drive_objects.SetCommandHandler(handler);
    for (const auto& axis : m_axes) {
        axis->SetCommandHandler(handler);
        axis->GetStateMachine().SetCommandHandler(handler);
        axis->GetCanFaults().SetCommandHandler(handler);
        axis->GetScaling().SetCommandHandler(handler);
    }
}

void CDriveProfile::SetCycleTime(std::uint16_t mode, std::uint32_t ticks)
{
    if (mode == CYCLE_MODE_KEEP) {
        return;
    }
    const float milliseconds = static_cast<float>(ticks) * 62.5F / 1000.0F;
    int digits = 0;
    float rest = milliseconds;
    for (int k = 3; k <= 5; ++k) {
        if (rest >= 1.0F) {
            digits = k;
        }
        rest = (rest - std::trunc(rest)) * 10.0F;
    }
    const double value = std::trunc(std::pow(10.0, digits - 3) * static_cast<double>(milliseconds));
    for (const auto& axis : m_axes) {
        axis->m_interpolation_period_index = static_cast<std::int8_t>(-digits);
        axis->m_interpolation_period_value = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFFU);
    }
}

void CDriveProfile::Collect(const SEmergencyEntry* entries, std::size_t& count)
{
    for (std::size_t i = 0; i < MAX_EMERGENCIES && entries[i].code != 0; ++i) {
        if (count < MAX_EMERGENCIES) {
            m_emergencies[count++] = entries[i];
        } else if (m_carry_count < m_carry.size()) {
            m_carry[m_carry_count++] = entries[i];
        }
    }
}

const SEmergencyEntry* CDriveProfile::GetPendingEmergencies(bool& pending)
{
    std::size_t count = 0;
    bool any = false;
    // What found no place last time goes first.
    for (std::size_t i = 0; i < m_carry_count; ++i) {
        m_emergencies[count++] = m_carry[i];
    }
    m_carry_count = 0;
    for (const auto& axis : m_axes) {
        if (count == MAX_EMERGENCIES) {
            // The axis keeps its changes until the next collection.
            any = true;
            break;
        }
        bool axis_pending = false;
        const SEmergencyEntry* entries = axis->GetCanFaults().GetNewEmergencies(axis_pending);
        any = any || axis_pending;
        if (entries != nullptr) {
            Collect(entries, count);
        }
    }
    pending = any || m_carry_count != 0;
    if (count == 0) {
        return nullptr;
    }
    if (count < MAX_EMERGENCIES) {
        m_emergencies[count] = SEmergencyEntry{};
    }
    return m_emergencies.data();
}

bool CDriveProfile::IsAnyAxisOperationEnabled()
{
    for (const auto& axis : m_axes) {
        if (axis->GetStateMachine().m_state == CAxisStateMachine::STATE_OPERATION_ENABLED) {
            return true;
        }
    }
    return false;
}

void CDriveProfile::InterpolateCommands()
{
    // The cycle is read once: the service thread may change it meanwhile. A
    // cycle shortened since the last call may leave the tick beyond it; it
    // then counts on within the new cycle.
    const std::uint32_t cycle = m_cycle_time;
    if (cycle == 0) {
        m_cycle_time_counter = 0;
    } else if (m_cycle_time_counter >= cycle) {
        m_cycle_time_counter %= cycle;
    }
    for (const auto& axis : m_axes) {
        CAxisStateMachine& machine = axis->GetStateMachine();
        if (machine.m_state != CAxisStateMachine::STATE_OPERATION_ENABLED ||
            machine.m_mode_display != CAxisStateMachine::CyclicSynchronousVelocity) {
            continue;
        }
        const std::uint32_t ticks = machine.GetTicksPerCycle();
        const std::uint32_t tick = machine.GetTick();
        if (ticks == 0) {
            continue;
        }
        if (tick == 0) {
            if (machine.m_csv_new_target) {
                machine.m_csv_new_target = false;
                machine.m_csv_previous = machine.m_csv_current;
                machine.m_csv_current = machine.m_csv_target;
            } else {
                const std::int64_t next = 2 * static_cast<std::int64_t>(machine.m_csv_current) - machine.m_csv_previous;
                machine.m_csv_previous = machine.m_csv_current;
                machine.m_csv_current = static_cast<std::int32_t>(next);
            }
        }
        const std::int64_t previous = machine.m_csv_previous;
        const std::int64_t step = static_cast<std::int64_t>(machine.m_csv_current) - previous;
        const std::int64_t command = previous + step * (static_cast<std::int64_t>(tick) + 1) / ticks;
        if (CCommand* velocity = machine.GetVelocityCommand(); velocity != nullptr) {
            (void)velocity->SetRawValue(static_cast<std::uint64_t>(command));
        }
    }
    // This step runs once per control tick, so it counts the ticks of the
    // fieldbus cycle: the next call is the next tick. The fieldbus clears
    // the count at each cycle start; wrapping at the cycle keeps it within
    // the cycle when a start does not come (no synchronisation).
    if (cycle != 0) {
        m_cycle_time_counter = (m_cycle_time_counter + 1U) % cycle;
    }
}

void CDriveProfile::SetCaptureChannels(const std::vector<CCaptureChannel*>& channels)
{
    const auto at = [&channels](std::size_t position) {
        return position < channels.size() ? channels[position] : nullptr;
    };
    for (const auto& axis : m_axes) {
        const auto base = static_cast<std::uint8_t>(CAPTURE_CHANNELS_PER_AXIS * (axis->GetAxisId().Get() - 1U));
        axis->GetTouchProbe(0).SetCaptureChannels(at(base + 4U), at(base + 5U));
        axis->GetTouchProbe(1).SetCaptureChannels(at(base + 6U), at(base + 7U));
    }
}

void CDriveProfile::SetEmergencyErrorCode(std::uint16_t code)
{
    for (const auto& axis : m_axes) {
        axis->m_error_code = code;
    }
}

std::uint8_t CDriveProfile::GetAxisModeClass(CId axis) { return Axis(axis).GetStateMachine().m_mode_class; }

void CDriveProfile::OnCommandStateChanged(CId axis, std::uint32_t state)
{
    CAxisStateMachine& machine = Axis(axis).GetStateMachine();
    if (machine.m_requested_mode == machine.m_mode_display) {
        ++machine.m_unrequested_mode_change;
        return;
    }
    const auto requested = static_cast<std::uint8_t>(machine.m_requested_mode);
    if (CAxisStateMachine::ModeToCommandState(requested) == (state & CCommandState::APPLIED_MASK)) {
        machine.ApplyMode(requested);
    } else {
        ++machine.m_unrequested_mode_change;
    }
}

CAxisScaling* CDriveProfile::GetAxisScaling(CId axis) { return &Axis(axis).GetScaling(); }

void CDriveProfile::SetToolUnits(bool value)
{
    if (value == m_tool_units) {
        return;
    }
    m_tool_units = value;
    RefreshScales();
}

void CDriveProfile::RefreshScales()
{
    for (const auto& axis : m_axes) {
        axis->GetScaling().UpdateScaleFactors();
    }
}

}  // namespace CanOpen
