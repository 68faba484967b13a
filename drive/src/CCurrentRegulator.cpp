#include "CCurrentRegulator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "AssertException.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CCommandState.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSystemInfo.h"
#include "IPositionFeedback.h"
#include "CCurrentFeedback.h"
#include "CFieldWeakening.h"
#include "CFpgaCurrentLoop.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CMotorPhaseLoss.h"
#include "CPwmFrequencyControl.h"
#include "CConvertCommandData.h"
#include "CReadOnlyArrayScaledCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSensorlessObserver.h"
#include "CSetCommandData.h"

namespace
{

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Store;
using R = CCurrentRegulator;

constexpr const char* SOURCE_PATH = "drive/src/CCurrentRegulator";
constexpr const char* CURRENT_REGULATOR_DEBUG_CLASS = "CCurrentRegulator";
constexpr const char* UNITS_KHZ = " [kHz]";
// The further attribute bit of the feed-forward keyword (high word 0x1).
constexpr std::uint32_t HIGH_FEEDFORWARD = 0x1;
constexpr std::uint32_t HIGH_SUPERUSER = static_cast<std::uint32_t>(ATT_SUPERUSER >> 32);

// PWM periods count 20 ns ticks of the 50 MHz clock; the loop ignores the
// low six bits.
constexpr std::uint32_t PWM_PERIOD_MASK = ~std::uint32_t{63};
constexpr std::uint32_t PWM_FREQUENCY_MINIMUM = 764;
constexpr std::uint32_t PWM_FREQUENCY_MAXIMUM = 200000;
constexpr std::uint32_t PWM_FREQUENCY_DEFAULT = 8000;
constexpr std::int32_t VOLTAGE_BANDWIDTH_MAXIMUM = 62167;
constexpr std::uint32_t VOLTAGE_GAIN_MAXIMUM = 32767;

constexpr double CURRENT_REGULATOR_FULL_SCALE_COUNTS = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
constexpr std::uint32_t FULL_SCALE_LIMIT = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
// 1.2 in 16.16 fixed point (78643 / 65536).
constexpr std::int32_t OVERCURRENT_FACTOR = 78643;
const EnumDescription COMMAND_MODE_DESCRIPTION{"Current Command Mode Description", {{0, "DQ Mode"}, {1, "UVW Mode"}}};
constexpr std::uint16_t GAIN_TABLE_UNITY = 255;
// Register gain = gain in mV/A x IPeak / scale code / this constant.
constexpr double GAIN_REGISTER_FACTOR = 1473156.4587217127;
constexpr std::uint32_t CURRENT_REGULATOR_BANDWIDTH_MAXIMUM = 5000;

std::uint16_t PeriodOfFrequency(std::uint32_t hz)
{
    return hz == 0 ? 0 : static_cast<std::uint16_t>(CFpgaCurrentLoop::PWM_CLOCK_HZ / hz);
}
} // namespace

CCurrentRegulator::CCurrentRegulator(CHwInterface& hw, std::uint16_t axis_id, CCommandState& command_state)
    : m_axis_id(axis_id), m_hw(hw), m_command_state(command_state), m_foldback(axis_id, hw.GetDataStorage()),
      m_commutation(hw, axis_id)
{
    VRX_ASSERT_AT(axis_id == 1 || axis_id == 2, SOURCE_PATH, 81);
    m_commutation.AddPowerStage(axis_id);
    // Axis 1 runs on power stage 1, axis 2 on power stage 2.
    m_first_loop = &hw.GetCurrentLoop(static_cast<std::uint16_t>(axis_id - 1));
    // Axis 1 on two paralleled stages: the second one's loop, commutation
    // and current feedback belong to this axis too.
    if (axis_id == 1 && hw.HasSecondCurrentFeedbackStage()) {
        m_second_loop = &hw.GetCurrentLoop(1);
        m_commutation.AddPowerStage(2);
        m_current_feedback = std::make_unique<CCurrentFeedback>(axis_id, m_first_loop, m_second_loop);
    } else {
        m_current_feedback = std::make_unique<CCurrentFeedback>(axis_id, m_first_loop);
    }
    m_field_weakening = std::make_unique<CFieldWeakening>(axis_id, &hw, m_first_loop);
    m_sensorless_observer = std::make_unique<CSensorlessObserver>(axis_id, *m_first_loop);
    m_current_loop_state = std::make_shared<CurrentLoopState>();
    m_current_loop_state->loop = m_first_loop;
    m_pwm_frequency_control = std::make_unique<CPwmFrequencyControl>(axis_id);
    m_motor_phase_loss = std::make_unique<CMotorPhaseLoss>(axis_id);
    // The table holds 255 (factor 1) in every entry until MOTOR.LISAT is applied.
    ResetCommandBlock();
    m_kp_lookup.fill(GAIN_TABLE_UNITY);
    RegisterDebugVariables();
}

void CCurrentRegulator::ClearLatchedFaultState()
{
    m_fault_state &= ~LATCHED_FAULT_STATE;
    for (CFpgaCurrentLoop* loop : {m_first_loop, m_second_loop}) {
        if (loop != nullptr) {
            loop->ClearFaultRegisters();
        }
    }
}

void CCurrentRegulator::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_axis_id);
    using D = CDebugVariable;
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_current_id_cmd_val", &m_s16_current_id_cmd_val);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_current_iq_cmd_val", &m_s16_current_iq_cmd_val);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_pos_iq_lim_eff", &m_s16_pos_iq_lim_eff);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_neg_iq_lim_eff", &m_s16_neg_iq_lim_eff);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_copy_of_max_pos_id_current", &m_s16_copy_of_max_pos_id_current);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_copy_of_max_neg_id_current", &m_s16_copy_of_max_neg_id_current);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_freq_command_vf", &m_freq_command_vf);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_s16_iq_vector_limit", &m_s16_iq_vector_limit);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_DrvDir", &m_DrvDir, D::TYPE_U8);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "m_motor_peak_current", &m_peak_current, D::TYPE_U32);
    CCurrentFeedback::SStage& first = m_current_feedback->GetStage(0);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "iu_offset", &first.offset_u);
    D::RegisterIndexed(CURRENT_REGULATOR_DEBUG_CLASS, n, "iv_offset", &first.offset_v);
}

