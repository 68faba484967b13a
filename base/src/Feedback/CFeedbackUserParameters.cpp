#include "Feedback/CFeedbackUserParameters.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr std::uint16_t RESOLVER_POLES_MIN = 2;
constexpr std::uint16_t RESOLVER_POLES_MAX = 510;
constexpr std::uint16_t RESOLVER_KTR_MIN = 250;
constexpr std::uint16_t RESOLVER_KTR_MAX = 50000;
constexpr std::int32_t RESOLVER_REF_PHASE_LIMIT = 180000;

// Types whose position width the user sets: BiSS-B analog, BiSS-C, SSI.
bool IsBitCountType(std::int16_t type) { return FeedbackTypeOneOf(type, {32, 34, 36, 132, 134, 136}); }

template <typename T>
void RemoveFirst(std::vector<T>& list, T value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) {
        list.erase(it);
    }
}
}  // namespace

const std::vector<std::int16_t> CFeedbackUserParameters::IdentifiableFeedbackTypes{41,  45,  46,  30,  31,  32,
                                                                                   33,  141, 130, 131, 132, 133};

CFeedbackUserParameters::CFeedbackUserParameters(const std::vector<std::int16_t>& allowed_types)
    : m_allowed_types(allowed_types)
{
    for (const std::int16_t type : m_allowed_types) {
        if (!IsModelOrIdealType(type)) {
            m_selectable_types.push_back(type);
        }
    }
    for (const std::int16_t type : IdentifiableFeedbackTypes) {
        if (std::find(m_allowed_types.begin(), m_allowed_types.end(), type) != m_allowed_types.end()) {
            m_identifiable_types.push_back(type);
        }
    }
    m_identifiable_types.push_back(FEEDBACK_NO_ENCODER);
    // Without an identifiable type there is nothing to identify automatically.
    if (m_identifiable_types.front() == FEEDBACK_NO_ENCODER) {
        RemoveFirst<std::int16_t>(m_allowed_types, FEEDBACK_AUTO_IDENTIFY);
        RemoveFirst<std::int64_t>(m_selectable_types, FEEDBACK_AUTO_IDENTIFY);
    }
}

EStatus CFeedbackUserParameters::SetFeedbackType(std::int16_t type)
{
    const bool allowed = std::find(m_allowed_types.begin(), m_allowed_types.end(), type) != m_allowed_types.end();
    if (!allowed && type != FEEDBACK_EXTERNAL) {
        return CmdStatus::InvalidData;
    }
    m_type_changed = type != m_feedback_type;
    m_feedback_type = type;
    if (m_type_changed && IsModelOrIdealType(type)) {
        m_model_selectable_types = m_selectable_types;
        m_model_selectable_types.push_back(type);
    }
    UpdateBitGuards();
    m_notifier.Notify(CHANGE_FEEDBACK_TYPE);
    return STATUS_SUCCESS;
}

std::int16_t CFeedbackUserParameters::GetDefaultFeedbackType(std::uint16_t channel_id)
{
    return channel_id == 1 || channel_id == 2 ? FEEDBACK_AUTO_IDENTIFY : FEEDBACK_NO_ENCODER;
}

const std::int64_t* CFeedbackUserParameters::GetSelectableTypes(std::uint16_t& count) const
{
    const std::vector<std::int64_t>& list =
        IsModelOrIdealType(m_feedback_type) ? m_model_selectable_types : m_selectable_types;
    count = static_cast<std::uint16_t>(list.size());
    return list.data();
}

void CFeedbackUserParameters::UpdateBitGuards()
{
    const bool guarded = IsBitCountType(m_feedback_type) && m_mech_type == ROTARY;
    m_singleturn_bits_guarded = guarded;
    m_multiturn_bits_guarded = guarded;
}

void CFeedbackUserParameters::SetBitGuards(bool singleturn_guarded, bool multiturn_guarded)
{
    m_singleturn_bits_guarded = singleturn_guarded;
    m_multiturn_bits_guarded = multiturn_guarded;
}

