#include "CFeedbackManager_Commands.h"

#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CFeedbackManager.h"
#include "CMotorParameters.h"
#include "CmdStatus.h"
#include "IAxis.h"

namespace {
constexpr std::int32_t NV_PASS_AFTER_DEFAULT = 3;
constexpr std::uint16_t CONFLICT_TEMPLATE = 16;

using ESource = CFeedbackManager::ESource;

// VL.FBSOURCE and PL.FBSOURCE: 0 follows the current loop's source.
EStatus WriteFollowingSource(CFeedbackManager& manager, IAxis& axis, ESource source, std::uint64_t value, bool listed)
{
    const bool vl = source == ESource::Vl;
    const std::uint16_t axis_id = axis.GetAxisId();
    auto connect = [&](std::uint16_t feedback_id) {
        return vl ? manager.ConnectVLFeedback(feedback_id, axis_id) : manager.ConnectPLFeedback(feedback_id, axis_id);
    };
    auto set_follow = [&](bool follows) { vl ? axis.SetVlFollowsIl(follows) : axis.SetPlFollowsIl(follows); };
    if (value > 0xFFU) {
        return CmdStatus::InvalidData;
    }
    if (value == 0) {
        const std::optional<std::uint16_t> il = manager.GetILSource(axis_id);
        if (!il) {
            return CmdStatus::InvalidIndex;
        }
        if (connect(*il) != STATUS_SUCCESS) {
            return CmdStatus::OutOfDataRange;
        }
        set_follow(true);
        return STATUS_SUCCESS;
    }
    if (!listed) {
        return CmdStatus::OutOfDataRange;
    }
    set_follow(false);
    return connect(static_cast<std::uint16_t>(value));
}
}  // namespace

CFBSourceCommandBase::CFBSourceCommandBase(std::uint16_t id, const char* pattern, CFeedbackManager& manager,
                                           IAxis& axis, const std::vector<std::uint8_t>& values)
    : CCommand(id, pattern, axis.GetAxisId(), ATTRIBUTES, 0, FieldbusDataType::Integer), m_manager(manager), m_axis(axis)
{
    for (const std::uint8_t value : values) {
        if (m_count < m_values.size()) {
            m_values[m_count++] = value;
        }
    }
    IAxis* in_use_axis = &axis;
    SetInUseCallback([in_use_axis] {
        const std::uint8_t type = in_use_axis->GetMotorTypeCode();
        return type != CMotorParameters::MOTOR_TYPE_INDUCTION_OPEN_LOOP && type != CMotorParameters::MOTOR_TYPE_SENSORLESS;
    });
}

CFBSourceCommandBase::~CFBSourceCommandBase() = default;

bool CFBSourceCommandBase::IsListed(std::uint64_t value) const
{
    return value != 0 && m_manager.FindFeedback(static_cast<std::uint16_t>(value)) != nullptr;
}

EStatus CFBSourceCommandBase::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: request.value = Read(); return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return Write(request.value);
    case CmdOperation::Default: request.value = Default(); return STATUS_SUCCESS;
    case CmdOperation::ValueList: request.SetList(static_cast<std::uint32_t>(m_count), m_values.data()); return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

ILFBSourceCommand::ILFBSourceCommand(CFeedbackManager& manager, IAxis& axis)
    : CFBSourceCommandBase(ID, "AXIS#.IL.FBSOURCE", manager, axis, manager.GetFeedbackIds(false))
{
    SetNvOrder(NV_PASS_AFTER_DEFAULT);
}

std::uint64_t ILFBSourceCommand::Read()
{
    return m_manager.GetILSource(m_axis.GetAxisId()).value_or(0);
}

