#include "CCompareChannel.h"

#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConvertCommandData.h"
#include "CConvertPosition.h"
#include "CFpga.h"
#include "CGetCommandData.h"
#include "CReadOnlyArrayCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteArrayScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "CUnits.h"
#include "IAxis.h"
#include "IAxisManager.h"
#include "IFeedbackManager.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "NvParameterActivity.h"

namespace {
constexpr const char* COMPARE_CHANNEL_LOG_PATH = "CCompareChannel";
constexpr std::uint64_t CMP_FLAGS = ATT_GROUPED;
constexpr std::int64_t USER_MIN = -2251799813685248LL;
constexpr std::int64_t COMPARE_CHANNEL_USER_MAX = 2251799813685247LL;
constexpr std::int64_t WIDTH_MAX = 4503599627370495LL;
constexpr std::uint16_t FIRST = 1;

const EnumDescription SOURCE_TEXTS{
    "Compare Source Description",
    {{1, "FB1"}, {2, "FB2"}, {3, "FB3"}, {4, "FB4"}, {5, "FB5"}, {11, "AXIS1.PL.FB"}, {12, "AXIS2.PL.FB"}}};
const EnumDescription COMPARE_CHANNEL_REARM_TEXTS{"Compare Rearm Description",
                                  {{0, "Single Shot"}, {1, "Continuous"}, {2, "Continuous Auto-Arm"}}};

// A setpoint array keyword: element 0 is below the first setpoint (6) and an
// element above 8 beyond the last (4).
template <typename Base>
class CSetpointArray : public Base
{
public:
    using Base::Base;
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
        case CmdOperation::Write:
        case CmdOperation::WriteInternal:
            if (request.GetIndex() < FIRST) {
                return CmdStatus::BelowMinimum;
            }
            if (request.GetIndex() > CCompareChannel::SETPOINTS) {
                return CmdStatus::AboveMaximum;
            }
            break;
        default: break;
        }
        return Base::Execute(request);
    }
};

std::uint64_t Distance(std::int64_t a, std::int64_t b)
{
    const std::uint64_t d = static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
    return a >= b ? d : ~d + 1U;
}
}  // namespace

CCompareChannel::CCompareChannel(std::uint16_t number, CFpgaGeneralPurposeDouble& bus, CFpgaCyclicDouble* cyclic,
                                 IAxisManager& axes, IFeedbackManager& feedbacks)
    : m_number(number),
      m_window(bus, GetFpgaModuleOffset(static_cast<std::uint16_t>(number - 1U)), MODULE_OFFSET),
      m_axes(axes),
      m_feedbacks(feedbacks)
{
    m_feed.index = number - 1U;
    m_feed.cyclic = cyclic;
    m_allowed_sources = m_feedbacks.GetFeedbackIds(false);
    for (std::uint8_t axis = 1; axis <= m_axes.GetAxisCount(); ++axis) {
        m_allowed_sources.push_back(static_cast<std::uint8_t>(10 + axis));
    }
    (void)m_window.Write32(REG_ENABLE, 1);
    m_history.fill(0);
}

EStatus CCompareChannel::SetSource(std::uint8_t source)
{
    const std::int64_t* position = nullptr;
    if (source >= 1 && source <= 5) {
        IPositionFeedback* feedback = m_feedbacks.FindFeedback(source);
        if (feedback == nullptr) {
            return CmdStatus::InvalidData;
        }
        position = feedback->GetPositionAddress();
    } else if (source == 11 || source == 12) {
        IAxis* axis = m_axes.Axis(CId(static_cast<std::uint16_t>(source - 10)));
        if (axis == nullptr) {
            return CmdStatus::InvalidData;
        }
        position = axis->GetAxisPositionAddress();
    } else {
        return CmdStatus::InvalidData;
    }
    m_feed.source = position;
    const std::int64_t now = *position;
    EStatus status = m_window.Write32(REG_SOURCE_LOW, static_cast<std::uint32_t>(static_cast<std::uint64_t>(now)));
    if (status == STATUS_SUCCESS) {
        status = m_window.Write32(REG_SOURCE_HIGH, static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) >> 32));
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_history.fill(now);
    m_history_flag = 0;
    m_source = source;
    UpdateUnits();
    return STATUS_SUCCESS;
}