CCurrentRegulator::~CCurrentRegulator() = default;

void CCurrentRegulator::AttachMotorParameters(CMotorParameters* parameters)
{
    m_motor_parameters = parameters;
    m_field_weakening->AttachMotorParameters(parameters);
    m_motor_phase_loss->AttachMotorParameters(parameters);
    m_commutation.AttachMotorParameters(parameters);
    m_sensorless_observer->AttachMotorParameters(parameters);
}

bool CCurrentRegulator::IsUvwCommandActive() const
{
    return m_command_state.GetOpMode() == CCommandState::Torque && m_command_mode == 1;
}

namespace
{
std::int32_t RoundAway(float value)
{
    return static_cast<std::int32_t>(std::round(value));
}
} // namespace

std::int32_t CCurrentRegulator::GetPhaseUCommand() const
{
    return RoundAway(std::sqrt(2.0f) * static_cast<float>(m_q_command));
}

std::int32_t CCurrentRegulator::GetPhaseVCommand() const
{
    const auto b = static_cast<float>(m_DrvDir * m_d_current_command);
    return RoundAway(-std::sqrt(0.5f) * static_cast<float>(m_q_command) + std::sqrt(1.5f) * b);
}

std::int32_t CCurrentRegulator::GetPhaseWCommand() const
{
    const auto b = static_cast<float>(m_DrvDir * m_d_current_command);
    return RoundAway(-std::sqrt(0.5f) * static_cast<float>(m_q_command) - std::sqrt(1.5f) * b);
}

bool CCurrentRegulator::IsFirmwareCommutationRequired() const
{
    return IsUvwCommandActive() || m_commutation_block != 0 || m_sensorless_observer->IsActive() ||
           (m_motor_parameters != nullptr &&
            m_motor_parameters->GetMotorType() == CMotorParameters::MOTOR_TYPE_INDUCTION_OPEN_LOOP) ||
           (m_current_loop_feedback != nullptr && m_current_loop_feedback->IsModelFeedback());
}

void CCurrentRegulator::ApplyCommutation()
{
    m_commutation.ApplyToFpga(IsFirmwareCommutationRequired());
}

void CCurrentRegulator::SelectCommutationEntry(std::uint32_t index)
{
    m_commutation.SelectFeedback(index, IsFirmwareCommutationRequired());
}

EStatus CCurrentRegulator::SetCommandMode(std::uint8_t mode)
{
    if (m_current_loop_state->enabled.load()) {
        return CmdStatus::AxisEnabled;
    }
    ChangeCommandMode(mode);
    return STATUS_SUCCESS;
}

void CCurrentRegulator::ChangeCommandMode(std::uint8_t mode)
{
    if (mode != m_command_mode) {
        m_command_mode = mode;
        ApplyCommutation();
    }
}

bool CCurrentRegulator::IsSensorlessObserverActive() const
{
    return m_sensorless_observer->IsActive();
}

std::uint16_t CCurrentRegulator::GetSensorlessAngle() const
{
    return m_sensorless_observer->GetAngleWithPhaseLead();
}

void CCurrentRegulator::SetSensorless(bool on)
{
    m_sensorless_observer->SetActive(on);
}

void CCurrentRegulator::SetPeakCurrent(std::int32_t counts)
{
    m_peak_current = counts;
    CMotorFoldback& motor = m_foldback.GetMotorFoldback();
    motor.SetPeakCurrent(counts);
    motor.Recalculate();
    m_foldback.ApplyPeakCurrent(counts);
    UpdateDriveCurrentLimit(m_drive_peak_counts);
    // The effective limits follow the drive-limited peak; the stored ones stay.
    m_pos_limit_eff = static_cast<std::int16_t>(std::min<std::int32_t>(static_cast<std::int16_t>(m_stored_pos_limit),
                                                                        m_drive_limited_peak));
    m_pos_q_limit = m_pos_limit_eff;
    m_neg_limit_eff = static_cast<std::int16_t>(std::max<std::int32_t>(m_stored_neg_limit, -m_drive_limited_peak));
    m_neg_q_limit = m_neg_limit_eff;
    UpdateOvercurrentLevel();
    const auto peak = static_cast<std::uint32_t>(counts);
    m_s16_copy_of_max_pos_id_current = ScaledDLimit(
        std::min<std::int64_t>(std::min<std::int64_t>(m_stored_pos_d_limit, FULL_SCALE_LIMIT), peak));
    m_s16_copy_of_max_neg_id_current = ScaledDLimit(std::max<std::int64_t>(
        std::max<std::int64_t>(m_stored_neg_d_limit, -std::int64_t{FULL_SCALE_LIMIT}), -static_cast<std::int64_t>(peak)));
    m_boost_active = 0;
}

std::uint32_t CCurrentRegulator::GetIPeakPercent() const
{
    const auto* record =
        m_hw.GetSystemInfo().GetPowerUpdateableParams().CurrentLoops().FindRecord(CId(m_first_loop->GetId()));
    return record != nullptr ? record->IPeakPercent : 100U;
}

void CCurrentRegulator::UpdateDriveCurrentLimit(std::int32_t drive_peak_counts)
{
    m_drive_peak_counts = drive_peak_counts;
    const auto table_limit = static_cast<std::int32_t>(GetIPeakPercent() * FULL_SCALE_LIMIT / 100U);
    m_drive_limited_peak = static_cast<std::int16_t>(std::min(m_peak_current, table_limit));
}

void CCurrentRegulator::UpdateOvercurrentLevel()
{
    const std::int32_t smaller = m_pos_limit_eff <= -m_neg_limit_eff ? m_pos_limit_eff : -m_neg_limit_eff;
    m_overcurrent_level = smaller * OVERCURRENT_FACTOR;
}

std::int16_t CCurrentRegulator::ScaledDLimit(std::int64_t limited) const
{
    return static_cast<std::int16_t>(std::trunc(static_cast<double>(limited) * m_d_limit_factor));
}

