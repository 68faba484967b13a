// The three search modes of the wake-and-shake commutation search: current
// pulses with a phase dither (0), a current ramp at a computed angle (1) and
// a sine injection with a Fourier fit over 18 angles (2).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "AssertException.h"
#include "CAxis.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandState.h"
#include "CControl.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CWakeAndShake.h"
#include "IPositionFeedback.h"

namespace {

constexpr const char* ASSERT_PATH = "drive/src/CWakeAndShake";
constexpr std::uint8_t RT_PULSES = 33;
constexpr std::uint8_t RT_DITHER = 35;
constexpr std::int32_t D_RAMP_STEP = 100;
constexpr std::uint16_t TEN_DEGREES = 1821;
constexpr std::int32_t ONE_DEGREE = 182;
constexpr std::uint16_t DITHER_STEPS = 40;
constexpr std::int32_t MAX_LOOP_SPREAD = 29;
constexpr std::uint32_t HOLD_MS = 400;
constexpr std::int64_t ONE_TURN = std::int64_t{1} << 32;
constexpr std::int64_t WAKE_AND_SHAKE_MODES_POSITIVE_MOVE = std::int64_t{1} << 24;
constexpr std::uint8_t WAVEFORM_SINE = 2;

std::uint16_t DegreesToAngle(std::int64_t degrees)
{
    const std::int64_t scaled = degrees * 65536;
    const std::int64_t floored = scaled >= 0 ? scaled / 360 : -((-scaled + 359) / 360);
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(floored) & 0xFFFFU);
}

std::uint16_t CircularDistance(std::uint16_t a, std::uint16_t b)
{
    const auto d = static_cast<std::uint16_t>(a - b);
    return d > 0x8000U ? static_cast<std::uint16_t>(0x10000U - d) : d;
}

std::int32_t FoldDegrees(std::int32_t d)
{
    d = std::abs(d) % 360;
    return d > 180 ? 360 - d : d;
}

bool Reached(std::uint32_t now, std::uint32_t wake) { return static_cast<std::int32_t>(now - wake) >= 0; }

// The movement threshold of mode 2 by the current-loop feedback's type.
std::int32_t ThresholdForFeedback(const IPositionFeedback* feedback)
{
    static constexpr std::int32_t OTHER = 15000;
    if (feedback == nullptr) {
        return OTHER;
    }
    switch (feedback->GetType()) {
    case 10:
    case 11:
    case 34:
    case 36:
    case 110:
    case 111:
    case 134:
    case 136: {
        const std::uint32_t resolution = feedback->GetResolution();
        if (resolution == 0) {
            return OTHER;
        }
        // A resolution above 2^29 counts would give 0; the threshold divides
        // the measured movement, so it stays at least 1.
        const auto threshold = static_cast<std::int32_t>((std::uint64_t{1} << 32) / resolution / 8);
        return std::max(threshold, 1);
    }
    case 20:
    case 21:
    case 30:
    case 31:
    case 32:
    case 33:
    case 41:
    case 45:
    case 120:
    case 121:
    case 130:
    case 131:
    case 132:
    case 133:
    case 141: return 8192;
    case 40:
    case 140: return 65536;
    default: return OTHER;
    }
}

}  // namespace

// ---- mode 0: current pulses and the phase dither ----

bool CWakeAndShake::StartWithPhaseZero()
{
    if (!IsAxisEnabled()) {
        return false;
    }
    BeginSearch();
    SetCommutationBlock(true);
    SetMotorPhase(0);
    return true;
}