void CCompareChannel::UpdateUnits()
{
    std::uint16_t instance = m_source;
    std::uint8_t kind = FieldbusDataType::FeedbackPosition;
    if (m_source >= 1 && m_source <= 5) {
        IPositionFeedback* feedback = m_feedbacks.FindFeedback(m_source);
        if (feedback == nullptr) {
            return;
        }
        m_units = feedback->GetUnits();
    } else if (m_source == 11 || m_source == 12) {
        instance = static_cast<std::uint16_t>(m_source - 10);
        IAxis* axis = m_axes.Axis(CId(instance));
        if (axis == nullptr) {
            return;
        }
        m_units = axis->GetUnits();
        kind = FieldbusDataType::AxisPosition;
    } else {
        return;
    }
    for (CCommand* command : m_scaled_commands) {
        if (command != nullptr) {
            command->SetUnits(m_units->GetLabel(CUnits::LABEL_POSITION));
            command->SetScaledInstance(instance);
            command->SetFieldbusType(kind);
        }
    }
}

EStatus CCompareChannel::WriteControl(std::uint16_t index)
{
    return m_window.Write32(REG_CONTROL + 4U * (index - 1U), Setpoint(index).control);
}

EStatus CCompareChannel::ValidateSetpoint(std::uint16_t index) const
{
    const CCompareSetpoint& s = GetSetpoint(index);
    if ((s.width_type == 0 && s.width == 0) || (s.width_type == 1 && s.time_width == 0)) {
        return CmdStatus::CompareNoWidth;
    }
    if (!m_modulo_enabled) {
        return STATUS_SUCCESS;
    }
    if (m_modulo_value1 == m_modulo_value2) {
        return CmdStatus::CompareEqualModulo;
    }
    const std::uint64_t range = Distance(m_modulo_value1, m_modulo_value2);
    if (Distance(s.start, m_modulo_value1) + Distance(s.start, m_modulo_value2) > range) {
        return CmdStatus::ModuloRangeTooSmall;
    }
    if (s.width_type == 1) {
        return STATUS_SUCCESS;
    }
    return static_cast<std::uint64_t>(s.width) > range ? CmdStatus::ModuloRangeTooSmall : STATUS_SUCCESS;
}

EStatus CCompareChannel::ArmSetpoint(std::uint16_t index)
{
    const EStatus status = ValidateSetpoint(index);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    Setpoint(index).control |= CONTROL_ARM;
    return WriteControl(index);
}

EStatus CCompareChannel::DisarmSetpoint(std::uint16_t index)
{
    m_load_auto_arm &= static_cast<std::uint8_t>(~SetpointBit(index));
    Setpoint(index).control &= ~CONTROL_ARM;
    return WriteControl(index);
}

EStatus CCompareChannel::SetRearm(std::uint16_t index, std::uint8_t mode)
{
    CCompareSetpoint& s = Setpoint(index);
    s.control = mode == 0 ? s.control | CONTROL_SINGLE_SHOT : s.control & ~CONTROL_SINGLE_SHOT;
    const EStatus status = WriteControl(index);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    s.rearm = mode;
    if (mode != 2) {
        return STATUS_SUCCESS;
    }
    // A load's lines may set the setpoint's width, start and modulo after
    // its rearm mode: the load arms it once they are all in.
    if (!NvParameters::IsNoLoadOrSaveRunning()) {
        m_load_auto_arm |= SetpointBit(index);
        return STATUS_SUCCESS;
    }
    return ArmSetpoint(index);
}

EStatus CCompareChannel::DisarmSetpoints()
{
    EStatus first = STATUS_SUCCESS;
    for (std::uint16_t i = 1; i <= SETPOINTS; ++i) {
        const EStatus status = DisarmSetpoint(i);
        first = first == STATUS_SUCCESS ? status : first;
    }
    return first;
}

