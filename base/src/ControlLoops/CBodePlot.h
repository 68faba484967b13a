// The parameters and state of the frequency-response (Bode) measurement of
// one axis: excitation mode, amplitudes, injection point, sine frequency,
// chirp sweep, pseudo-random sequence depth, excitation gap, mode timer and
// the settle supervision. The excitation itself is produced in the drive's
// 16 kHz loops; the setters here prepare the generator state it starts from.
#pragma once

#include <cstdint>

#include "EStatus.h"
#include "EnumDescription.h"

class CCommandList;

class CBodePlot
{
public:
    enum Mode : std::uint8_t
    {
        ModeNone = 0,
        ModePrb = 1,
        ModeSine = 2,
        ModeNoise = 3,
        ModeOffset = 4,
        ModeStabilityCheck = 5,
        ModeChirp = 6,
    };
    enum ChirpMode : std::uint8_t
    {
        ChirpLinear = 1,
        ChirpPolynomial = 2,
    };
    using InjectionPoint = std::uint8_t;

    static const EnumDescription MODE_DESCRIPTION;
    static const EnumDescription CHIRP_MODE_DESCRIPTION;

    explicit CBodePlot(std::uint16_t axis_id);
    CBodePlot(const CBodePlot&) = delete;
    CBodePlot& operator=(const CBodePlot&) = delete;

    // The AXIS#.BODE.* keywords of the measurement itself. Runs at start-up
    // on main.
    void RegisterCommands(CCommandList& list);

    // Setters of the keywords (and of the inertia measurement's chirp).
    void SetMode(std::uint8_t mode);
    void SetPrbDepth(std::uint8_t depth);
    // t in ms; the timers count 16 kHz samples.
    void SetModeTimer(std::uint32_t milliseconds);
    // Restarts the chirp: gap 1, sample counter 0, and the coefficient of the
    // sweep f(t) = start + coefficient x t^n that reaches the end frequency
    // at the chirp time.
    void UpdateChirp();
    // Chirp fields in thousandths of Hz and in ms; each restarts the chirp.
    void SetChirpStartFrequency(std::uint32_t value);
    void SetChirpEndFrequency(std::uint32_t value);
    void SetChirpTime(std::uint32_t milliseconds);
    void SetChirpMode(std::uint8_t mode);
    void SetInjectionPoint(InjectionPoint point) { m_injection_point = point; }
    void SetCurrentAmplitude(std::int32_t counts) { m_current_amplitude = counts; }
    void SetVelocityAmplitude(std::int32_t velocity) { m_velocity_amplitude = velocity; }

    // Converters of the scaled keywords: frequencies in thousandths of Hz to
    // phase increments per 16 kHz sample, durations in ms to excitation
    // steps (the gap decides their length). 4 for a result beyond 32 bits.
    EStatus FrequencyToInternal(std::uint64_t user, std::uint32_t& internal) const;
    std::uint64_t FrequencyToUser(std::uint32_t internal) const;
    EStatus DurationToInternal(std::uint64_t user, std::uint32_t& internal) const;
    std::uint64_t DurationToUser(std::uint32_t internal) const;

    std::uint8_t GetMode() const { return mode; }
    std::uint8_t GetPrbDepth() const { return m_prb_depth; }
    std::uint32_t GetPrbGenerator() const { return prb_gen; }
    std::uint32_t GetPrbMask() const { return prb_mask; }
    std::uint8_t GetGap() const { return gap; }
    std::uint32_t GetModeTimer() const { return bodetimer; }
    std::uint32_t GetModeTimerDefault() const { return bodetimerdefault; }
    std::uint32_t GetFrequency() const { return freq; }
    std::uint32_t GetSettleCurrentLimit() const { return settleILimit; }
    double GetChirpCoefficient() const { return m_chirp_coefficient; }
    std::uint32_t GetChirpStartFrequency() const { return m_chirp_start; }
    std::uint32_t GetChirpEndFrequency() const { return m_chirp_end; }
    std::uint32_t GetChirpTime() const { return m_chirp_time; }
    std::uint8_t GetChirpMode() const { return m_chirp_mode; }
    std::uint32_t GetSettleVelocitySum() const { return settleVSum; }
    std::uint32_t GetSettleCurrentSum() const { return settleISum; }
    // The fields of the four keywords the control loops register.
    std::int32_t* GetCurrentAmplitudeAddress() { return &m_current_amplitude; }
    std::int32_t* GetVelocityAmplitudeAddress() { return &m_velocity_amplitude; }
    std::int32_t* GetSettleCurrentThresholdAddress() { return &settleIThreshold; }
    std::int32_t* GetSettleVelocityThresholdAddress() { return &settleVThreshold; }

private:
    std::uint16_t m_axis_id;
    std::uint16_t bode_feature = 4;
    std::uint32_t freq = 0;
    std::uint32_t theta = 0;
    std::uint32_t m_phase_spare = 0;
    std::int32_t cosine = 0;
    std::int32_t sine = 0;
    std::uint8_t mode = ModeNone;
    std::uint8_t m_mode_spare = 0;
    std::uint8_t m_prb_depth = 19;
    std::int32_t m_current_amplitude = 0;
    std::int32_t m_velocity_amplitude = 0;
    std::uint16_t m_spare_16 = 0;
    std::uint32_t m_spare_32 = 0;
    InjectionPoint m_injection_point = 0;
    std::uint32_t prb_gen = 1;
    std::uint32_t m_prb_spare = 0;
    std::uint32_t prb_mask = 0x7FFFF;
    std::int64_t velIntegral = 0;
    std::int64_t posIntegral = 0;
    std::uint8_t gap = 2;
    std::uint8_t gapcounter = 0;
    std::uint32_t bodetimer = 0;
    std::uint32_t bodetimerdefault = 0;
    std::uint16_t sinetheta = 0;
    std::int32_t bode_vel = 0;
    std::int16_t bode_cur = 0;
    std::int32_t velTest = 0;
    std::uint32_t settleVSum = 0;
    std::int32_t settleVThreshold = 0;
    std::uint16_t settleUp = 3;
    std::uint16_t settleDown = 1;
    std::uint32_t settleVLimit = 0;
    std::uint32_t fault = 0;
    std::uint32_t settleISum = 0;
    std::int32_t settleIThreshold = 0;
    std::uint32_t settleILimit = 0;
    std::uint32_t m_chirp_start = 100;
    std::uint32_t m_chirp_end = 1000000;
    std::uint32_t m_chirp_time = 1000;
    double m_chirp_coefficient = 0.0;
    std::uint8_t m_chirp_mode = ChirpPolynomial;
    double m_chirp_spare = 90.0;
    std::uint32_t m_chirp_counter = 0;
};