void CWakeAndShake::RunPulseMode()
{
    Now();
    if (ws.state == Armed) {
        if (!StartWithPhaseZero()) {
            return;
        }
        m_loop_counter = 1;
        m_loop_sum = 0;
        m_loop_min = 360;
        m_loop_mean = 0;
        m_movement_missing = true;
        // A dither cut short by an earlier search (disabled or failed) must
        // not lend this one its start and best phases.
        m_dither = SDither{};
        SetState(Running, 0);
        return;
    }
    if (ws.state != Running) {
        return;
    }
    switch (ws.substate) {
    case 0:
        m_pulse_timing[1] = 0;
        enableValidation = 1;
        if (!Reached(m_now, m_wake_time) || !m_ready) {
            return;
        }
        if (!IsPendingWord() && IsTorqueWord()) {
            m_pulse_timing = {1, 1};
            if (tDelay4 != 0) {
                ws_rt_timer = RT_PULSES;
                m_first_wait = true;
            }
            SetState(Running, 1);
        }
        m_wake_time = m_now;
        return;
    case 1:
        if (ws_rt_timer != 0 || IsPendingWord() || !IsTorqueWord()) {
            return;
        }
        if (m_first_wait) {
            if (m_now - m_wake_time < tDelay4) {
                return;
            }
            m_first_wait = false;
        } else if (m_loop_counter > 1 && m_now - m_wake_time < tDelay3) {
            return;
        }
        SetCommutationBlock(false);
        m_pulse_timing = {pulseTime, tDelay1};
        ws_coarse = 0;
        m_pulse_sums.fill(0);
        ws_rt_timer = RT_PULSES;
        SetState(Running, 2);
        return;
    case 2: {
        if (ws_rt_timer != 0) {
            return;
        }
        auto& p = m_pulse_sums;
        double a = std::atan2(static_cast<double>(std::int64_t{p[3]} - p[6]),
                              static_cast<double>(std::int64_t{p[1]} - p[5]));
        if (a < 0.0) {
            a += 2.0 * std::numbers::pi;
        }
        const auto degrees = static_cast<std::int64_t>(a * 360.0 / (2.0 * std::numbers::pi));
        ws_phase = DegreesToAngle(degrees);
        for (std::size_t i = 1; i <= 4; ++i) {
            p[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[i]) - static_cast<std::uint32_t>(p[0]));
        }
        // The response vector's squared length; computed in double so that
        // large sums cannot overflow.
        const double x = static_cast<double>(p[1]) - static_cast<double>(p[2]);
        const double y = static_cast<double>(p[3]) - static_cast<double>(p[2]);
        if (x * x + y * y < static_cast<double>(distMin)) {
            if (CFpgaCurrentLoop* loop = GetCurrentLoop()) {
                loop->ClearControlEnable();
            }
            Fail(FAULT_INSUFFICIENT_MOVEMENT);
            return;
        }
        SetMotorPhase(ws_phase);
        ws_coarse = ws_phase;
        m_wake_time = m_now + tDelay2;
        SetState(Running, 3);
        return;
    }
    case 3:
        if (!Reached(m_now, m_wake_time)) {
            return;
        }
        ws_iq_cmd = 0;
        ClearVelocityCommand();
        if (!IsVelocityWord() && !IsPendingWord()) {
            (void)m_command_state.RequestOpMode(CCommandState::Velocity);
        }
        if (IsPendingWord() || !IsVelocityWord()) {
            return;
        }
        m_wake_time = m_now + 10;
        SetState(Running, 4);
        return;
    case 4:
        ClearVelocityCommand();
        if (!Reached(m_now, m_wake_time)) {
            return;
        }
        ws_rt_timer = RT_DITHER;
        m_d_target = static_cast<std::int16_t>((ws_imax * 3) >> 2);
        ws_id = 0;
        ws_iq_act = 0;
        SetState(Running, 5);
        return;
    case 5:
        if (ws_id < m_d_target) {
            ws_id = static_cast<std::int16_t>(std::min<std::int32_t>(ws_id + D_RAMP_STEP, m_d_target));
            SetDOverride(ws_id);
            return;
        }
        SetDOverride(ws_id);
        if (DitherPhase()) {
            ws_rt_timer = 0;
            m_d_target = 0;
            SetDOverride(0);
            m_wake_time = m_now + 10;
            SetState(Running, 6);
        }
        return;
    case 6: {
        ws_iq_cmd = 0;
        ws_id = 0;
        SetDOverride(0);
        if (CircularDistance(ws_coarse, ws_phase) >= TEN_DEGREES) {
            Fail(FAULT_FINE_COARSE_DELTA);
            return;
        }
        if (m_movement_missing) {
            Fail(FAULT_INSUFFICIENT_MOVEMENT);
            return;
        }
        AverageLoopAngle();
        if (m_loop_counter >= static_cast<std::int32_t>(numLoops)) {
            SetState(Running, 7);
            return;
        }
        if (!IsTorqueWord() && !IsPendingWord()) {
            (void)m_command_state.RequestOpMode(CCommandState::Torque);
        }
        ++m_loop_counter;
        ws_iq_cmd = 0;
        m_wake_time = m_now;
        SetState(Running, 1);
        return;
    }
    case 7: {
        std::int32_t spread = m_loop_max - m_loop_min;
        if (spread < 0) {
            spread += 360;
        }
        if (spread > MAX_LOOP_SPREAD) {
            Fail(FAULT_LOOP_ANGLE_DELTA);
            return;
        }
        (void)m_command_state.RequestCommandWord(WORD_TORQUE_SERVICE);
        SetState(Running, ActiveChecks != 0 ? SUB_PREPARE_VALIDATION : SUB_SUCCESS);
        return;
    }
    case SUB_PREPARE_VALIDATION:
        if (IsPendingWord() || IsTorqueWord()) {
            PrepareValidation(SUB_VALIDATE_POSITIVE);
        }
        return;
    case SUB_FAILURE:
        ws_rt_timer = 0;
        RunCommonSubstate();
        return;
    default: RunCommonSubstate(); return;
    }
}