void CCurrentRegulator::ApplyPositiveCurrentLimit(std::uint32_t counts)
{
    m_stored_pos_limit = static_cast<std::int32_t>(counts);
    m_pos_limit_eff = static_cast<std::int16_t>(std::min<std::int64_t>(counts, m_drive_limited_peak));
    m_pos_q_limit = m_pos_limit_eff;
    UpdateOvercurrentLevel();
}

void CCurrentRegulator::ApplyNegativeCurrentLimit(std::int32_t counts)
{
    m_stored_neg_limit = counts;
    m_neg_limit_eff = static_cast<std::int16_t>(std::max<std::int32_t>(counts, -m_drive_limited_peak));
    m_neg_q_limit = m_neg_limit_eff;
    UpdateOvercurrentLevel();
}

EStatus CCurrentRegulator::SetPositiveCurrentLimit(std::int16_t counts)
{
    const auto limit = static_cast<std::int32_t>((GetIPeakPercent() * FULL_SCALE_LIMIT + 50U) / 100U);
    if (counts > limit) {
        return CmdStatus::AboveMaximum;
    }
    if (counts < 0) {
        return CmdStatus::BelowMinimum;
    }
    ApplyPositiveCurrentLimit(static_cast<std::uint32_t>(counts));
    return STATUS_SUCCESS;
}

EStatus CCurrentRegulator::SetNegativeCurrentLimit(std::int16_t counts)
{
    const auto limit = static_cast<std::int32_t>((GetIPeakPercent() * FULL_SCALE_LIMIT + 50U) / 100U);
    if (counts < -limit) {
        return CmdStatus::BelowMinimum;
    }
    if (counts > 0) {
        return CmdStatus::AboveMaximum;
    }
    ApplyNegativeCurrentLimit(counts);
    return STATUS_SUCCESS;
}

void CCurrentRegulator::SetPositiveDCurrentLimit(std::int32_t counts)
{
    m_stored_pos_d_limit = counts;
    const std::int64_t limited =
        std::min<std::int64_t>(std::min<std::int64_t>(counts, FULL_SCALE_LIMIT), static_cast<std::uint32_t>(m_peak_current));
    m_s16_copy_of_max_pos_id_current = ScaledDLimit(limited);
}

void CCurrentRegulator::SetNegativeDCurrentLimit(std::int32_t counts)
{
    m_stored_neg_d_limit = counts;
    const std::int64_t limited = std::max<std::int64_t>(std::max<std::int64_t>(counts, -std::int64_t{FULL_SCALE_LIMIT}),
                                                        -static_cast<std::int64_t>(static_cast<std::uint32_t>(m_peak_current)));
    m_s16_copy_of_max_neg_id_current = ScaledDLimit(limited);
}

void CCurrentRegulator::SetFieldbusCurrentLimit(std::uint32_t counts)
{
    const std::uint32_t limited = std::min<std::uint32_t>(counts, FULL_SCALE_LIMIT);
    ApplyPositiveCurrentLimit(limited);
    ApplyNegativeCurrentLimit(-static_cast<std::int32_t>(limited));
}

std::int32_t CCurrentRegulator::GetFieldbusCurrentLimit() const
{
    return std::min<std::int32_t>(std::abs(static_cast<std::int32_t>(m_neg_limit_eff)), m_pos_limit_eff);
}

void CCurrentRegulator::SetFieldbusCurrentLimitPermille(std::uint16_t permille)
{
    // Rounded to nearest; a shift of 0 has no half to add.
    if (m_permille_shift > 62) {
        SetFieldbusCurrentLimit(0);  // every per-mille value is below one count
        return;
    }
    const std::int64_t half = m_permille_shift == 0 ? 0 : std::int64_t{1} << (m_permille_shift - 1);
    const std::int64_t counts = (std::int64_t{permille} * m_permille_mantissa + half) >> m_permille_shift;
    SetFieldbusCurrentLimit(static_cast<std::uint32_t>(std::max<std::int64_t>(counts, 0)));
}

void CCurrentRegulator::ResetCommandBlock()
{
    const auto full = static_cast<std::int32_t>(FULL_SCALE_LIMIT);
    m_peak_current = full;
    m_q_feedback = 0;
    m_d_feedback = 0;
    m_phase_u_feedback = 0;
    m_phase_v_feedback = 0;
    m_second_stage_feedback = {};
    m_s16_current_iq_cmd_val = 0;
    m_s16_current_id_cmd_val = 0;
    m_freq_command_vf = 0;
    m_s16_pos_iq_lim_eff = full;
    m_s16_neg_iq_lim_eff = -full;
    m_pos_q_limit = static_cast<std::int16_t>(full);
    m_neg_q_limit = static_cast<std::int16_t>(-full);
    m_s16_copy_of_max_pos_id_current = ScaledDLimit(full);
    m_s16_copy_of_max_neg_id_current = ScaledDLimit(-full);
    m_pos_limit_eff = static_cast<std::int16_t>(full);
    m_neg_limit_eff = static_cast<std::int16_t>(-full);
    m_permille_mantissa = 0;
    m_permille_shift = 0;
    m_drive_limited_peak = static_cast<std::int16_t>(full);
    m_overcurrent_level = full * OVERCURRENT_FACTOR;
    m_saturation = 0.0;
    m_DrvDir = 1;
}

void CCurrentRegulator::SetActiveContinuousCurrent(std::int32_t counts)
{
    ApplyContinuousCurrent(counts);
    m_boost_active = 0;
}

void CCurrentRegulator::ApplyContinuousCurrent(std::int32_t counts)
{
    m_continuous_limit = counts;
    m_continuous_changed = 0;
    CMotorFoldback& motor = m_foldback.GetMotorFoldback();
    motor.SetContinuousCurrent(counts);
    motor.Recalculate();
}

