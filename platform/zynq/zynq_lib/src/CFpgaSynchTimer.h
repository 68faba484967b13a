// The synchronisation timer of the control-board FPGA with its PLL: the
// EtherCAT code configures a mode and cycle, loads the three-entry event
// schedule and starts it; the PLL parameters are written through a select
// register and the data half of the PLL control register.
#pragma once

#include <cstdint>

class CFpgaGeneralPurposeDouble;

class CFpgaSynchTimer
{
public:
    static constexpr std::uint32_t REG_CONTROL = 0xC00;
    static constexpr std::uint32_t REG_START = 0xC0C;
    static constexpr std::uint32_t REG_PLL_CONTROL = 0xC40;
    static constexpr std::uint32_t REG_PLL_SELECT = 0xC48;
    static constexpr std::uint32_t REG_MONITOR_VALUE = 0xC54;
    // Low 16 bits: the period in ticks.
    static constexpr std::uint32_t REG_PERIOD = 0xC4C;
    // Bits 8-15 the PLL state; bit 3 a fault, bit 2 a warning.
    static constexpr std::uint32_t REG_STATUS = 0xC50;
    static constexpr std::uint8_t PLL_LOCKED = 6;
    static constexpr std::uint32_t LOAD_POLL_LIMIT = 1000;

    explicit CFpgaSynchTimer(CFpgaGeneralPurposeDouble& fpga);
    virtual ~CFpgaSynchTimer() = default;
    CFpgaSynchTimer(const CFpgaSynchTimer&) = delete;
    CFpgaSynchTimer& operator=(const CFpgaSynchTimer&) = delete;

    // Registers the timer's debug variables (a no-op while registration is
    // off, as it is when the hardware interface builds the timer).
    void RegisterDebugVariables();

    // Loads the PLL: `mode` is the PLL type, `start_parameter` the offset in
    // whole ticks (kept for types 1, 2, 4 and 5; it is also the phase target
    // of the tracking) and `schedule_offset` the remainder in ns. Clears
    // phase tracking and marks the timer loaded.
    void Configure(std::uint8_t mode, std::uint32_t cycle, std::uint8_t start_parameter, std::uint32_t schedule_offset);
    // Stops the timer (masked write of 1 to the PLL control register).
    void Stop();
    std::uint32_t ReadStatus();
    // Status bit 3 (fault) and bit 2 (warning), each replaced by its override
    // byte when that is above 0 (1 set, any other positive value clear).
    bool FaultCondition();
    bool WarningCondition();

    // Phase tracking of the cycle-start detection: the tick of the period
    // at which a fieldbus cycle starts.
    bool IsTracking() const { return m_tracking != 0; }
    // Reads the period and the current count and starts tracking; true when
    // the count is the phase target.
    bool BeginTracking();
    // Advances the count by one modulo the period; true at the phase target.
    bool AdvanceTracking();
    void StopTracking() { m_tracking = 0; }
    bool IsLoaded() const { return m_configured != 0; }
    void ClearLoaded() { m_configured = 0; }
    // The configured lock factor (0: chosen by the PLL type).
    std::uint32_t GetLockFactor() const { return m_lock_factor; }
    void SetLockFactor(std::uint32_t factor) { m_lock_factor = factor; }
    void ClearStarted() { m_started = 0; }
    void SetOverrides(std::int8_t fault, std::int8_t warn)
    {
        m_override_fault = fault;
        m_override_warn = warn;
    }
    // Modes 1, 2, 4 and 5 only; any other mode touches no register.
    void LoadSchedule(std::uint32_t offset);
    void Start(std::uint8_t parameter_a, std::uint8_t parameter_b);

    // Accessors of ECAT.PLLSTATE, ECAT.PLLMONITORINDEX, ECAT.PLLMONITORVALUE.
    std::uint8_t GetPllState() const { return m_pll_state; }
    void SetPllState(std::uint8_t state) { m_pll_state = state; }
    // Reads the PLL state (status bits 8-15) into the cached state byte and
    // returns it.
    std::uint8_t ReloadPllState();
    void SetMonitorIndex(std::uint32_t index);
    std::uint32_t GetMonitorIndex();
    void SetMonitorValue(std::uint16_t value);
    std::uint32_t GetMonitorValue();

    std::uint8_t GetMode() const { return m_pll_mode; }
    bool IsConfigured() const { return m_configured != 0; }
    bool IsStarted() const { return m_started != 0; }

private:
    void SetPllParameter(std::uint32_t parameter, std::uint32_t value);
    void WriteDataHalf(std::uint32_t value);

    CFpgaGeneralPurposeDouble& m_fpga;
    std::uint8_t m_pll_mode = 0;
    std::uint8_t m_started = 0;
    std::uint8_t m_pll_state = 0;
    std::uint8_t m_configured = 0;
    std::uint32_t m_monitor_index = 3;
    std::uint32_t m_override_cycles_until_fault = 0;
    std::int8_t m_override_fault = -1;
    std::int8_t m_override_warn = -1;
    std::uint32_t m_cycle_counter_in_use = 0;
    std::uint8_t m_pll_start_parameter = 0;
    std::uint16_t m_cycle_offset = 0;
    std::uint32_t m_num_mts_in_fb = 0;
    std::uint8_t m_tracking = 0;
    std::uint16_t m_tick_count = 0;
    std::uint16_t m_period = 0;
    std::uint32_t m_lock_factor = 0;
};