bool CWakeAndShake::DitherPhase()
{
    SDither& d = m_dither;
    const auto i = static_cast<std::int16_t>(ws_iq_act);
    if (!d.active) {
        d.start_phase = ws_phase;
        d.best_phase = ws_phase;
        d.sign = -1;
        d.smallest = i;
        d.start_positive = i > 0;
        d.active = true;
    }
    const auto reset = [&d] {
        d.count = 0;
        d.start_phase = 0;
        d.active = false;
    };
    if ((d.start_positive && i < 0) || (!d.start_positive && i > 0)) {
        reset();
        return true;
    }
    if (std::abs(static_cast<std::int32_t>(i)) < std::abs(static_cast<std::int32_t>(d.smallest))) {
        d.smallest = i;
        d.best_phase = ws_phase;
    }
    ++d.count;
    if (d.count == DITHER_STEPS) {
        reset();
        ws_phase = d.best_phase;
        SetMotorPhase(ws_phase);
        return true;
    }
    if (d.count % 20 == 0) {
        SetMotorPhase(d.start_phase);
        d.sign = static_cast<std::int8_t>(-d.sign);
        return false;
    }
    if (d.count % 4 == 0) {
        ws_phase = static_cast<std::uint16_t>(ws_phase + d.sign * ONE_DEGREE);
        SetMotorPhase(ws_phase);
    }
    return false;
}

