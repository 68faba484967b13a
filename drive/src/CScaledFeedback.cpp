#include "CScaledFeedback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CActionCommand.h"
#include "CCommandList.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "ConvertRounding.h"
#include "EnumDescription.h"

namespace {
constexpr const char* DEFAULT_LABEL = "deg";

const EnumDescription DIRECTION_DESCRIPTION{"Scaled Direction Description",
                                            {{0, "Positive direction"}, {1, "Negative direction"}}};


template <typename T>
std::shared_ptr<CGetCmdDataReturnType<CScaledFeedback, T>> ScaledFeedbackGetter(CScaledFeedback* owner, std::function<T(CScaledFeedback*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<CScaledFeedback, T>>(owner, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCmdDataReturnEStatus<CScaledFeedback, T>> ScaledFeedbackSetter(CScaledFeedback* owner, std::function<EStatus(CScaledFeedback*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CScaledFeedback, T>>(owner, std::move(function));
}
}  // namespace

CScaledFeedback::CScaledFeedback(std::uint16_t channel_id, const std::int64_t* position)
    : m_channel_id(channel_id), m_position(position)
{
    (void)SetLabel(DEFAULT_LABEL);
}

std::int64_t CScaledFeedback::GetScaledPosition() const
{
    return m_direction * *m_position + m_offset;
}

EStatus CScaledFeedback::SetLabel(const char* label)
{
    if (label == nullptr) {
        return CmdStatus::InvalidData;
    }
    const std::size_t length = strnlen(label, LABEL_SIZE);
    if (length >= LABEL_SIZE) {
        return CmdStatus::TooManyCharacters;
    }
    std::memcpy(m_label.data(), label, length);
    m_label[length] = '\0';
    // " [" label "]" fits: 2 + 16 + 1 characters and the zero.
    std::snprintf(m_units.data(), m_units.size(), " [%s]", m_label.data());
    return STATUS_SUCCESS;
}

void CScaledFeedback::SetPin(std::uint32_t pin)
{
    m_pin = pin;
    HoldOffsetInLimits();
}

void CScaledFeedback::SetPout(std::uint64_t pout)
{
    m_pout = pout;
    HoldOffsetInLimits();
}

// An offset taken under a finer ratio may lie past the limits of the new
// one, where its reading would leave the 64-bit range of thousandths.
void CScaledFeedback::HoldOffsetInLimits()
{
    m_offset = std::clamp(m_offset, GetOffsetMinimum(), GetOffsetMaximum());
}

std::int64_t CScaledFeedback::ToUser(std::int64_t counts) const
{
    if (m_pout == 0) {
        return counts;
    }
    return ConvertRounding::TruncToInt64(static_cast<double>(counts) * 1000.0 * m_pin / static_cast<double>(m_pout));
}

std::int64_t CScaledFeedback::ToInternal(std::int64_t user) const
{
    if (m_pin == 0) {
        return user;
    }
    const std::uint64_t divisor = std::uint64_t{m_pin} * 1000U;
    return ConvertRounding::TruncToInt64(static_cast<double>(m_pout) * static_cast<double>(user) /
                                         static_cast<double>(divisor));
}

double CScaledFeedback::GetScaleFactor() const
{
    return m_pout == 0 ? 1.0 : static_cast<double>(std::uint64_t{m_pin} * 1000U) / static_cast<double>(m_pout);
}

std::int64_t CScaledFeedback::GetOffsetMaximum() const
{
    if ((m_pout >> 32U) != 0 || static_cast<std::uint32_t>(m_pout) >= m_pin) {
        return OFFSET_LIMIT;
    }
    return OFFSET_LIMIT / m_pin * static_cast<std::int64_t>(m_pout);
}

void CScaledFeedback::RegisterCommands(CCommandList& list)
{
    const std::uint16_t n = m_channel_id;
    auto converter = std::make_shared<CConvertCommandDataReturnsValue<std::int64_t, std::int64_t>>(
        [this](std::int64_t user) { return ToInternal(user); }, [this](std::int64_t counts) { return ToUser(counts); },
        [this] { return GetScaleFactor(); });

    auto* position = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        417, "FB#.SCALED.P", n, ATT_GROUPED | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Real,
        ScaledFeedbackGetter<std::int64_t>(this, [](CScaledFeedback* s) { return s->GetScaledPosition(); }), converter);
    position->SetUnitsTextCallback([this] { return GetUnits(); });
    list.RegisterCommand(position);

    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        418, "FB#.SCALED.PIN", n, DEFAULT_PIN, ATT_GROUPED | ATT_NV, 0, FieldbusDataType::Integer, true,
        ScaledFeedbackGetter<std::uint32_t>(this, [](CScaledFeedback* s) { return s->GetPin(); }),
        ScaledFeedbackSetter<std::uint32_t>(this,
                              [](CScaledFeedback* s, std::uint32_t value) {
                                  s->SetPin(value);
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1U, 0xFFFFFFFFU)));

    list.RegisterCommand(new CReadWriteCommand<std::uint64_t>(
        419, "FB#.SCALED.POUT", n, DEFAULT_POUT, ATT_GROUPED | ATT_NV, 0, FieldbusDataType::Integer, true,
        ScaledFeedbackGetter<std::uint64_t>(this, [](CScaledFeedback* s) { return s->GetPout(); }),
        ScaledFeedbackSetter<std::uint64_t>(this,
                              [](CScaledFeedback* s, std::uint64_t value) {
                                  s->SetPout(value);
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint64_t>>(1U, DEFAULT_POUT)));

    auto* offset = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        420, "FB#.SCALED.OFFSET", n, 0, ATT_GROUPED | ATT_FLOAT, 0, FieldbusDataType::Real,
        ScaledFeedbackGetter<std::int64_t>(this, [](CScaledFeedback* s) { return s->GetOffset(); }),
        ScaledFeedbackSetter<std::int64_t>(this,
                             [](CScaledFeedback* s, std::int64_t value) {
                                 s->SetOffset(value);
                                 return STATUS_SUCCESS;
                             }),
        converter,
        std::make_shared<CCommandLimitsMinMaxCallback<CScaledFeedback, std::int64_t>>(
            this, [](CScaledFeedback* s) { return s->GetOffsetMinimum(); }, [](CScaledFeedback* s) { return s->GetOffsetMaximum(); }));
    offset->SetUnitsTextCallback([this] { return GetUnits(); });
    list.RegisterCommand(offset);

    auto* direction = new CReadWriteCommand<Direction>(
        421, "FB#.SCALED.DIR", n, POSITIVE, ATT_GROUPED | ATT_NV | ATT_ENUM, 0, FieldbusDataType::Integer, true,
        ScaledFeedbackGetter<Direction>(this, [](CScaledFeedback* s) { return s->GetDirection(); }),
        ScaledFeedbackSetter<Direction>(this,
                          [](CScaledFeedback* s, Direction value) {
                              s->SetDirection(value);
                              return STATUS_SUCCESS;
                          }),
        std::make_shared<CCommandLimitsMinMax<Direction>>(POSITIVE, NEGATIVE));
    direction->SetEnumDescriptions(&DIRECTION_DESCRIPTION);
    list.RegisterCommand(direction);

    list.RegisterCommand(new CReadWriteCommand<const char*>(
        422, "FB#.SCALED.LABEL", n, DEFAULT_LABEL, ATT_GROUPED | ATT_NV, 0, FieldbusDataType::Info, false,
        ScaledFeedbackGetter<const char*>(this, [](CScaledFeedback* s) { return s->GetLabel(); }),
        ScaledFeedbackSetter<const char*>(this, [](CScaledFeedback* s, const char* value) { return s->SetLabel(value); }),
        std::make_shared<CCommandLimitsCharData<>>(static_cast<std::uint16_t>(LABEL_SIZE - 1))));

    list.RegisterCommand(new CActionCommand(423, "FB#.SCALED.ZERO", n, ATT_GROUPED,
                                            std::make_shared<CSimpleActionCommandData<CScaledFeedback>>(this, [](CScaledFeedback* s) {
                                                s->Zero();
                                                return STATUS_SUCCESS;
                                            })));
}