void CCurrentRegulator::UpdateTemperatureBoost(std::uint32_t reading_ohms, std::uint8_t boost_percent,
                                               std::uint32_t threshold_ohms, bool operational)
{
    if (boost_percent == 0 || !operational) {
        return;
    }
    // The threshold keyword's minimum keeps the cool limit above 0.
    const std::uint32_t cool = threshold_ohms >= 20 ? threshold_ohms - 20 : 0;
    if (m_boost_active == 0 && reading_ohms <= cool) {
        m_saved_continuous_limit = m_continuous_limit;
        const std::int32_t c = m_continuous_limit;
        const auto raised = static_cast<std::int16_t>(c + c * boost_percent / 100);
        ApplyContinuousCurrent(std::min<std::int32_t>(raised, m_peak_current));
        m_boost_active = 1;
    } else if (m_boost_active != 0 && reading_ohms > threshold_ohms) {
        ApplyContinuousCurrent(m_saved_continuous_limit);
        m_boost_active = 0;
    }
}

void CCurrentRegulator::OnMotorParametersChanged(std::uint32_t low, std::uint32_t high)
{
    if (m_motor_parameters == nullptr) {
        return;
    }
    const CMotorParameters& motor = *m_motor_parameters;
    const auto has = [low](int bit) { return (low & (std::uint32_t{1} << bit)) != 0; };
    const std::uint32_t pole_pairs = motor.GetPoles() / 2U;

    if (has(CMotorParameters::BIT_IDMAX)) {
        const double scale = m_hw.GetCurrentScale(m_axis_id);
        m_field_weakening->SetMotorIdLimits(
            static_cast<float>(scale / CURRENT_REGULATOR_FULL_SCALE_COUNTS * static_cast<double>(motor.GetIdMax())));
    }
    if (has(CMotorParameters::BIT_POLES) || has(CMotorParameters::BIT_KE) || has(CMotorParameters::BIT_LDLL)) {
        if (pole_pairs == 0) {
            m_field_weakening->SetFeatureEnable(false);
        } else {
            const auto k = static_cast<float>(static_cast<double>(motor.GetKe()) / 1000.0);
            const double lambda = std::sqrt(2.0 / 3.0) * (static_cast<double>(k) / 1000.0) * 0.5 / std::numbers::pi *
                                  60.0 / static_cast<double>(pole_pairs);
            const auto ld = static_cast<float>(static_cast<double>(motor.GetLdll()) / 1000.0 * 0.5 / 1000.0);
            m_field_weakening->SetMotorModel(static_cast<float>(lambda), ld);
            m_field_weakening->Recalculate();
        }
    }
    if (has(CMotorParameters::BIT_FIELDWEAKENING)) {
        m_field_weakening->SetFeatureEnable(static_cast<int>(motor.GetFieldWeakening()) == 1);
    }
    if (has(CMotorParameters::BIT_VMAX) || has(CMotorParameters::BIT_POLES)) {
        const double by_poles = pole_pairs == 0 ? std::numeric_limits<double>::infinity()
                                                : 72000.0 / static_cast<double>(pole_pairs);
        const double limit = std::min(by_poles, 2.0 * static_cast<double>(motor.GetVMax())) * 1000.0;
        if (has(CMotorParameters::BIT_POLES)) {
            std::int32_t speed_scale = 0;
            if (pole_pairs != 0) {
                const std::uint64_t quotient = std::uint64_t{35940000} / pole_pairs;
                const auto single = static_cast<float>(static_cast<double>(quotient) * 4.473924266666667);
                speed_scale = static_cast<std::int32_t>(std::round(single));
            }
            m_sensorless_observer->SetSpeedScale(speed_scale);
        }
        // The observer's upper bandwidth bound (at most 1200 Hz electrical);
        // its bandwidths and gains follow.
        m_sensorless_observer->SetBandwidthBounds(0, static_cast<std::int32_t>(std::trunc(limit)));
    }
    m_sensorless_observer->OnMotorParametersChanged(low, high);
}

std::uint16_t CCurrentRegulator::RegisterGain(std::uint32_t ipeak, std::uint64_t gain, std::uint32_t scale_code)
{
    if (scale_code == 0) {
        return 0;
    }
    const double scaled = static_cast<double>(ipeak) * static_cast<double>(gain) * 256.0 /
                          (static_cast<double>(scale_code) * 256.0) / GAIN_REGISTER_FACTOR;
    // The register holds the low 16 bits.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(std::trunc(scaled + 0.5)));
}

void CCurrentRegulator::WriteCurrentLoopGains()
{
    const std::uint64_t lq = m_motor_parameters != nullptr ? m_motor_parameters->GetLqll() : 0;
    const std::uint64_t ld = m_motor_parameters != nullptr ? m_motor_parameters->GetLdll() : 0;
    const auto gain_of = [this](std::uint64_t inductance) {
        const std::uint64_t product = inductance * m_bandwidth;
        return static_cast<std::uint64_t>(std::trunc(static_cast<double>(product) * 2.0 * std::numbers::pi / 1000.0));
    };
    const std::uint32_t ipeak = m_first_loop->GetStageIPeak();
    const std::uint32_t scale_code = m_first_loop->GetGainScaleCode();
    const std::uint16_t q = RegisterGain(ipeak, gain_of(lq), scale_code);
    const std::uint16_t d = RegisterGain(ipeak, gain_of(ld), scale_code);
    const auto signed_q = static_cast<std::int16_t>(q);
    const std::uint16_t reciprocal =
        signed_q == 0 ? 0x8000 : static_cast<std::uint16_t>(static_cast<std::int32_t>(-32768) / signed_q);
    m_first_loop->WriteGains(q, reciprocal, d);
}

void CCurrentRegulator::WriteKpLookupTable()
{
    if (m_hw.GetGainTableWriteFlag() == 0 || m_motor_parameters == nullptr) {
        return;
    }
    const std::uint64_t b = m_motor_parameters->GetLisat();
    for (std::uint32_t i = 0; i < m_kp_lookup.size(); ++i) {
        const std::uint64_t c = b + (std::uint64_t{i} * 32767U) / 255U;
        if (c == 0) {
            continue;  // LISAT 0 leaves the first entry as it is instead of 0/0
        }
        const std::uint64_t c2 = c * c;
        const auto entry = static_cast<std::uint16_t>((255U * b * b + c2 / 2U) / c2);
        m_kp_lookup[i] = entry;
        m_first_loop->WriteGainTableEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(entry));
    }
}