EStatus CCompareChannel::SettleLoadedSetpoints()
{
    const std::uint8_t auto_arm = m_load_auto_arm;
    const std::uint8_t checks = m_load_checks;
    m_load_auto_arm = 0;
    m_load_checks = 0;
    EStatus first = STATUS_SUCCESS;
    for (std::uint16_t i = 1; i <= SETPOINTS; ++i) {
        const bool valid = ValidateSetpoint(i) == STATUS_SUCCESS;
        EStatus status = STATUS_SUCCESS;
        if ((auto_arm & SetpointBit(i)) != 0) {
            status = valid ? ArmSetpoint(i) : DisarmSetpoint(i);
        } else if ((checks & SetpointBit(i)) != 0 && !valid) {
            status = DisarmSetpoint(i);
        }
        first = first == STATUS_SUCCESS ? status : first;
    }
    return first;
}

bool CCompareChannel::PutOffToLoadEnd(std::uint8_t setpoints)
{
    if (NvParameters::IsNoLoadOrSaveRunning()) {
        return false;
    }
    m_load_checks |= setpoints;
    return true;
}

EStatus CCompareChannel::SetDirection(std::uint16_t index, std::uint8_t direction)
{
    CCompareSetpoint& s = Setpoint(index);
    s.direction = direction;
    s.control = (s.control & ~(0x3U << DIRECTION_SHIFT)) | ((direction & 0x3U) << DIRECTION_SHIFT);
    return WriteControl(index);
}

EStatus CCompareChannel::CheckArmedSetpoint(std::uint16_t index, EStatus status)
{
    // A parameter load or reset passes through states on its way to the
    // saved one and answers no arming check: the setpoint is checked when it
    // ends.
    if (PutOffToLoadEnd(SetpointBit(index)) || status != STATUS_SUCCESS) {
        return status;
    }
    const CExpected<bool> armed = IsArmed(index);
    if (!armed.HasValue()) {
        return armed.GetStatus();
    }
    return armed.Value() ? ValidateSetpoint(index) : STATUS_SUCCESS;
}

EStatus CCompareChannel::SetWidthType(std::uint16_t index, std::uint8_t type)
{
    CCompareSetpoint& s = Setpoint(index);
    s.width_type = type;
    s.control = type == 0 ? s.control | CONTROL_POSITION_WIDTH : s.control & ~CONTROL_POSITION_WIDTH;
    const EStatus status = WriteControl(index);
    return CheckArmedSetpoint(index, status == STATUS_SUCCESS ? WritePulseEnd(index) : status);
}

EStatus CCompareChannel::SetTimeWidth(std::uint16_t index, std::uint32_t t)
{
    Setpoint(index).time_width = t * 1000U;
    return CheckArmedSetpoint(index, WritePulseEnd(index));
}

EStatus CCompareChannel::SetWidthValue(std::uint16_t index, std::int64_t value)
{
    if (value < 0) {
        return CmdStatus::BelowMinimum;
    }
    CCompareSetpoint& s = Setpoint(index);
    s.width = value;
    s.pulse_end = static_cast<std::int64_t>(static_cast<std::uint64_t>(s.start) + static_cast<std::uint64_t>(value));
    if (m_modulo_enabled) {
        const EStatus status = ApplyModuloToPulseEnd(index);
        if (status != STATUS_SUCCESS) {
            return CheckArmedSetpoint(index, status);
        }
    }
    return CheckArmedSetpoint(index, WritePulseEnd(index));
}

EStatus CCompareChannel::SetStartValue(std::uint16_t index, std::int64_t value)
{
    Setpoint(index).start = value;
    EStatus status = m_window.Write64(REG_START + 8U * (index - 1U), static_cast<std::uint64_t>(value));
    if (status == STATUS_SUCCESS) {
        status = UpdatePulseEnd(index);
    }
    return CheckArmedSetpoint(index, status == STATUS_SUCCESS ? WritePulseEnd(index) : status);
}

EStatus CCompareChannel::UpdatePulseEnd(std::uint16_t index)
{
    CCompareSetpoint& s = Setpoint(index);
    s.pulse_end = static_cast<std::int64_t>(static_cast<std::uint64_t>(s.start) + static_cast<std::uint64_t>(s.width));
    return m_modulo_enabled ? ApplyModuloToPulseEnd(index) : STATUS_SUCCESS;
}