void CWakeAndShake::AverageLoopAngle()
{
    const std::int32_t n = m_loop_counter;
    auto c = static_cast<std::int32_t>(std::uint32_t{ws_phase} * 360U / 65536U);
    if (n == 1) {
        m_loop_mean = static_cast<std::int16_t>(c);
        m_loop_min = static_cast<std::int16_t>(c);
        m_loop_max = static_cast<std::int16_t>(c);
        m_loop_sum = 0;
    }
    if (c - m_loop_mean > 180) {
        c -= 360;
    } else if (c - m_loop_mean < -180) {
        c += 360;
    }
    const std::int32_t f = FoldDegrees(m_loop_min - c);
    const std::int32_t g = FoldDegrees(m_loop_min - m_loop_max);
    const std::int32_t h = FoldDegrees(m_loop_max - c);
    if (f >= g && f >= h) {
        std::int32_t value = c;
        if (c < 0) {
            value += 360;
        } else if (c > 360) {
            value -= 360;
        }
        m_loop_max = static_cast<std::int16_t>(value);
    } else if (h >= g && h >= f) {
        m_loop_min = static_cast<std::int16_t>(c);
        if (c < 0) {
            m_loop_max = static_cast<std::int16_t>(m_loop_max + 360);
        }
    }
    const std::int32_t span = std::abs(m_loop_min - m_loop_max);
    if ((span > 180 && m_loop_min < m_loop_max) || (span <= 180 && m_loop_max < m_loop_min)) {
        std::swap(m_loop_min, m_loop_max);
    }
    if (n > 1) {
        const std::int32_t o = c - m_loop_sum / (n - 1);
        if (o > 180) {
            c -= 360;
        } else if (o < -180) {
            c += 360;
        }
    }
    m_loop_sum += c;
    std::int32_t t = n > 0 ? m_loop_sum / n : m_loop_sum;
    t %= 360;
    if (t < 0) {
        t += 360;
    }
    m_loop_mean = static_cast<std::int16_t>(t);
    ws_phase = DegreesToAngle(t);
    SetMotorPhase(ws_phase);
}

// ---- mode 1: current ramp ----

void CWakeAndShake::RunRampMode()
{
    Now();
    ws_rt_timer = 0;
    ws_currentPosition = GetAxisPosition();
    if (ws.state == Armed) {
        if (!StartWithPhaseZero()) {
            return;
        }
        m_wake_time = m_now + 10;
        SetState(Running, 0);
        return;
    }
    if (ws.state != Running) {
        return;
    }
    switch (ws.substate) {
    case 0:
        enableValidation = 1;
        if (!Reached(m_now, m_wake_time) || !m_ready) {
            return;
        }
        if (IsPendingWord() || (m_command_state.GetRawWord() & CCommandState::OP_MASK) != CCommandState::OP_TORQUE) {
            return;
        }
        if (ws_iq_cmd < ws_imax) {
            m_wake_time = m_now + tIRampStep;
            const std::int32_t step = std::max(ws_imax / 16, 1);
            ws_iq_cmd = static_cast<std::int16_t>(std::min(ws_iq_cmd + step, ws_imax));
            return;
        }
        m_wake_time = m_now + tStandstill;
        SetState(Running, 1);
        return;
    case 1: {
        if (!Reached(m_now, m_wake_time)) {
            return;
        }
        const std::uint64_t pole_pairs = m_motor != nullptr ? m_motor->GetPoles() / 2U : 0U;
        const std::uint64_t e = pole_pairs * static_cast<std::uint64_t>(ws_currentPosition);
        ws_electricalAngle = static_cast<std::uint16_t>((e >> 16U) & 0xFFFFU);
        ws_iq_cmd = 0;
        ClearVelocityCommand();
        const std::int32_t sign = m_control != nullptr ? m_control->GetCurrentRegulator().GetDirectionSign() : 1;
        ws_phase = static_cast<std::uint16_t>((0x4000 - static_cast<std::int32_t>(ws_electricalAngle)) * sign);
        SetMotorPhase(ws_phase);
        SetCommutationBlock(false);
        m_wake_time = m_now + 500;
        SetState(Running, 2);
        return;
    }
    case 2:
        if (!Reached(m_now, m_wake_time)) {
            return;
        }
        if (ActiveChecks != 0) {
            PrepareValidation(SUB_VALIDATE_POSITIVE);
        } else {
            SetState(Running, SUB_SUCCESS);
        }
        return;
    default: RunCommonSubstate(); return;
    }
}

// ---- mode 2: sine injection ----

void CWakeAndShake::SetInjectionAmplitude(std::int32_t amplitude)
{
    if (m_control != nullptr) {
        m_control->Injection().amplitude = amplitude;
    }
}

void CWakeAndShake::StopInjection()
{
    if (m_control != nullptr) {
        CControl::SInjection& injection = m_control->Injection();
        injection.amplitude = 0;
        injection.frequency_increment = 0;
        injection.waveform = 0;
    }
}