std::int32_t CCurrentRegulator::GetCurrentFeedbackValue() const
{
    if ((m_hw.m_drive_option_word & 0x3U) != 0) {
        // The command in feedback counts (16931 / 12924 = 1.31004...).
        constexpr auto command_per_feedback_count =
            static_cast<float>(CURRENT_REGULATOR_FULL_SCALE_COUNTS / CHwInterface::CURRENT_FEEDBACK_FULL_SCALE);
        return static_cast<std::int32_t>(static_cast<float>(m_DrvDir * m_s16_current_iq_cmd_val) /
                                         command_per_feedback_count);
    }
    return m_DrvDir * m_q_feedback;
}

std::uint32_t CCurrentRegulator::GetKp()
{
    return static_cast<std::uint32_t>(m_first_loop->ReadScaledRegister());
}

std::uint32_t CCurrentRegulator::GetKpDRatio()
{
    const auto q = static_cast<std::uint64_t>(static_cast<std::uint32_t>(m_first_loop->ReadScaledRegister()));
    const auto d = static_cast<std::uint64_t>(static_cast<std::uint32_t>(m_first_loop->ReadScaledDRegister()));
    if (q == 0) {
        return 1000;
    }
    return static_cast<std::uint32_t>((d * 1000U + q / 2U) / q);
}

void CCurrentRegulator::SetBandwidth(std::uint32_t hz)
{
    m_bandwidth = hz;
    WriteCurrentLoopGains();
}

std::uint32_t CCurrentRegulator::PeriodToFrequency(std::uint32_t period)
{
    const std::uint32_t masked = period & PWM_PERIOD_MASK;
    return masked == 0 ? 0 : CFpgaCurrentLoop::PWM_CLOCK_HZ / masked;
}

std::uint32_t CCurrentRegulator::GetPwmFrequency() const
{
    std::uint32_t period = m_first_loop->GetPwmPeriod();
    if ((m_first_loop->GetCachedControlWord() & CFpgaCurrentLoop::CONTROL_DOUBLE_PERIOD) != 0) {
        period *= 2;
    }
    return PeriodToFrequency(period);
}

void CCurrentRegulator::RegisterCommands(CCommandList& list, CUnits& /*units*/)
{
    m_current_feedback->RegisterCommands(list);
    m_foldback.RegisterCommands(list);
    m_pwm_frequency_control->RegisterCommands(list);
    m_field_weakening->RegisterCommands(list);
    m_sensorless_observer->RegisterCommands(list);
    RegisterLoopCommands(list);
}

void CCurrentRegulator::RegisterLimitCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    const auto current = CConvert::GetCurrentConverter(CId(n));
    if (current == nullptr) {
        return;  // no current conversion set up for this axis
    }
    const auto full = static_cast<std::int32_t>(FULL_SCALE_LIMIT);
    struct Entry
    {
        std::uint16_t id;
        const char* name;
        std::uint64_t flags;
        std::uint32_t flags_high;
        std::int32_t minimum, maximum, default_value;
        std::int32_t (*get)(R*);
        void (*set)(R*, std::int32_t);
    };
    const Entry entries[] = {
        {100, "AXIS#.IL.LIMITP", ATT_NV | ATT_FLOAT, 0, 0, full, full, [](R* r) { return r->m_stored_pos_limit; },
         [](R* r, std::int32_t v) { r->ApplyPositiveCurrentLimit(static_cast<std::uint32_t>(v)); }},
        {101, "AXIS#.IL.LIMITN", ATT_NV | ATT_FLOAT, 0, -full, 0, -full, [](R* r) { return r->m_stored_neg_limit; },
         [](R* r, std::int32_t v) { r->ApplyNegativeCurrentLimit(v); }},
        {105, "AXIS#.IL.DLIMITP", ATT_FLOAT, ATT_HIGH_MAINTAINER, 0, full, full,
         [](R* r) { return r->m_stored_pos_d_limit; }, [](R* r, std::int32_t v) { r->SetPositiveDCurrentLimit(v); }},
        {106, "AXIS#.IL.DLIMITN", ATT_FLOAT, ATT_HIGH_MAINTAINER, -full, 0, -full,
         [](R* r) { return r->m_stored_neg_d_limit; }, [](R* r, std::int32_t v) { r->SetNegativeDCurrentLimit(v); }},
        {103, "AXIS#.FBUS.IL.LIMIT", ATT_FLOAT, 0, 0, full, 0, [](R* r) { return r->GetFieldbusCurrentLimit(); },
         [](R* r, std::int32_t v) { r->SetFieldbusCurrentLimit(static_cast<std::uint32_t>(v)); }},
    };
    for (const Entry& entry : entries) {
        auto* command = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            entry.id, entry.name, n, entry.default_value, entry.flags, entry.flags_high, FieldbusDataType::Real,
            Getter<std::int32_t>(this, entry.get), Store<std::int32_t>(this, entry.set), current,
            Limits<std::int32_t>(entry.minimum, entry.maximum));
        command->SetUnits(" [Arms]");
        list.RegisterCommand(command);
    }
}

