// The current loop of one power stage. Its registers sit on the power board
// and are reached through the remote module master; the loop keeps cached
// copies of the registers it writes. This holds the part the hardware
// interface's start-up uses (PWM timing, dead time, current scaling) and the
// operations and conversions behind the current regulator's keywords.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "EStatus.h"

class CHwInterface;

class CFpgaCurrentLoop
{
public:
    // Register offsets relative to the stage's register base.
    static constexpr std::uint32_t REG_CONTROL = 0x2400;
    static constexpr std::uint32_t REG_DEAD_TIME = 0x240C;
    static constexpr std::uint32_t REG_VOLTAGE_LOOP = 0x2490;
    static constexpr std::uint32_t REG_PWM_PERIOD = 0x2494;
    static constexpr std::uint32_t REG_PWM_MODE = 0x24A0;
    static constexpr std::uint32_t REG_IU_SCALE = 0x24AC;
    static constexpr std::uint32_t REG_IV_SCALE = 0x24B0;
    static constexpr std::uint32_t REG_24BC = 0x24BC;
    static constexpr std::uint32_t REG_INTEGRATOR = 0x2404;
    static constexpr std::uint32_t REG_ENABLE = 0x2408;
    // The loop's two fault registers (over-current and power-stage faults).
    static constexpr std::uint32_t REG_FAULT_1 = 0x2410;
    static constexpr std::uint32_t REG_FAULT_2 = 0x2414;
    static constexpr std::uint32_t REG_IU_OFFSET = 0x2480;
    static constexpr std::uint32_t REG_IV_OFFSET = 0x2484;
    static constexpr std::uint32_t REG_Q_GAIN = 0x2488;
    static constexpr std::uint32_t REG_D_GAIN = 0x248C;
    static constexpr std::uint32_t REG_DEADBAND_LIMIT = 0x2498;
    static constexpr std::uint32_t REG_RECIPROCAL_GAIN = 0x249C;
    static constexpr std::uint32_t REG_GAIN_TABLE_INDEX = 0x24A4;
    static constexpr std::uint32_t REG_GAIN_TABLE_DATA = 0x24A8;
    static constexpr std::uint16_t CONTROL_VOLTAGE_MODE = 1u << 10;
    static constexpr std::uint16_t CONTROL_DOUBLE_PERIOD = 1u << 11;
    // PWM periods count ticks of this clock.
    static constexpr std::uint32_t PWM_CLOCK_HZ = 50000000;
    // The dead-time register counts steps of 40 ns; the longest dead time its
    // byte can hold is 10200 ns.
    static constexpr std::uint16_t DEAD_TIME_UNIT_NS = 40;
    static constexpr std::uint16_t DEAD_TIME_MAX_NS = 255 * DEAD_TIME_UNIT_NS;

    // Stage id 1 or 2; 0 is an identifier assertion, any other id is logged
    // and takes the register base of stage 1.
    CFpgaCurrentLoop(CHwInterface& hw, std::uint16_t id);
    virtual ~CFpgaCurrentLoop() = default;
    CFpgaCurrentLoop(const CFpgaCurrentLoop&) = delete;
    CFpgaCurrentLoop& operator=(const CFpgaCurrentLoop&) = delete;

    std::uint16_t GetId() const { return m_id; }
    std::uint32_t GetRegisterBase() const { return m_register_base; }

    // Start-up configuration steps; each writes its register through the
    // remote module master (a failed write is not reported: the link may be
    // down) and keeps the value.
    void WriteDeadTimeByte(std::uint8_t value);
    void WritePwmPeriod(std::uint16_t period);
    void WritePwmMode(std::uint16_t mode);
    void ClearVoltageModeBit();
    void ClearVoltageLoop();
    void WriteCurrentScales(std::uint16_t iu_scale, std::uint16_t iv_scale);
    void ClearRegister24BC();
    void SetPwmCounts(std::uint32_t counts) { m_pwmCounts = counts; }
    void SetHighFrequencyPeriod(std::uint16_t period) { m_high_frequency_period = period; }
    void SetNominalFrequencyPeriod(std::uint16_t period) { m_nominal_frequency_period = period; }
    std::uint16_t GetNominalFrequencyPeriod() const { return m_nominal_frequency_period; }