void CWakeAndShake::SaveFilterSettings()
{
    VRX_ASSERT_AT(m_list != nullptr, ASSERT_PATH, __LINE__);
    for (std::size_t i = 0; i < FILTER_COUNT; ++i) {
        CCommand* command = m_list->GetCommandInstance(FILTER_IDS[i], m_axis_id);
        VRX_ASSERT_AT(command != nullptr, ASSERT_PATH, __LINE__);
        std::uint64_t raw = 0;
        (void)command->GetRawValue(raw);
        m_saved_filters[i] = std::bit_cast<double>(raw);
    }
    m_filters_saved = true;
}

void CWakeAndShake::ApplyFilterSettings()
{
    VRX_ASSERT_AT(m_list != nullptr, ASSERT_PATH, __LINE__);
    for (std::size_t i = 0; i < FILTER_COUNT; ++i) {
        CCommand* command = m_list->GetCommandInstance(FILTER_IDS[i], m_axis_id);
        VRX_ASSERT_AT(command != nullptr, ASSERT_PATH, __LINE__);
        (void)command->SetRawValue(std::bit_cast<std::uint64_t>(FILTER_VALUES[i]));
    }
}

void CWakeAndShake::RestoreFilterSettings()
{
    if (!m_filters_saved) {
        return;
    }
    VRX_ASSERT_AT(m_list != nullptr, ASSERT_PATH, __LINE__);
    for (std::size_t i = 0; i < FILTER_COUNT; ++i) {
        CCommand* command = m_list->GetCommandInstance(FILTER_IDS[i], m_axis_id);
        VRX_ASSERT_AT(command != nullptr, ASSERT_PATH, __LINE__);
        (void)command->SetRawValue(std::bit_cast<std::uint64_t>(m_saved_filters[i]));
    }
}

std::int8_t CWakeAndShake::CheckExcessMovement()
{
    if (totalMovement >= ONE_TURN || totalMovement <= -ONE_TURN) {
        fault_bits |= FAULT_EXCESS_MOVEMENT;
        StopInjection();
        SetState(Running, SUB_FAILURE);
        return SUB_FAILURE;
    }
    return ws.substate;
}

std::int8_t CWakeAndShake::RampSineAmplitude()
{
    SValidation& v = m_validation;
    std::int32_t pp = v.largest_displacement - v.smallest_displacement;
    const std::int32_t cap = validateIpeak;
    if (std::abs(v.currentIvalidate) > cap) {
        v.currentIvalidate = 0;
        if (!m_retry) {
            volatilePhase += 90;
            m_first_limit_movement = pp;
            m_retry = true;
            SetInjectionAmplitude(0);
            return 0;
        }
        Fail(FAULT_ABOVE_ICONT);
        pp += m_first_limit_movement;
        if (pp <= moveThreshold) {
            StopInjection();
            return SUB_FAILURE;
        }
        v.currentIvalidate = cap;
        SetInjectionAmplitude(cap);
    }
    if (std::abs(pp) > moveThreshold) {
        m_bin_angle = static_cast<std::int16_t>(volatilePhase);
        m_measured_movement = pp;
        RestartMovementWindow();
        return 3;
    }
    RaiseOnTimer(cap, true);
    SetInjectionAmplitude(v.currentIvalidate);
    return 2;
}

