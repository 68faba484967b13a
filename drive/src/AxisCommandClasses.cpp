#include "AxisCommandClasses.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "CAxis.h"
#include "CCharBuf.h"
#include "CConvert.h"
#include "NearestReading.h"

namespace {

constexpr std::uint32_t HIGH_PL_CMD = 0x1;

// The shared conversion to user units of the position keywords: the modulo
// setting first, then the position converter.
EStatus PositionToUser(CAxis& axis, CConvertCommandData& converter, std::int64_t raw, std::uint64_t& value)
{
    value = CCommandValue::From<std::int64_t>(axis.ApplyModulo(raw));
    return converter.ToUserInPlace(value);
}

}  // namespace

// ---- controlled stop ----

ControlledStopCommand::ControlledStopCommand(CAxis* axis)
    : CCommand(ID, nullptr, axis->GetNumber(), ATT_HIDDEN | ATT_ACTION, 0, FieldbusDataType::Integer), m_axis(axis)
{
}

// An unnamed action keyword: a keyword request finds nothing, the stop is
// requested through RunAction only.
EStatus ControlledStopCommand::Execute(CCommandRequest& /*request*/) { return CmdStatus::NotFound; }

EStatus ControlledStopCommand::RunAction(std::uint32_t /*requester*/, std::uint32_t kind, std::uint32_t /*third*/)
{
    return m_axis->RequestControlledStop(kind, m_axis->GetControlledStopDeceleration());
}

ControlledStopClearCommand::ControlledStopClearCommand(CAxis* axis)
    : CCommand(ID, nullptr, axis->GetNumber(), ATT_HIDDEN | ATT_ACTION, 0, FieldbusDataType::None), m_axis(axis)
{
}

// Reached through RunAction only, like the stop request.
EStatus ControlledStopClearCommand::Execute(CCommandRequest& /*request*/) { return CmdStatus::NotFound; }

EStatus ControlledStopClearCommand::RunAction(std::uint32_t /*requester*/, std::uint32_t kind,
                                              std::uint32_t /*third*/)
{
    return m_axis->ClearControlledStop(kind);
}

// ---- service current command ----

IlCmdUCommand::IlCmdUCommand(CAxis* axis)
    : CCommand(ID, "AXIS#.IL.CMDU", axis->GetNumber(), ATT_FLOAT | ATT_SIGNED | ATT_INT16, 0, FieldbusDataType::Real),
      m_axis(axis)
{
    SetUnits(" [Arms]");
    DetermineDataType();
    SetFastAccessAddress(axis->GetControl().GetServiceCurrentCommandAddress());
}

std::int32_t IlCmdUCommand::GetLimit() const
{
    return static_cast<std::int32_t>(CConvert::GetDriveData(m_axis->GetId()).peak_current * 1000.0);
}