    // The q and d proportional gains and the reciprocal of the q gain (16-bit
    // raw register values, cached), and one entry of the gain lookup table
    // (an index write followed by a data write).
    void WriteGains(std::uint16_t q_gain, std::uint16_t reciprocal, std::uint16_t d_gain);
    std::uint16_t GetCachedQGain() const { return m_q_gain; }
    std::uint16_t GetCachedDGain() const { return m_d_gain; }
    std::uint16_t GetCachedReciprocalGain() const { return m_reciprocal_gain; }
    void WriteGainTableEntry(std::uint8_t index, std::uint8_t value);
    // The stage's IPeak (thousandths of an ampere; 0 without a record) and
    // the scale code the gains are converted with (low byte of "VBusScale").
    std::uint32_t GetStageIPeak() const { return GetIPeak(); }
    std::uint32_t GetGainScaleCode() const;

    // ---- regulator operations ----
    void ClearControlEnable();
    bool IsEnabled() const { return m_enabled != 0; }
    // Nanoseconds, in units of 40 ns.
    void SetDeadTime(std::uint16_t nanoseconds);
    std::uint16_t GetDeadTime();
    void SetVoltageMode(bool on);
    bool GetVoltageMode() const { return (m_control_word & CONTROL_VOLTAGE_MODE) != 0; }
    // 0 while voltage mode is off.
    void SetVoltageBandwidth(std::uint16_t value);
    std::uint16_t GetVoltageBandwidth() const;
    void SetVoltageGain(std::uint16_t value);
    std::uint16_t GetVoltageGain() const { return m_voltage_loop; }
    void SetIntegratorEnable(bool on);
    bool GetIntegratorEnable();
    void ChangeControlBits(bool set, std::uint16_t mask);
    // The limit over the stage's IPeak; 3 and nothing written without a
    // current-loop record of the stage or with an IPeak of 0.
    EStatus SetDeadbandCurrentLimit(std::uint16_t value);
    std::uint32_t GetDeadbandCurrentLimit() const { return m_db_ilimit; }
    // The dynamic brake: the limit itself into the current-limit register,
    // both software flags set, and the bits ORed into the enable word.
    void EngageCurrentLimit(std::uint16_t limit, std::uint16_t enable_bits);
    // The other way: bit 0 (ClearControlEnable), then bit 1 of the enable
    // word, each with its software flag.
    void ClearEnableBits();
    // Zeroes the low 16 bits of both fault registers (clearing the faults).
    void ClearFaultRegisters();
    std::uint16_t GetCachedEnableWord() const { return m_enable_word; }
    std::uint8_t GetSecondFlag() const { return m_second_flag; }
    // The q and d gains scaled with "VBusScale" and IPeak; 0 without a
    // record or with an IPeak of 0.
    std::int32_t ReadScaledRegister();
    std::int32_t ReadScaledDRegister();
    // Unit conversions of the voltage command and feedback keywords.
    std::int64_t VoltageCommandToUser(std::int64_t value) const;
    std::int64_t VoltageCommandToInternal(std::int64_t value) const;
    double VoltageCommandScaleFactor() const;
    std::int64_t VoltageFeedbackToUser(std::int64_t value) const;
    std::int64_t VoltageFeedbackToInternal(std::int64_t value) const;
    double VoltageFeedbackScaleFactor() const { return m_voltage_feedback_scale; }
    // The phase-current offset registers (U or V): the register holds twice
    // the offset in its low 16 bits; reads give its signed low half / 2.
    void WritePhaseOffset(bool phase_v, std::int32_t offset);
    std::int32_t ReadPhaseOffset(bool phase_v);
    // A signed 16-bit cyclic-data channel of the stage (voltage commands and
    // feedbacks).
    std::int16_t ReadCyclicChannel(std::uint16_t index);
    // False on simulated power stages (bit 3); else bit 6 of the status word clear.
    bool IsPowerStageReady();
    // "m_pwmCounts" and "m_db_ilimit".
    void RegisterDebugVariables();

    // Cyclic-data word indices of the stage (currents, voltages, status).
    struct CyclicIndices
    {
        std::array<std::uint16_t, 10> values;
        std::uint16_t voltage_command;
        std::uint16_t d_voltage_command;
        std::uint16_t voltage_feedback_u;
        std::uint16_t voltage_feedback_v;
        std::uint16_t status;
    };
    const CyclicIndices& GetCyclicIndices() const { return m_indices; }