void CCurrentRegulator::RegisterLoopCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;

    auto* command_mode = new CReadWriteCommand<std::uint8_t>(
        86, "AXIS#.IL.CMDMODE", n, 0, ATT_ENUM, 0, FieldbusDataType::Integer, true,
        Getter<std::uint8_t>(this, [](R* r) { return r->m_command_mode; }),
        std::make_shared<CSetCmdDataReturnEStatus<R, std::uint8_t>>(
            this, [](R* r, std::uint8_t mode) { return r->SetCommandMode(mode); }),
        Limits<std::uint8_t>(0, 1));
    command_mode->SetEnumDescriptions(&COMMAND_MODE_DESCRIPTION);
    command_mode->SetInUseCallback([this] { return m_command_state.GetOpMode() == CCommandState::Torque; });
    list.RegisterCommand(command_mode);

    auto* pwm = new CReadOnlyCommand<std::uint32_t>(123, "AXIS#.IL.PWMFREQ", n, 0, ATT_RECORDABLE | ATT_FLOAT, 0,
                                                    FieldbusDataType::Real,
                                                    Getter<std::uint32_t>(this, [](R* r) { return r->GetPwmFrequency(); }));
    pwm->SetUnits(UNITS_KHZ);
    list.RegisterCommand(pwm);

    for (const bool high : {true, false}) {
        auto* command = new CReadWriteCommand<std::uint32_t>(
            high ? 125 : 124, high ? "AXIS#.IL.PWMFREQHIGH" : "AXIS#.IL.PWMFREQNOMINAL", n, PWM_FREQUENCY_DEFAULT,
            ATT_FLOAT, ATT_HIGH_MAINTAINER, FieldbusDataType::Real, true,
            high ? Getter<std::uint32_t>(this,
                                         [](R* r) { return PeriodToFrequency(r->m_first_loop->GetHighFrequencyPeriod()); })
                 : Getter<std::uint32_t>(
                       this, [](R* r) { return PeriodToFrequency(r->m_first_loop->GetNominalFrequencyPeriod()); }),
            high ? Store<std::uint32_t>(
                       this, [](R* r, std::uint32_t hz) { r->m_first_loop->SetHighFrequencyPeriod(PeriodOfFrequency(hz)); })
                 : Store<std::uint32_t>(
                       this,
                       [](R* r, std::uint32_t hz) { r->m_first_loop->SetNominalFrequencyPeriod(PeriodOfFrequency(hz)); }),
            Limits<std::uint32_t>(PWM_FREQUENCY_MINIMUM, PWM_FREQUENCY_MAXIMUM));
        command->SetUnits(UNITS_KHZ);
        list.RegisterCommand(command);
    }

    list.RegisterCommand(new CReadWriteCommand<bool>(
        83, "AXIS#.IL.VOLTEN", n, false, 0, HIGH_SUPERUSER, FieldbusDataType::Integer, true,
        Getter<bool>(this, [](R* r) { return r->m_first_loop->GetVoltageMode(); }),
        Store<bool>(this, [](R* r, bool on) { r->m_first_loop->SetVoltageMode(on); }), Limits<bool>(false, true)));
    auto* voltage_bandwidth = new CReadWriteCommand<std::int32_t>(
        84, "AXIS#.IL.VOLTBW", n, 0, ATT_FLOAT, HIGH_SUPERUSER, FieldbusDataType::Real, true,
        Getter<std::int32_t>(this, [](R* r) { return static_cast<std::int32_t>(r->m_first_loop->GetVoltageBandwidth()); }),
        Store<std::int32_t>(this,
                            [](R* r, std::int32_t hz) {
                                r->m_first_loop->SetVoltageBandwidth(static_cast<std::uint16_t>(hz));
                            }),
        Limits<std::int32_t>(0, VOLTAGE_BANDWIDTH_MAXIMUM));
    voltage_bandwidth->SetUnits(UNITS_KHZ);
    list.RegisterCommand(voltage_bandwidth);
    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        85, "AXIS#.IL.VOLTGAIN", n, 0, 0, HIGH_SUPERUSER, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this, [](R* r) { return static_cast<std::uint32_t>(r->m_first_loop->GetVoltageGain()); }),
        Store<std::uint32_t>(this,
                             [](R* r, std::uint32_t gain) {
                                 r->m_first_loop->SetVoltageGain(static_cast<std::uint16_t>(gain));
                             }),
        Limits<std::uint32_t>(0, VOLTAGE_GAIN_MAXIMUM)));

    auto* kp = new CReadOnlyCommand<std::uint32_t>(118, "AXIS#.IL.KP", n, 0, ATT_FLOAT, 0, FieldbusDataType::Real,
                                                   Getter<std::uint32_t>(this, [](R* r) { return r->GetKp(); }));
    kp->SetUnits(" [V/A]");
    list.RegisterCommand(kp);
    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
        116, "AXIS#.IL.KPDRATIO", n, 0, ATT_FLOAT, ATT_HIGH_NOLIST, FieldbusDataType::Real,
        Getter<std::uint32_t>(this, [](R* r) { return r->GetKpDRatio(); })));
    auto* bandwidth = new CCurrentLoopBandWidthCommand(*this, n);
    bandwidth->SetUnits(UNITS_KHZ);
    list.RegisterCommand(bandwidth);
    // The current feed-forward of the block model, read through its
    // fast-access address in the axis's model-signal record.
    if (const auto current = CConvert::GetCurrentConverter(CId(n)); current != nullptr && m_feedforward_cell != nullptr) {
        auto* feedforward = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(
            139, "AXIS#.IL.FF", n, ATT_RECORDABLE | ATT_FLOAT, HIGH_FEEDFORWARD, FieldbusDataType::Real,
            std::make_shared<CGetCmdDataDirect<std::int32_t>>(m_feedforward_cell), current);
        feedforward->SetUnits(" [Arms]");
        m_feedforward_command = feedforward;
        list.RegisterCommand(feedforward);
    }
    // Gain table entries in thousandths of a percent of 255.
    auto percent = std::make_shared<CConvertCommandDataReturnsValue<std::int64_t, std::uint16_t>>(
        [](std::int64_t user) { return static_cast<std::uint16_t>(std::llround(user * 255.0 / 100000.0)); },
        [](std::uint16_t entry) { return static_cast<std::int64_t>(std::llround(entry * 100.0 * 1000.0 / 255.0)); });
    auto* table = new CReadOnlyArrayScaledCommand<std::int64_t, std::uint16_t>(
        119, "AXIS#.IL.KPLOOKUP", n, 0, 255, ATT_FLOAT, 0, FieldbusDataType::Real,
        std::make_shared<CGetCmdArrayDataReturnType<R, std::uint16_t>>(
            this, [](R* r, std::uint16_t index) { return r->m_kp_lookup[index & 0xFFU]; }),
        percent);
    table->SetUnits(" [%]");
    list.RegisterCommand(table);

    RegisterLimitCommands(list);

    auto* deadband = new CReadWriteCommand<std::uint16_t>(
        82, "AXIS#.IL.DEADBAND", n, 4200, 0, ATT_HIGH_MAINTAINER, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, [](R* r) { return r->m_first_loop->GetDeadTime(); }),
        Store<std::uint16_t>(this, [](R* r, std::uint16_t ns) { r->m_first_loop->SetDeadTime(ns); }),
        Limits<std::uint16_t>(0, CFpgaCurrentLoop::DEAD_TIME_MAX_NS));
    deadband->SetUnits(" [ns]");
    list.RegisterCommand(deadband);
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        111, "AXIS#.IL.INTEN", n, 1, 0, ATT_HIGH_MAINTAINER, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, [](R* r) { return static_cast<std::uint16_t>(r->m_first_loop->GetIntegratorEnable()); }),
        Store<std::uint16_t>(this, [](R* r, std::uint16_t on) { r->m_first_loop->SetIntegratorEnable(on != 0); }),
        Limits<std::uint16_t>(0, 1)));
    list.RegisterCommand(new CReadOnlyCommand<double>(
        143, "AXIS#.IL.SATURATED", n, 0, ATT_RECORDABLE | ATT_DOUBLE_IEEE, ATT_HIGH_NOLIST, FieldbusDataType::Real,
        Getter<double>(this, [](R* r) { return r->m_saturation; })));
    if (const auto current = CConvert::GetCurrentConverter(CId(n)); current != nullptr) {
        struct View
        {
            std::uint16_t id;
            const char* name;
            std::uint32_t flags_high;
            bool uvw;
            std::int32_t (*get)(R*);
        };
        const View views[] = {
            {87, "AXIS#.IL.CMD", 0, false, [](R* r) { return r->m_q_command; }},
            {90, "AXIS#.IL.DCMD", ATT_HIGH_NOLIST, false,
             [](R* r) { return r->m_DrvDir * r->m_d_current_command; }},
            {97, "AXIS#.IL.IUCMD", 0, true, [](R* r) { return r->GetPhaseUCommand(); }},
            {98, "AXIS#.IL.IVCMD", 0, true, [](R* r) { return r->GetPhaseVCommand(); }},
            {99, "AXIS#.IL.IWCMD", 0, true, [](R* r) { return r->GetPhaseWCommand(); }},
        };
        for (const View& view : views) {
            auto* command = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(
                view.id, view.name, n, ATT_RECORDABLE | ATT_FLOAT, view.flags_high, FieldbusDataType::Real,
                Getter<std::int32_t>(this, view.get), current);
            command->SetUnits(" [Arms]");
            if (view.id == 87) {
                command->SetFastAccessAddress(&m_q_command);
            }
            if (view.uvw) {
                command->SetInUseCallback([this] { return IsUvwCommandActive(); });
            }
            list.RegisterCommand(command);
        }
    }

    RegisterFeedbackCommands(list);

    list.RegisterCommand(new CReadOnlyCommand<bool>(
        CCommandList::AUTOMATIC_ID, "AXIS#.IL.ENABLED", n, 0, ATT_RECORDABLE, ATT_HIGH_NOLIST, FieldbusDataType::Integer,
        Getter<bool>(this, [](R* r) { return r->m_current_loop_state->flag_1 != 0; })));
}