EStatus IlCmdUCommand::Execute(CCommandRequest& request)
{
    const CId id = m_axis->GetId();
    const std::int32_t limit = GetLimit();
    switch (request.operation) {
    case CmdOperation::Read:
        request.value = CCommandValue::From<std::int32_t>(
            CConvert::ConvertCurrentToUser(id, m_axis->GetControl().GetServiceCurrentCommand()));
        return STATUS_SUCCESS;
    case CmdOperation::Write: {
        if (m_axis->GetControl().GetCurrentCommandMode() != 0) {
            return CmdStatus::WrongCurrentMode;
        }
        const auto value = static_cast<std::int64_t>(request.value);
        if (value > limit) {
            return CmdStatus::AboveMaximum;
        }
        if (value < -limit) {
            return CmdStatus::BelowMinimum;
        }
        const std::int32_t internal = CConvert::ConvertCurrentToInternal(id, static_cast<std::int32_t>(value));
        return RunAction(request.requester, static_cast<std::uint32_t>(internal), 0);
    }
    case CmdOperation::ReadInternal:
        request.value = CCommandValue::From<std::int16_t>(m_axis->GetControl().GetServiceCurrentCommand());
        return STATUS_SUCCESS;
    case CmdOperation::WriteInternal:
        return RunAction(request.requester, static_cast<std::uint32_t>(request.value), 0);
    case CmdOperation::Maximum: request.value = CCommandValue::From<std::int32_t>(limit); return STATUS_SUCCESS;
    case CmdOperation::Minimum: request.value = CCommandValue::From<std::int32_t>(-limit); return STATUS_SUCCESS;
    case CmdOperation::Default: request.value = 0; return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

EStatus IlCmdUCommand::RunAction(std::uint32_t requester, std::uint32_t value, std::uint32_t /*third*/)
{
    const auto current = static_cast<std::int16_t>(static_cast<std::int32_t>(value));
    const EStatus status = m_axis->SetServiceCurrentCommand(static_cast<std::uint16_t>(requester), current);
    if (status == STATUS_SUCCESS) {
        NotifyObserver(CCommandValue::From<std::int16_t>(current), 0);
    }
    return status;
}

EStatus IlCmdUCommand::ReadDirect(std::uint64_t& result)
{
    result = CCommandValue::From<std::int16_t>(m_axis->GetControl().GetServiceCurrentCommand());
    return STATUS_SUCCESS;
}

void IlCmdUCommand::Reset()
{
    m_axis->GetControl().SetServiceCurrentCommand(0);
    NotifyObserver(0, 0);
}

// ---- warnings of axis 1 ----

WarningsExistCommand::WarningsExistCommand(CAxis* axis)
    : CCommand(ID, nullptr, 1, ATT_HIDDEN | ATT_READONLY | ATT_INT8, 0, FieldbusDataType::Integer), m_axis(axis)
{
    DetermineDataType();
}

std::uint64_t WarningsExistCommand::Value() const { return m_axis->GetWarningHandler().HasWarnings() ? 1 : 0; }

EStatus WarningsExistCommand::Execute(CCommandRequest& request)
{
    if (request.operation == CmdOperation::Read || request.operation == CmdOperation::ReadInternal) {
        request.value = Value();
        return STATUS_SUCCESS;
    }
    return CmdStatus::InvalidData;
}

EStatus WarningsExistCommand::ReadDirect(std::uint64_t& result)
{
    result = Value();
    return STATUS_SUCCESS;
}

// ---- motion protection ----

AskMotionProtectionCommand::AskMotionProtectionCommand(CAxis* axis)
    : CCommand(ID, nullptr, axis->GetNumber(), ATT_ACTION, 0, FieldbusDataType::None), m_axis(axis)
{
}

// The query needs its requester, which only RunAction carries; a keyword
// request finds nothing.
EStatus AskMotionProtectionCommand::Execute(CCommandRequest& /*request*/) { return CmdStatus::NotFound; }

EStatus AskMotionProtectionCommand::RunAction(std::uint32_t requester, std::uint32_t /*argument*/,
                                              std::uint32_t /*third*/)
{
    return m_axis->CheckMotionProtection(static_cast<std::uint16_t>(requester));
}

// ---- fault words ----

AxisxFaultsInternalCommand::AxisxFaultsInternalCommand(CAxis* axis)
    : CCommand(ID, nullptr, axis->GetNumber(), ATT_HIDDEN | ATT_CUSTOM_HELP, 0, FieldbusDataType::None), m_axis(axis)
{
}

EStatus AxisxFaultsInternalCommand::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Read && request.operation != CmdOperation::ReadInternal) {
        return CmdStatus::InvalidData;
    }
    m_words = m_axis->GetFaultHandler().CopyLatchedFaults();
    request.value = CCommandValue::From(static_cast<const void*>(m_words.data()));
    request.data = m_words.data();
    return STATUS_SUCCESS;
}

// ---- position command ----

PlCmdCommand::PlCmdCommand(CAxis* axis, std::shared_ptr<CConvertCommandData> converter, const char* units)
    : CCommand(ID, "AXIS#.PL.CMD", axis->GetNumber(),
               ATT_RECORDABLE | ATT_READONLY | ATT_FLOAT | ATT_SIGNED | ATT_INT64, HIGH_PL_CMD, FieldbusDataType::Position),
      m_axis(axis), m_converter(std::move(converter))
{
    SetDataType(DataType::S64);
    SetUnits(units);
}

EStatus PlCmdCommand::Execute(CCommandRequest& request)
{
    const auto* address = static_cast<const std::int64_t*>(GetFastAccessAddress());
    if (address == nullptr) {
        return CmdStatus::UnknownFault;
    }
    switch (request.operation) {
    case CmdOperation::Read: return PositionToUser(*m_axis, *m_converter, *address, request.value);
    case CmdOperation::ReadInternal: return ReadDirect(request.value);
    default: return CmdStatus::InvalidData;
    }
}

EStatus PlCmdCommand::ReadDirect(std::uint64_t& result)
{
    const auto* address = static_cast<const std::int64_t*>(GetFastAccessAddress());
    if (address == nullptr) {
        return CmdStatus::UnknownFault;
    }
    result = CCommandValue::From<std::int64_t>(*address);
    return STATUS_SUCCESS;
}

// ---- user home offset ----