std::int8_t CWakeAndShake::MeasureSineBin()
{
    SValidation& v = m_validation;
    ++v.steps;
    const std::int32_t pp = v.largest_displacement - v.smallest_displacement;
    if (CheckExcessMovement() == SUB_FAILURE) {
        return SUB_FAILURE;
    }
    SBinBlock& block = *m_bins;
    if (m_bin_index < BIN_COUNT) {
        block.bins[m_bin_index] = pp;
        ++m_bin_index;
    }
    std::int32_t angle = (m_bin_angle + 10) % 360;
    if (angle < 0) {
        angle += 360;
    }
    m_bin_angle = static_cast<std::int16_t>(angle);
    SetMotorPhase(DegreesToAngle(m_bin_angle));
    RestartMovementWindow();
    const auto r = static_cast<std::uint16_t>(pp / moveThreshold);
    const std::int32_t amplitude = m_control != nullptr ? m_control->Injection().amplitude : 0;
    std::uint16_t code = 0;
    std::int32_t reduced = amplitude;
    if (r >= 2 * reductionFactor) {
        reduced = (amplitude * 14) >> 5;
        code = 6;
    } else if (r >= reductionFactor) {
        reduced = (amplitude * 11) >> 4;
        code = 3;
    }
    if (code != 0) {
        m_bin_index = 0;
        volatilePhase = static_cast<std::uint32_t>(m_bin_angle);
        SetInjectionAmplitude(reduced);
        reductionPoints = reductionPoints == 0 ? code : static_cast<std::uint16_t>(reductionPoints * code);
        return 3;
    }
    if (m_bin_index < BIN_COUNT) {
        return 3;
    }
    StopInjection();
    const std::uint16_t p = PhaseFromBins(block.bins, volatilePhase, &block);
    const auto extended = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(p)) + 0x4000);
    SetMotorPhase(static_cast<std::uint16_t>(extended >> 1U));
    return 5;
}

std::uint16_t CWakeAndShake::PhaseFromBins(const std::array<std::int32_t, BIN_COUNT>& bins, std::uint32_t start,
                                           SBinBlock* tables)
{
    SBinBlock local;
    SBinBlock& t = tables != nullptr ? *tables : local;
    std::int64_t sum = 0;
    for (std::size_t j = 0; j < BIN_COUNT; ++j) {
        const auto theta = static_cast<float>(static_cast<double>(20 * j + start) * std::numbers::pi / 180.0);
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        t.sin[j] = s;
        t.cos[j] = c;
        t.sin2[j] = s * s;
        t.sincos[j] = s * c;
        sum += bins[j];
    }
    const auto m = static_cast<std::int32_t>(sum / static_cast<std::int64_t>(BIN_COUNT));
    t.mean = m;
    float x = 0.0F;
    float y = 0.0F;
    float s2 = 0.0F;
    float sc = 0.0F;
    for (std::size_t j = 0; j < BIN_COUNT; ++j) {
        const auto centred = static_cast<float>(std::int64_t{bins[j]} - m);
        x += centred * t.sin[j];
        y += centred * t.cos[j];
        s2 += t.sin2[j];
        sc += t.sincos[j];
    }
    const double phi = (static_cast<double>(std::atan2(sc, s2)) - static_cast<double>(std::atan2(y, x))) * 180.0 /
                           std::numbers::pi +
                       static_cast<double>(start);
    const auto degrees = static_cast<std::int64_t>(phi);
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(degrees * 65536 / 360) & 0xFFFFU);
}

void CWakeAndShake::CheckSineDirection()
{
    SValidation& v = m_validation;
    RaiseOnTimer(CHwInterface::CURRENT_COMMAND_FULL_SCALE, true);
    if (std::abs(v.currentIvalidate) > validateIpeak) {
        v.currentIvalidate = 0;
        Fail(FAULT_ABOVE_ICONT);
        ws_iq_cmd = 0;
        return;
    }
    v.last_position = ws_currentPosition;
    const auto d = static_cast<std::int64_t>(static_cast<std::uint64_t>(v.last_position) -
                                             static_cast<std::uint64_t>(v.start_position));
    if (d <= -WAKE_AND_SHAKE_MODES_POSITIVE_MOVE) {
        ws_iq_cmd = 0;
        if (m_retry) {
            Fail(FAULT_POSITIVE_MOVE);
            return;
        }
        m_retry = true;
        SetMotorPhase(static_cast<std::uint16_t>(GetMotorPhase() + 0x8000U));
        SetState(Running, 5);
        return;
    }
    ValidationCurrent = static_cast<std::int16_t>(v.currentIvalidate);
    ValidationDelta = d;
    if (d >= WAKE_AND_SHAKE_MODES_POSITIVE_MOVE) {
        v.positive_moved = true;
        v.currentIvalidate = 0;
        SetState(Running, 7);
        ws_iq_cmd = 0;
        return;
    }
    v.positive_moved = false;
    ws_iq_cmd = static_cast<std::int16_t>(v.currentIvalidate);
}