// The bandwidth in Hz, shown in kHz; by default a quarter of a PWM frequency
// below 6 kHz, else 1500 Hz.
CCurrentLoopBandWidthCommand::CCurrentLoopBandWidthCommand(CCurrentRegulator& regulator, std::uint16_t instance)
    : CReadWriteCommand<std::int16_t>(
          117, "AXIS#.IL.BW", instance,
          static_cast<std::int16_t>(regulator.GetPwmFrequency() < 6000 ? regulator.GetPwmFrequency() / 4 : 1500),
          ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
          ::Getter<std::int16_t>(&regulator, [](R* r) { return static_cast<std::int16_t>(r->GetBandwidth()); }),
          ::Store<std::int16_t>(&regulator, [](R* r, std::int16_t hz) { r->SetBandwidth(static_cast<std::uint32_t>(hz)); }),
          ::Limits<std::int16_t>(0, static_cast<std::int16_t>(CURRENT_REGULATOR_BANDWIDTH_MAXIMUM)))
{
}

EStatus CCurrentLoopBandWidthCommand::Execute(CCommandRequest& request)
{
    if (request.operation < CmdOperation::Read || request.operation > CmdOperation::Default) {
        return CmdStatus::InvalidData;
    }
    return CReadWriteCommand<std::int16_t>::Execute(request);
}