HomeUserOffsetCommand::HomeUserOffsetCommand(CAxis* axis, std::shared_ptr<CConvertCommandData> converter,
                                             const char* units)
    : CCommand(ID, "AXIS#.HOME.OFFSETUSER", axis->GetNumber(), ATT_NV | ATT_FLOAT | ATT_SIGNED | ATT_INT64, 0,
               FieldbusDataType::Position),
      m_axis(axis), m_converter(std::move(converter)),
      m_bounds(
          &axis->GetPosition(), [](SAxisPosition* p) { return -p->homing_offset_limit; },
          [](SAxisPosition* p) { return p->homing_offset_limit; })
{
    SetDataType(DataType::S64);
    SetUnits(units);
    SetFastAccessAddress(&axis->GetPosition().user_homing_offset);
}

EStatus HomeUserOffsetCommand::Execute(CCommandRequest& request)
{
    SAxisPosition& position = m_axis->GetPosition();
    const std::int64_t bound = position.homing_offset_limit;
    switch (request.operation) {
    case CmdOperation::Read: return PositionToUser(*m_axis, *m_converter, position.user_homing_offset, request.value);
    case CmdOperation::Write: {
        // The bounds as shown in user units decide, so that one step past a
        // shown bound is refused even where it converts onto the bound; a
        // value within them that converts just past a bound is that bound.
        EStatus status = m_bounds.CheckUserValue<std::int64_t>(request.value, *m_converter);
        std::uint64_t value = request.value;
        if (status == STATUS_SUCCESS) {
            status = m_converter->ToInternalInPlace(value);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
        m_bounds.ClampToBounds(value);
        // Of the offsets within the bounds that are listed as the written
        // value, the one nearest the conversion's: a listed offset written
        // back, or saved and loaded, is then the offset it was.
        const auto user = static_cast<std::int64_t>(request.value);
        const std::optional<std::int64_t> nearest = NearestReading::FindReading(
            static_cast<std::int64_t>(value), -bound, bound, user,
            [this](std::int64_t candidate, std::int64_t& shown) {
                std::uint64_t word = CCommandValue::From<std::int64_t>(candidate);
                if (m_converter->ToUserInPlace(word) != STATUS_SUCCESS) {
                    return false;
                }
                shown = static_cast<std::int64_t>(word);
                return true;
            },
            [](std::int64_t shown, std::int64_t written) { return shown == written; });
        position.user_homing_offset = nearest ? *nearest : static_cast<std::int64_t>(value);
        return STATUS_SUCCESS;
    }
    case CmdOperation::ReadInternal:
        request.value = CCommandValue::From<std::int64_t>(position.user_homing_offset);
        return STATUS_SUCCESS;
    case CmdOperation::WriteInternal:
        position.user_homing_offset = static_cast<std::int64_t>(request.value);
        return STATUS_SUCCESS;
    case CmdOperation::Maximum: return PositionToUser(*m_axis, *m_converter, bound, request.value);
    case CmdOperation::Minimum: return PositionToUser(*m_axis, *m_converter, -bound, request.value);
    case CmdOperation::Default: request.value = 0; return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

EStatus HomeUserOffsetCommand::ToUser(std::int64_t internal, std::int64_t* user)
{
    std::uint64_t value = 0;
    const EStatus status = PositionToUser(*m_axis, *m_converter, internal, value);
    *user = static_cast<std::int64_t>(value);
    return status;
}

// A parameter file lists the offset as it is stored: the read shows it
// wrapped into the modulo range, which no write can take back to the stored
// offset, and the file must load back the offset it was saved with.
EStatus HomeUserOffsetCommand::GetListedValue(std::uint64_t& result)
{
    result = CCommandValue::From<std::int64_t>(m_axis->GetPosition().user_homing_offset);
    return m_converter->ToUserInPlace(result);
}

EStatus HomeUserOffsetCommand::ReadDirect(std::uint64_t& result)
{
    result = CCommandValue::From<std::int64_t>(m_axis->GetPosition().user_homing_offset);
    return STATUS_SUCCESS;
}

CExpected<bool> HomeUserOffsetCommand::IsDefault()
{
    return CExpected<bool>(m_axis->GetPosition().user_homing_offset == 0);
}

EStatus HomeUserOffsetCommand::ResetToDefault()
{
    m_axis->GetPosition().user_homing_offset = 0;
    return STATUS_SUCCESS;
}

// ---- warnings printer ----

EStatus CAxisWarningsCommand::Print(CCharBuf& out)
{
    CWarningHandler& warnings = m_axis->GetWarningHandler();
    if (!warnings.HasWarnings()) {
        out << "No warnings active";
        return STATUS_SUCCESS;
    }
    return warnings.PrintWarnings(out, false);
}