void CWakeAndShake::RunSineMode()
{
    Now();
    ws_currentPosition = GetAxisPosition();
    ws_rt_timer = 0;
    if (ws.state == Armed) {
        ws_iq_cmd = 0;
        if (!IsAxisEnabled()) {
            return;
        }
        startPosition = GetAxisPosition();
        m_retry = false;
        m_first_limit_movement = 0;
        reductionPoints = 0;
        totalMovement = 0;
        // A new sweep fills the bins from the first: an index left by an
        // earlier search would fit the phase to that search's bins.
        *m_bins = SBinBlock{};
        m_bin_index = 0;
        BeginSearch();
        SaveFilterSettings();
        ApplyFilterSettings();
        volatilePhase = startPhase;
        moveThreshold = ThresholdForFeedback(m_axis != nullptr ? m_axis->GetIlFeedback() : nullptr);
        SetState(Running, 0);
        return;
    }
    if (ws.state != Running) {
        return;
    }
    switch (ws.substate) {
    case 0: {
        enableValidation = 1;
        if (CheckExcessMovement() == SUB_FAILURE || !m_ready) {
            return;
        }
        if (IsPendingWord() || !IsTorqueWord()) {
            return;
        }
        ResetValidation();
        SetMotorPhase(DegreesToAngle(volatilePhase));
        m_bin_angle = static_cast<std::int16_t>(volatilePhase);
        if (m_control != nullptr) {
            CControl::SInjection& injection = m_control->Injection();
            injection.enable_1 = 1;
            injection.enable_2 = 1;
            injection.phase_1 = 0;
            injection.phase_2 = 0;
            injection.amplitude = 1;
            injection.frequency_increment = static_cast<std::uint32_t>(std::uint64_t{freq} * 268435U / 1000U);
            injection.waveform = WAVEFORM_SINE;
        }
        m_validation.currentIvalidate = 1;
        SetState(Running, 1);
        return;
    }
    case 1:
        if (CheckExcessMovement() == SUB_FAILURE) {
            return;
        }
        if (HasElapsed(HOLD_MS, m_now)) {
            RestartMovementWindow();
            SetState(Running, 2);
        }
        return;
    case 2: {
        if (CheckExcessMovement() == SUB_FAILURE) {
            return;
        }
        const std::int8_t next = RampSineAmplitude();
        SetState(Running, next);
        return;
    }
    case 3:
        m_retry = false;
        if (CheckExcessMovement() == SUB_FAILURE) {
            return;
        }
        if (reductionPoints != m_previous_reduction_points && m_validation.timer_count == samplesToHold / 2) {
            RestartMovementWindow();
        }
        if (HasElapsed(HOLD_MS, m_now)) {
            m_previous_reduction_points = reductionPoints;
            SetState(Running, 4);
        }
        return;
    case 4: SetState(Running, MeasureSineBin()); return;
    case 5:
        if (HasElapsed(HOLD_MS, m_now)) {
            PrepareValidation(6);
        }
        return;
    case 6: CheckSineDirection(); return;
    case 7:
        StopInjection();
        RestoreFilterSettings();
        if (ActiveChecks != 0) {
            PrepareValidation(SUB_VALIDATE_POSITIVE);
        } else {
            SetState(Running, SUB_SUCCESS);
        }
        return;
    case SUB_FAILURE:
        StopInjection();
        RestoreFilterSettings();
        ResetValidation();
        RunCommonSubstate();
        return;
    default: RunCommonSubstate(); return;
    }
}