void CCurrentRegulator::RegisterFeedbackCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    // Feedback currents: 12924 counts are the full-scale current; phase
    // currents: 9775 counts are its peak value.
    const auto feedback = CConvert::GetConverter(CConvert::KIND_CURRENT_12924_MILLIAMPS, CId(n));
    const auto phase = CConvert::GetConverter(CConvert::KIND_CURRENT_RMS_MILLIAMPS, CId(n));
    if (feedback != nullptr && phase != nullptr) {
        struct View
        {
            std::uint16_t id;
            const char* name;
            std::uint32_t flags_high;
            bool phase_current;
            std::int32_t (*get)(R*);
        };
        const View views[] = {
            {93, "AXIS#.IL.FB", 0, false, [](R* r) { return r->GetCurrentFeedbackValue(); }},
            {92, "AXIS#.IL.DFB", ATT_HIGH_NOLIST, false, [](R* r) { return r->m_DrvDir * r->m_d_feedback; }},
            {112, "AXIS#.IL.IUFB", ATT_HIGH_NOLIST, true, [](R* r) { return r->m_DrvDir * r->m_phase_u_feedback; }},
            {114, "AXIS#.IL.IVFB", ATT_HIGH_NOLIST, true, [](R* r) { return r->m_DrvDir * r->m_phase_v_feedback; }},
        };
        for (const View& view : views) {
            auto* command = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(
                view.id, view.name, n, ATT_RECORDABLE | ATT_FLOAT, view.flags_high, FieldbusDataType::Real,
                Getter<std::int32_t>(this, view.get), view.phase_current ? phase : feedback);
            command->SetUnits(view.phase_current ? " [A]" : " [Arms]");
            list.RegisterCommand(command);
        }
        RegisterPhaseOffsetCommands(list, m_first_loop, {113, "AXIS#.IL.IUOFFSET"}, {115, "AXIS#.IL.IVOFFSET"},
                                    phase);
    }

    if (m_second_loop != nullptr) {
        RegisterSecondStageCommands(list);
    }

    // Voltage channels of the stage, converted with the loop's command- and
    // feedback-voltage scaling.
    using LoopConvert = CConvertCommandDataWithObjectReturnsValue<CFpgaCurrentLoop, std::int32_t, std::int32_t>;
    auto command_voltage = std::make_shared<LoopConvert>(
        m_first_loop,
        [](CFpgaCurrentLoop* loop, std::int32_t user) {
            return static_cast<std::int32_t>(loop->VoltageCommandToInternal(user));
        },
        [](CFpgaCurrentLoop* loop, std::int32_t internal) {
            return static_cast<std::int32_t>(loop->VoltageCommandToUser(internal));
        },
        [](CFpgaCurrentLoop* loop) { return loop->VoltageCommandScaleFactor(); });
    auto feedback_voltage = std::make_shared<LoopConvert>(
        m_first_loop,
        [](CFpgaCurrentLoop* loop, std::int32_t user) {
            return static_cast<std::int32_t>(loop->VoltageFeedbackToInternal(user));
        },
        [](CFpgaCurrentLoop* loop, std::int32_t internal) {
            return static_cast<std::int32_t>(loop->VoltageFeedbackToUser(internal));
        },
        [](CFpgaCurrentLoop* loop) { return loop->VoltageFeedbackScaleFactor(); });
    struct Channel
    {
        std::uint16_t id;
        const char* name;
        std::uint32_t flags_high;
        bool command;
        std::uint16_t CFpgaCurrentLoop::CyclicIndices::*index;
    };
    const Channel channels[] = {
        {128, "AXIS#.IL.VCMD", 0, true, &CFpgaCurrentLoop::CyclicIndices::voltage_command},
        {127, "AXIS#.IL.VDCMD", ATT_HIGH_MAINTAINER, true, &CFpgaCurrentLoop::CyclicIndices::d_voltage_command},
        {129, "AXIS#.IL.VUFB", ATT_HIGH_MAINTAINER, false, &CFpgaCurrentLoop::CyclicIndices::voltage_feedback_u},
        {130, "AXIS#.IL.VVFB", ATT_HIGH_MAINTAINER, false, &CFpgaCurrentLoop::CyclicIndices::voltage_feedback_v},
    };
    for (const Channel& channel : channels) {
        const std::uint16_t index = m_first_loop->GetCyclicIndices().*channel.index;
        auto* command = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(
            channel.id, channel.name, n, ATT_RECORDABLE | ATT_FLOAT, channel.flags_high, FieldbusDataType::Real,
            Getter<std::int32_t>(this, [index](R* r) { return std::int32_t{r->m_first_loop->ReadCyclicChannel(index)}; }),
            channel.command ? std::shared_ptr<CConvertCommandData>(command_voltage)
                            : std::shared_ptr<CConvertCommandData>(feedback_voltage));
        command->SetUnits(channel.command ? " [Vrms L-N]" : " [V L-N]");
        list.RegisterCommand(command);
    }
}

void CCurrentRegulator::RegisterSecondStageCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    const auto feedback = CConvert::GetConverter(CConvert::KIND_CURRENT_12924_MILLIAMPS, CId(n));
    const auto phase = CConvert::GetConverter(CConvert::KIND_CURRENT_RMS_MILLIAMPS, CId(n));
    if (feedback == nullptr || phase == nullptr) {
        return;
    }
    struct View
    {
        std::uint16_t id;
        const char* name;
        bool phase_current;
        std::int32_t (*get)(R*);
    };
    const View views[] = {
        {174, "AXIS#.IL2.FB", false, [](R* r) { return r->m_second_stage_feedback.q; }},
        {175, "AXIS#.IL2.DFB", false, [](R* r) { return r->m_second_stage_feedback.d; }},
        {176, "AXIS#.IL2.IUFB", true, [](R* r) { return r->m_second_stage_feedback.phase_u; }},
        {177, "AXIS#.IL2.IVFB", true, [](R* r) { return r->m_second_stage_feedback.phase_v; }},
    };
    for (const View& view : views) {
        auto* command = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(
            view.id, view.name, n, ATT_RECORDABLE | ATT_FLOAT, ATT_HIGH_MAINTAINER, FieldbusDataType::Real,
            Getter<std::int32_t>(this, view.get), view.phase_current ? phase : feedback);
        command->SetUnits(view.phase_current ? " [A]" : " [Arms]");
        if (view.id == 174) {
            command->SetFastAccessAddress(&m_second_stage_feedback.q);
        }
        list.RegisterCommand(command);
    }
    RegisterPhaseOffsetCommands(list, m_second_loop, {178, "AXIS#.IL2.IUOFFSET"}, {179, "AXIS#.IL2.IVOFFSET"},
                                phase);
}

void CCurrentRegulator::RegisterPhaseOffsetCommands(CCommandList& list, CFpgaCurrentLoop* loop, SKeywordName phase_u,
                                                    SKeywordName phase_v,
                                                    const std::shared_ptr<CConvertCommandData>& phase)
{
    // The loop's offset registers hold twice the offset in their low half.
    const std::uint16_t n = m_axis_id;
    const auto limits = CConvert::GetCurrentLimits(CId(n));
    for (const bool v_phase : {false, true}) {
        const SKeywordName& keyword = v_phase ? phase_v : phase_u;
        auto* command = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            keyword.id, keyword.name, n, 0, ATT_FLOAT, ATT_HIGH_MAINTAINER, FieldbusDataType::Real,
            Getter<std::int32_t>(this, [loop, v_phase](R*) { return loop->ReadPhaseOffset(v_phase); }),
            Store<std::int32_t>(this, [loop, v_phase](R*, std::int32_t v) { loop->WritePhaseOffset(v_phase, v); }),
            phase, limits);
        command->SetUnits(" [A]");
        list.RegisterCommand(command);
    }
}