EStatus ILFBSourceCommand::Write(std::uint64_t value)
{
    if (value > 0xFFU) {
        return CmdStatus::AboveMaximum;
    }
    if (!IsListed(value)) {
        return CmdStatus::OutOfDataRange;
    }
    const auto feedback_id = static_cast<std::uint16_t>(value);
    const std::uint16_t axis_id = m_axis.GetAxisId();
    EStatus status = m_manager.ConnectILFeedback(feedback_id, axis_id);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_axis.IsVlFollowingIl()) {
        status = m_manager.ConnectVLFeedback(feedback_id, axis_id);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if (m_axis.IsPlFollowingIl()) {
        status = m_manager.ConnectPLFeedback(feedback_id, axis_id);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    // The channel's mechanics follow the motor: the axis set them (linear
    // for a linear motor, rotary otherwise) when it took the channel.
    return STATUS_SUCCESS;
}

std::uint64_t ILFBSourceCommand::Default() const
{
    return m_axis.GetAxisId() == 2 ? 2 : 1;
}

CFollowingFBSourceCommand::CFollowingFBSourceCommand(std::uint16_t id, const char* pattern,
                                                     CFeedbackManager& manager, IAxis& axis, bool velocity_loop)
    : CFBSourceCommandBase(id, pattern, manager, axis, manager.GetFeedbackIds(true)), m_velocity_loop(velocity_loop)
{
}

bool CFollowingFBSourceCommand::IsFollowing() const
{
    return m_velocity_loop ? m_axis.IsVlFollowingIl() : m_axis.IsPlFollowingIl();
}

std::uint64_t CFollowingFBSourceCommand::Read()
{
    if (IsFollowing()) {
        return 0;
    }
    const std::uint16_t axis_id = m_axis.GetAxisId();
    return (m_velocity_loop ? m_manager.GetVLSource(axis_id) : m_manager.GetPLSource(axis_id)).value_or(0);
}

EStatus CFollowingFBSourceCommand::Write(std::uint64_t value)
{
    return WriteFollowingSource(m_manager, m_axis, m_velocity_loop ? ESource::Vl : ESource::Pl, value,
                                IsListed(value));
}

VLFBSourceCommand::VLFBSourceCommand(CFeedbackManager& manager, IAxis& axis)
    : CFollowingFBSourceCommand(ID, "AXIS#.VL.FBSOURCE", manager, axis, true)
{
}

PLFBSourceCommand::PLFBSourceCommand(CFeedbackManager& manager, IAxis& axis)
    : CFollowingFBSourceCommand(ID, "AXIS#.PL.FBSOURCE", manager, axis, false)
{
}

GearFBSourceCommand::GearFBSourceCommand(CFeedbackManager& manager, IAxis& axis)
    : CFBSourceCommandBase(ID, "AXIS#.GEAR.FBSOURCE", manager, axis, manager.GetFeedbackIds(true))
{
}

std::uint64_t GearFBSourceCommand::Read()
{
    return m_manager.GetGearSource(m_axis.GetAxisId()).value_or(0);
}

EStatus GearFBSourceCommand::Write(std::uint64_t value)
{
    if (value > 0xFFU) {
        return CmdStatus::InvalidData;
    }
    if (value == 0) {
        return m_manager.ClearGearFeedback(m_axis.GetAxisId());
    }
    if (!IsListed(value)) {
        return CmdStatus::OutOfDataRange;
    }
    return m_manager.ConnectGearFeedback(static_cast<std::uint16_t>(value), m_axis.GetAxisId());
}

bool GearFBSourceCommand::HasConfigConflict() const
{
    return (m_axis.GetWarningWord() & WARNING_GEAR_SOURCE) != 0;
}

CConfigConflictReasons GearFBSourceCommand::GetConfigConflictReasons() const
{
    CConfigConflictReasons reasons;
    const std::uint16_t axis_id = m_axis.GetAxisId();
    const std::optional<std::uint16_t> gear = m_manager.GetGearSource(axis_id);
    if (!gear) {
        reasons.push_back({"", CONFLICT_TEMPLATE, -1});
        return reasons;
    }
    const std::string prefix = "AXIS" + std::to_string(axis_id);
    if (m_manager.GetILSource(axis_id) == gear) {
        reasons.push_back({prefix + ".IL.FBSOURCE", CONFLICT_TEMPLATE, -1});
    }
    if (m_manager.GetVLSource(axis_id) == gear) {
        reasons.push_back({prefix + ".VL.FBSOURCE", CONFLICT_TEMPLATE, -1});
    }
    if (m_manager.GetPLSource(axis_id) == gear) {
        reasons.push_back({prefix + ".PL.FBSOURCE", CONFLICT_TEMPLATE, -1});
    }
    return reasons;
}

void CFeedbackManager::RegisterCommands(CCommandList& list)
{
    for (std::size_t i = 0; i < m_axis_count; ++i) {
        IAxis& axis = *m_axes[i];
        list.RegisterCommand(new ILFBSourceCommand(*this, axis));
        list.RegisterCommand(new VLFBSourceCommand(*this, axis));
        list.RegisterCommand(new PLFBSourceCommand(*this, axis));
        list.RegisterCommand(new GearFBSourceCommand(*this, axis));
        axis.SetVlFollowsIl(true);
        axis.SetPlFollowsIl(true);
    }
}