    // Recomputes the voltage scaling from the PWM counts and the bus-voltage
    // scale (low byte of the power board's "VBusScale"). Without PWM counts
    // the scaling is left as it is.
    void UpdatePwmScaling(std::uint16_t vbus_scale);

    std::uint8_t GetCachedDeadTime() const { return m_dead_time; }
    std::uint16_t GetCachedControlWord() const { return m_control_word; }
    std::uint16_t GetPwmPeriod() const { return m_pwm_period; }
    std::uint16_t GetPwmMode() const { return m_pwm_mode; }
    std::uint32_t GetPwmCounts() const { return m_pwmCounts; }
    std::uint16_t GetPeriodCounts() const { return m_period_counts; }
    std::uint16_t GetHighFrequencyPeriod() const { return m_high_frequency_period; }
    std::uint16_t GetIuScale() const { return m_iu_scale; }
    std::uint16_t GetIvScale() const { return m_iv_scale; }
    float GetVoltageFeedbackScale() const { return m_voltage_feedback_scale; }
    std::int32_t GetVoltageCommandScale() const { return m_voltage_command_scale; }

    // The loop's four active input words: the source codes of its phase
    // currents U and V, its commutation angle and its velocity. The normal
    // set takes the stage's measurements and the feedback (codes 0 to 3), the
    // alternate set the simulation's values (codes 0x10 to 0x13).
    static constexpr std::size_t INPUT_WORDS = 4;
    using InputWords = std::array<std::uint32_t, INPUT_WORDS>;
    static constexpr InputWords NORMAL_INPUTS{0x0, 0x1, 0x2, 0x3};
    static constexpr InputWords ALTERNATE_INPUTS{0x10, 0x11, 0x12, 0x13};
    // Loads the active words from the alternate or the normal set.
    void SelectInputSet(bool alternate) { m_active_inputs = alternate ? ALTERNATE_INPUTS : NORMAL_INPUTS; }
    const InputWords& GetActiveInputs() const { return m_active_inputs; }

    // Points the loop at the hardware interface's simulated-hardware bits.
    void SetSimulatedHardwareBits(std::uint32_t* bits) { m_simulated_hardware_bits = bits; }

private:
    void WriteMasked(std::uint32_t offset, std::uint32_t value, std::uint8_t byte_enables);
    // The stage's IPeak; 0 without a record.
    std::uint32_t GetIPeak() const;
    std::int32_t ScaleGain(std::uint32_t raw) const;

    std::uint32_t* m_simulated_hardware_bits = nullptr;
    std::uint16_t m_id;
    std::uint16_t m_period_counts = 0;
    float m_voltage_feedback_scale = 0.0f;
    float m_voltage_feedback_reciprocal = 0.0f;
    std::int32_t m_voltage_command_scale = 0;
    std::uint16_t m_enable_word = 0;
    std::uint16_t m_control_word = 0;
    std::uint8_t m_dead_time = 0;
    std::uint32_t m_pwmCounts = 0;
    std::uint16_t m_voltage_loop = 0;
    std::uint16_t m_pwm_period = 0;
    std::uint16_t m_pwm_mode = 0;
    std::uint16_t m_high_frequency_period = 0;
    std::uint16_t m_iu_scale = 0;
    std::uint16_t m_iv_scale = 0;
    std::uint16_t m_register_24BC = 0;
    CHwInterface& m_hw;
    std::uint32_t m_axis_bit;
    std::uint32_t m_register_base;
    CyclicIndices m_indices;
    std::uint16_t m_integrator_word = 0;
    std::uint16_t m_iu_offset = 0;
    std::uint16_t m_iv_offset = 0;
    std::uint16_t m_q_gain = 0;
    std::uint16_t m_d_gain = 0;
    std::uint16_t m_reciprocal_gain = 0;
    std::uint16_t m_nominal_frequency_period = 0;
    std::uint32_t m_db_ilimit = 0;
    InputWords m_active_inputs = NORMAL_INPUTS;
    std::uint8_t m_enabled = 0;
    std::uint8_t m_second_flag = 0;
};