EStatus CFeedbackUserParameters::SetSingleturnBits(std::uint8_t bits)
{
    if (m_singleturn_bits_guarded && UsedByEnabledAxis()) {
        return CmdStatus::AxisEnabled;
    }
    m_singleturn_bits = bits;
    m_notifier.Notify(CHANGE_SINGLETURN_BITS);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetMultiturnBits(std::uint8_t bits)
{
    if (m_multiturn_bits_guarded && UsedByEnabledAxis()) {
        return CmdStatus::AxisEnabled;
    }
    m_multiturn_bits = bits;
    m_notifier.Notify(CHANGE_MULTITURN_BITS);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetResolverPoles(std::uint16_t poles)
{
    if (UsedByEnabledAxis()) {
        return CmdStatus::AxisEnabled;
    }
    if (poles < RESOLVER_POLES_MIN) {
        return CmdStatus::BelowMinimum;
    }
    if (poles > RESOLVER_POLES_MAX) {
        return CmdStatus::AboveMaximum;
    }
    if ((poles & 1U) != 0) {
        return CmdStatus::NotEven;
    }
    m_resolver_poles = poles;
    m_notifier.Notify(CHANGE_RESOLVER_POLES);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetEncoderLines(std::uint32_t lines)
{
    if (UsedByEnabledAxis()) {
        return CmdStatus::AxisEnabled;
    }
    m_encoder_lines = lines;
    m_notifier.Notify(CHANGE_ENCODER_LINES);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetStoreMultiturnBits(std::uint8_t bits)
{
    if (UsedByEnabledAxis()) {
        return CmdStatus::AxisEnabled;
    }
    m_store_multiturn_bits = bits;
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetResolverKtr(std::uint16_t ktr)
{
    if (ktr > RESOLVER_KTR_MAX) {
        return CmdStatus::AboveMaximum;
    }
    if (ktr < RESOLVER_KTR_MIN) {
        return CmdStatus::BelowMinimum;
    }
    m_resolver_ktr = ktr;
    m_notifier.Notify(CHANGE_RESOLVER_KTR);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetResolverRefPhase(std::int32_t phase)
{
    if (phase > RESOLVER_REF_PHASE_LIMIT) {
        return CmdStatus::AboveMaximum;
    }
    if (phase < -RESOLVER_REF_PHASE_LIMIT) {
        return CmdStatus::BelowMinimum;
    }
    m_resolver_ref_phase = phase;
    m_notifier.Notify(CHANGE_RESOLVER_REF_PHASE);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetSsiType(SsiType type)
{
    m_ssi_type = type;
    m_notifier.Notify(CHANGE_SSI_TYPE);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetBits(std::uint16_t bits)
{
    m_bits = bits;
    m_notifier.Notify(CHANGE_BITS);
    return STATUS_SUCCESS;
}

EStatus CFeedbackUserParameters::SetMechType(MechType type)
{
    m_mech_type = type;
    UpdateBitGuards();
    m_notifier.Notify(CHANGE_MECH_TYPE);
    return STATUS_SUCCESS;
}

void CFeedbackUserParameters::SetLinePitch(std::uint32_t pitch)
{
    m_line_pitch = pitch;
    m_notifier.Notify(CHANGE_LINE_PITCH);
}

void CFeedbackUserParameters::SetMotorPitch(std::uint32_t pitch)
{
    m_motor_pitch = pitch;
    m_notifier.Notify(CHANGE_MOTOR_PITCH);
}

void CFeedbackUserParameters::SetMotorPoles(std::uint16_t poles)
{
    m_motor_poles = poles;
    m_notifier.Notify(CHANGE_MOTOR_POLES);
}

EStatus CFeedbackUserParameters::SetInitSigned(bool on)
{
    m_init_signed = on;
    return STATUS_SUCCESS;
}

bool CFeedbackUserParameters::IsLinePitchInUse() const
{
    return m_mech_type == LINEAR &&
           FeedbackTypeOneOf(m_feedback_type, {10, 11, 20, 21, 32, 34, 36, 110, 111, 120, 121, 132, 134, 136});
}

bool CFeedbackUserParameters::IsBitsInUse() const
{
    return m_mech_type == LINEAR && IsBitCountType(m_feedback_type);
}