EStatus CCompareChannel::ApplyModuloToPulseEnd(std::uint16_t index)
{
    CCompareSetpoint& s = Setpoint(index);
    if (s.width_type != 0) {
        return STATUS_SUCCESS;
    }
    const std::int64_t minimum = m_modulo_value1 < m_modulo_value2 ? m_modulo_value1 : m_modulo_value2;
    const std::uint64_t range = Distance(m_modulo_value1, m_modulo_value2);
    // Equal boundaries give no range to wrap in: the values stay stored and
    // the same answer as on arming tells the user why.
    if (range == 0) {
        return CmdStatus::CompareEqualModulo;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(s.start) + static_cast<std::uint64_t>(s.width);
    const auto q = static_cast<std::int64_t>((end - static_cast<std::uint64_t>(minimum)) / range);
    if (q >= 1) {
        s.pulse_end = static_cast<std::int64_t>(end - range);
        s.control |= CONTROL_WRAPPED;
    } else {
        s.pulse_end = static_cast<std::int64_t>(end);
        s.control &= ~CONTROL_WRAPPED;
    }
    return STATUS_SUCCESS;
}

EStatus CCompareChannel::WritePulseEnd(std::uint16_t index)
{
    const CCompareSetpoint& s = Setpoint(index);
    const std::uint32_t offset = REG_PULSE_END + 8U * (index - 1U);
    switch (s.width_type) {
    case 0: return m_window.Write64(offset, static_cast<std::uint64_t>(s.pulse_end));
    case 1: return m_window.Write32(offset, s.time_width);
    default: return CmdStatus::InvalidData;
    }
}

EStatus CCompareChannel::SetModulo(bool on)
{
    // The modulo settings take part in every setpoint's arming check.
    (void)PutOffToLoadEnd(ALL_SETPOINTS);
    if (!on) {
        m_modulo_enabled = false;
        EStatus status = m_window.Write64(REG_MODULO_LOW, 1ULL << 63);
        if (status == STATUS_SUCCESS) {
            status = m_window.Write64(REG_MODULO_HIGH, (1ULL << 63) - 1U);
        }
        if (status == STATUS_SUCCESS) {
            status = m_window.Write64(REG_MODULO_BASE, 0);
        }
        return status == STATUS_SUCCESS ? RefreshSetpoints(false) : status;
    }
    m_modulo_enabled = true;
    if (m_modulo_value1 == m_modulo_value2) {
        return CmdStatus::CompareEqualModulo;
    }
    const auto a = static_cast<std::uint64_t>(m_modulo_value1);
    const auto b = static_cast<std::uint64_t>(m_modulo_value2);
    const std::uint64_t lo = a < b ? a : b;
    const std::uint64_t hi = a < b ? b : a;
    std::uint64_t position = 0;
    (void)m_window.Read64(REG_POSITION, position);
    const std::uint64_t r = hi - lo + 1U;
    // The pair 0 and 2^64 - 1 spans every count: the base is 0.
    const std::uint64_t base = r == 0 ? 0 : (position / r) * r;
    EStatus status = m_window.Write64(REG_MODULO_LOW, lo);
    if (status == STATUS_SUCCESS) {
        status = m_window.Write64(REG_MODULO_HIGH, hi);
    }
    if (status == STATUS_SUCCESS) {
        status = m_window.Write64(REG_MODULO_BASE, base);
    }
    if (status == STATUS_SUCCESS) {
        status = RefreshSetpoints(true);
    }
    // A client's modulo change that leaves an armed setpoint invalid is kept
    // and answered with the arming check's status, as a width change is.
    for (std::uint16_t i = 1; status == STATUS_SUCCESS && i <= SETPOINTS; ++i) {
        status = CheckArmedSetpoint(i, STATUS_SUCCESS);
    }
    return status;
}

EStatus CCompareChannel::SetModuloValue(std::int64_t& field, std::int64_t value)
{
    const bool was_on = m_modulo_enabled;
    if (was_on) {
        const EStatus status = SetModulo(false);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    field = value;
    return was_on ? SetModulo(true) : STATUS_SUCCESS;
}

EStatus CCompareChannel::RefreshSetpoints(bool modulo_on)
{
    for (std::uint16_t i = 1; i <= SETPOINTS; ++i) {
        const CExpected<bool> is_armed = IsArmed(i);
        if (!is_armed.HasValue()) {
            return is_armed.GetStatus();
        }
        EStatus status = STATUS_SUCCESS;
        CCompareSetpoint& s = Setpoint(i);
        const bool armed = is_armed.Value();
        if (armed) {
            s.control &= ~CONTROL_ARM;
            status = WriteControl(i);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
        if (modulo_on) {
            status = ApplyModuloToPulseEnd(i);
        } else {
            s.pulse_end =
                static_cast<std::int64_t>(static_cast<std::uint64_t>(s.start) + static_cast<std::uint64_t>(s.width));
            s.control &= ~CONTROL_WRAPPED;
        }
        if (status != STATUS_SUCCESS || !armed) {
            if (status != STATUS_SUCCESS) {
                return status;
            }
            continue;
        }
        status = WritePulseEnd(i);
        // A parameter load or reset passes through states on its way to the
        // saved one: an armed setpoint stays armed until the load ends.
        if (status == STATUS_SUCCESS && !PutOffToLoadEnd(SetpointBit(i))) {
            status = ValidateSetpoint(i);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
        s.control |= CONTROL_ARM;
        status = WriteControl(i);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

std::int64_t CCompareChannel::ReadComparePosition()
{
    std::uint64_t value = 0;
    if (m_window.Read64(REG_POSITION, value) != STATUS_SUCCESS) {
        VRX_LOG_AT(129, COMPARE_CHANNEL_LOG_PATH, Log::Thread, Log::Error, "Failed to get position value.");
        return 0;
    }
    return static_cast<std::int64_t>(value);
}

CExpected<bool> CCompareChannel::StatusBit(std::uint32_t bit)
{
    std::uint32_t value = 0;
    const EStatus status = m_window.Read32(REG_STATUS, value);
    return CExpected<bool>((value >> bit & 1U) != 0, status);
}

CExpected<std::uint16_t> CCompareChannel::GetStates()
{
    std::uint32_t value = 0;
    const EStatus status = m_window.Read32(REG_STATUS, value);
    return CExpected<std::uint16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFU), status);
}

void CCompareChannel::SetAdvanceTime(std::uint32_t t)
{
    m_advance_time = t;
    m_advance_time_shifted = t << m_advance_shift;
}

void CCompareChannel::RegisterCommands(CCommandList& list)
{
    using C = CCompareChannel;
    const std::uint16_t n = m_number;
    const auto converter = std::make_shared<CConvertCommandDataWithObjectReturnsValue<C, std::int64_t, std::int64_t>>(
        this,
        // Before a source is applied the channel has no units; values read 0.
        [](C* c, std::int64_t user) {
            std::int64_t internal = 0;
            if (c->m_units != nullptr) {
                (void)PositionToInternalUnits(user, &internal, *c->m_units);
            }
            return internal;
        },
        [](C* c, std::int64_t internal) {
            std::int64_t user = 0;
            if (c->m_units != nullptr) {
                (void)PositionToUserUnits(internal, &user, *c->m_units);
            }
            return user;
        },
        [](C* c) {
            double scale = 0.0;
            if (c->m_units != nullptr) {
                (void)PositionUserUnitScale(&scale, *c->m_units);
            }
            return scale;
        });
    const auto position_limits = std::make_shared<CCommandLimitsMinMax<std::int64_t>>(USER_MIN, COMPARE_CHANNEL_USER_MAX);
    const auto element = [this](std::uint8_t CCompareSetpoint::*field) {
        return std::make_shared<CGetCmdArrayDataReturnType<C, std::uint8_t>>(
            this, [field](C* c, std::uint16_t i) { return c->GetSetpoint(i).*field; });
    };
    const auto element_setter = [this](EStatus (C::*set)(std::uint16_t, std::uint8_t)) {
        return std::make_shared<CSetCmdArrayDataReturnEStatus<C, std::uint8_t>>(
            this, [set](C* c, std::uint16_t i, std::uint8_t v) { return (c->*set)(i, v); });
    };

    auto* source = new CReadWriteCommand<std::uint8_t>(
        56, "CMP#.SOURCE", n, 1, CMP_FLAGS | ATT_NV, 0, 1, false,
        std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(this, [](C* c) { return c->GetSource(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(this,
                                                                    [](C* c, std::uint8_t v) { return c->SetSource(v); }),
        std::make_shared<CCommandLimitsRange<std::uint8_t>>(m_allowed_sources));
    source->SetNvOrder(1);
    source->SetEnumDescriptions(&SOURCE_TEXTS);
    list.RegisterCommand(source);

    list.RegisterCommand(new CSetpointArray<CReadWriteArrayCommand<bool>>(
        50, "CMP#.ARM", n, false, FIRST, SETPOINTS, CMP_FLAGS, 0, 1,
        std::make_shared<CGetCmdArrayDataReturnExpected<C, bool>>(
            this, [](C* c, std::uint16_t i) { return c->IsArmed(i); }),
        std::make_shared<CSetCmdArrayDataReturnEStatus<C, bool>>(
            this, [](C* c, std::uint16_t i, bool v) { return v ? c->ArmSetpoint(i) : c->DisarmSetpoint(i); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));

    auto* rearm = new CSetpointArray<CReadWriteArrayCommand<std::uint8_t>>(
        55, "CMP#.REARM", n, 0, FIRST, SETPOINTS, CMP_FLAGS | ATT_NV, 0, 1, element(&CCompareSetpoint::rearm),
        element_setter(&C::SetRearm), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 2));
    rearm->SetNvOrder(3);
    rearm->SetEnumDescriptions(&COMPARE_CHANNEL_REARM_TEXTS);
    list.RegisterCommand(rearm);

    auto* direction = new CSetpointArray<CReadWriteArrayCommand<std::uint8_t>>(
        51, "CMP#.DIR", n, 3, FIRST, SETPOINTS, CMP_FLAGS | ATT_NV, 0, 1, element(&CCompareSetpoint::direction),
        element_setter(&C::SetDirection), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(1, 3));
    direction->SetNvOrder(2);
    list.RegisterCommand(direction);

    auto* width_type = new CSetpointArray<CReadWriteArrayCommand<std::uint8_t>>(
        63, "CMP#.WIDTHTYPE", n, 0, FIRST, SETPOINTS, CMP_FLAGS | ATT_NV, 0, 1, element(&CCompareSetpoint::width_type),
        element_setter(&C::SetWidthType), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    width_type->SetNvOrder(2);
    list.RegisterCommand(width_type);

    auto* time_width = new CSetpointArray<CReadWriteArrayCommand<std::uint32_t>>(
        62, "CMP#.WIDTHT", n, 0, FIRST, SETPOINTS, CMP_FLAGS | ATT_NV | ATT_FLOAT, 0, 2,
        std::make_shared<CGetCmdArrayDataReturnType<C, std::uint32_t>>(
            this, [](C* c, std::uint16_t i) { return c->GetSetpoint(i).time_width / 1000U; }),
        std::make_shared<CSetCmdArrayDataReturnEStatus<C, std::uint32_t>>(
            this, [](C* c, std::uint16_t i, std::uint32_t v) { return c->SetTimeWidth(i, v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 1000000));
    time_width->SetNvOrder(2);
    time_width->SetUnits(" [ms]");
    time_width->SetElementInUseCallback([this](std::uint16_t i) {
        return i >= FIRST && i <= SETPOINTS && GetSetpoint(i).width_type != 0;
    });
    list.RegisterCommand(time_width);

    auto* width = new CSetpointArray<CReadWriteArrayScaledCommand<std::int64_t, std::int64_t>>(
        64, "CMP#.WIDTHVAL", n, 0, FIRST, SETPOINTS, CMP_FLAGS | ATT_NV | ATT_FLOAT, 0, FieldbusDataType::FeedbackPosition,
        std::make_shared<CGetCmdArrayDataReturnType<C, std::int64_t>>(
            this, [](C* c, std::uint16_t i) { return c->GetSetpoint(i).width; }),
        std::make_shared<CSetCmdArrayDataReturnEStatus<C, std::int64_t>>(
            this, [](C* c, std::uint16_t i, std::int64_t v) { return c->SetWidthValue(i, v); }),
        std::make_shared<CCommandLimitsMinMax<std::int64_t>>(0, WIDTH_MAX), nullptr, converter);
    width->SetNvOrder(2);
    width->SetElementInUseCallback([this](std::uint16_t i) {
        return i >= FIRST && i <= SETPOINTS && GetSetpoint(i).width_type != 1;
    });
    list.RegisterCommand(width);

    auto* value = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        61, "CMP#.VAL", n, CMP_FLAGS | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::FeedbackPosition,
        std::make_shared<CGetCmdDataReturnType<C, std::int64_t>>(this,
                                                                 [](C* c) { return c->ReadComparePosition(); }),
        converter);
    list.RegisterCommand(value);

    auto* source_value = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        57, "CMP#.SOURCEVAL", n, CMP_FLAGS | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::FeedbackPosition,
        std::make_shared<CGetCmdDataReturnType<C, std::int64_t>>(this, [](C* c) { return c->GetSourceValue(); }),
        converter);
    list.RegisterCommand(source_value);

    auto* start = new CSetpointArray<CReadWriteArrayScaledCommand<std::int64_t, std::int64_t>>(
        58, "CMP#.STARTVAL", n, 0, FIRST, SETPOINTS, CMP_FLAGS | ATT_NV | ATT_FLOAT, 0, FieldbusDataType::FeedbackPosition,
        std::make_shared<CGetCmdArrayDataReturnType<C, std::int64_t>>(
            this, [](C* c, std::uint16_t i) { return c->GetSetpoint(i).start; }),
        std::make_shared<CSetCmdArrayDataReturnEStatus<C, std::int64_t>>(
            this, [](C* c, std::uint16_t i, std::int64_t v) { return c->SetStartValue(i, v); }),
        position_limits, nullptr, converter);
    start->SetNvOrder(2);
    list.RegisterCommand(start);

    auto* modulo1 = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        53, "CMP#.MODVAL1", n, 0, CMP_FLAGS | ATT_NV | ATT_FLOAT, 0, FieldbusDataType::FeedbackPosition,
        std::make_shared<CGetCmdDataReturnType<C, std::int64_t>>(this, [](C* c) { return c->GetModuloValue1(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, std::int64_t>>(
            this, [](C* c, std::int64_t v) { return c->SetModuloValue1(v); }),
        converter, position_limits);
    list.RegisterCommand(modulo1);
    auto* modulo2 = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        54, "CMP#.MODVAL2", n, 4294967296LL, CMP_FLAGS | ATT_NV | ATT_FLOAT, 0, FieldbusDataType::FeedbackPosition,
        std::make_shared<CGetCmdDataReturnType<C, std::int64_t>>(this, [](C* c) { return c->GetModuloValue2(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, std::int64_t>>(
            this, [](C* c, std::int64_t v) { return c->SetModuloValue2(v); }),
        converter, position_limits);
    list.RegisterCommand(modulo2);

    list.RegisterCommand(new CSetpointArray<CReadOnlyArrayCommand<bool>>(
        59, "CMP#.STATE", n, FIRST, SETPOINTS, CMP_FLAGS | ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdArrayDataReturnType<C, bool>>(
            this, [](C* c, std::uint16_t i) {
                // The state bit reads 0 when the register cannot be read.
                const CExpected<bool> state = c->StatusBit(16U + i - 1U);
                return state.HasValue() && state.Value();
            })));
    list.RegisterCommand(new CReadOnlyCommand<std::uint16_t>(
        60, "CMP#.STATES", n, 0, CMP_FLAGS | ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdDataReturnExpected<C, std::uint16_t>>(this, [](C* c) { return c->GetStates(); })));
    list.RegisterCommand(new CReadWriteCommand<bool>(
        52, "CMP#.MODEN", n, false, CMP_FLAGS | ATT_NV, 0, 1, true,
        std::make_shared<CGetCmdDataReturnType<C, bool>>(this, [](C* c) { return c->IsModuloEnabled(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, bool>>(this, [](C* c, bool v) { return c->SetModulo(v); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    auto* advance = new CReadWriteCommand<std::uint32_t>(
        49, "CMP#.ADVANCET", n, 0, CMP_FLAGS | ATT_NV, 0, 1, true,
        std::make_shared<CGetCmdDataReturnType<C, std::uint32_t>>(this, [](C* c) { return c->GetAdvanceTime(); }),
        std::make_shared<CSetCmdDataReturnVoid<C, std::uint32_t>>(this,
                                                                  [](C* c, std::uint32_t v) { c->SetAdvanceTime(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 30));
    advance->SetUnits(" [ms]");
    list.RegisterCommand(advance);

    m_scaled_commands = {source_value, value, start, width, modulo1, modulo2};
    UpdateUnits();
}
