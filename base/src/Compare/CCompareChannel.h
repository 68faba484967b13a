// One compare channel of the FPGA compare module: eight setpoints, each a
// start position with a pulse width (a position distance or a time), a
// direction and a rearm mode, compared against the position of a chosen
// source (a feedback or an axis position), optionally within a modulo range.
// The channel keeps a copy of every setpoint, validates it before arming,
// programs the module's registers and converts to the source's user units.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CExpected.h"
#include "CFpgaControlModule.h"
#include "EStatus.h"

class CCommand;
class CCommandList;
class CFpgaCyclicDouble;
class CFpgaGeneralPurposeDouble;
class CUnits;
class IAxisManager;
class IFeedbackManager;

// The per-cycle position feed record of one channel.
struct CCompareSourceFeed
{
    std::uint32_t index = 0;
    CFpgaCyclicDouble* cyclic = nullptr;
    std::uint32_t work[4] = {};
    // Reads 0 until a source is applied.
    std::int64_t none = 0;
    const std::int64_t* source = &none;
};

struct CCompareSetpoint
{
    std::uint32_t control = 0;
    std::uint8_t direction = 3;
    std::uint8_t width_type = 0;  // 0 position, 1 time
    std::int64_t start = 0;
    std::int64_t pulse_end = 0;
    std::int64_t width = 0;
    std::uint32_t time_width = 0;  // ns
    std::uint8_t rearm = 0;
};

class CCompareChannel
{
public:
    static constexpr std::uint32_t MODULE_OFFSET = 0x5800;
    static constexpr std::uint16_t SETPOINTS = 8;
    // Register offsets within the window.
    static constexpr std::uint32_t REG_ENABLE = 0x000;
    static constexpr std::uint32_t REG_STATUS = 0x004;
    static constexpr std::uint32_t REG_CONTROL = 0x040;
    static constexpr std::uint32_t REG_POSITION = 0x080;
    static constexpr std::uint32_t REG_SOURCE_LOW = 0x0C0;
    static constexpr std::uint32_t REG_SOURCE_HIGH = 0x0C4;
    static constexpr std::uint32_t REG_MODULO_LOW = 0x0C8;
    static constexpr std::uint32_t REG_MODULO_HIGH = 0x0D0;
    static constexpr std::uint32_t REG_MODULO_BASE = 0x0D8;
    static constexpr std::uint32_t REG_START = 0x100;
    static constexpr std::uint32_t REG_PULSE_END = 0x180;
    // Control word bits of a setpoint.
    static constexpr std::uint32_t CONTROL_ARM = 0x1;
    static constexpr std::uint32_t CONTROL_SINGLE_SHOT = 0x2;
    static constexpr std::uint32_t CONTROL_WRAPPED = 0x4;
    static constexpr std::uint32_t CONTROL_POSITION_WIDTH = 0x8;
    static constexpr std::uint32_t DIRECTION_SHIFT = 5;

    // Writes 1 to the module's enable register. Runs on main at start-up.
    CCompareChannel(std::uint16_t number, CFpgaGeneralPurposeDouble& bus, CFpgaCyclicDouble* cyclic,
                    IAxisManager& axes, IFeedbackManager& feedbacks);
    virtual ~CCompareChannel() = default;
    CCompareChannel(const CCompareChannel&) = delete;
    CCompareChannel& operator=(const CCompareChannel&) = delete;

    // The sixteen CMP#.* keywords. Runs on main at start-up.
    void RegisterCommands(CCommandList& list);

    // Source 1-5 (a feedback) or 11-12 (an axis position); 3 for others or a
    // missing feedback or axis. Also re-applies the current source.
    EStatus SetSource(std::uint8_t source);
    std::uint8_t GetSource() const { return m_source; }
    EStatus SetModulo(bool on);
    bool IsModuloEnabled() const { return m_modulo_enabled; }
    EStatus SetModuloValue1(std::int64_t value) { return SetModuloValue(m_modulo_value1, value); }
    EStatus SetModuloValue2(std::int64_t value) { return SetModuloValue(m_modulo_value2, value); }
    std::int64_t GetModuloValue1() const { return m_modulo_value1; }
    std::int64_t GetModuloValue2() const { return m_modulo_value2; }
    EStatus ValidateSetpoint(std::uint16_t index) const;
    EStatus ArmSetpoint(std::uint16_t index);
    EStatus DisarmSetpoint(std::uint16_t index);
    // Mode 2 arms the setpoint and answers the arming check. While a
    // parameter load runs the mode is only stored and the setpoint noted:
    // the load arms it when it ends (SettleLoadedSetpoints), whatever the
    // order of its lines, unless it is disarmed before.
    EStatus SetRearm(std::uint16_t index, std::uint8_t mode);
    // After a parameter reset: every setpoint disarmed, as at start (the
    // arming is not a saved value). The first failing write's status.
    EStatus DisarmSetpoints();
    // At the end of a parameter load, for what the load wrote: a setpoint
    // that a rearm mode 2 write asked to arm (and nothing disarmed since) is
    // armed when its settings pass the arming check and disarmed when they do
    // not; any other setpoint whose arming check the load put off (a write of
    // its width, start or the modulo settings) is disarmed when it fails the
    // check. Every other setpoint stays as it is. Nothing is answered; the
    // first failing write's status. Runs on the thread of the load.
    EStatus SettleLoadedSetpoints();
    EStatus SetDirection(std::uint16_t index, std::uint8_t direction);
    // The width and start writes store their value; one that leaves an armed
    // setpoint invalid answers the validation status, as arming it would.
    EStatus SetWidthType(std::uint16_t index, std::uint8_t type);
    // `t` in thousandths of a millisecond (microseconds).
    EStatus SetTimeWidth(std::uint16_t index, std::uint32_t t);
    EStatus SetWidthValue(std::uint16_t index, std::int64_t value);
    EStatus SetStartValue(std::uint16_t index, std::int64_t value);
    EStatus RefreshSetpoints(bool modulo_on);
    const CCompareSetpoint& GetSetpoint(std::uint16_t index) const { return m_setpoints[index - 1U]; }
    std::int64_t ReadComparePosition();
    std::int64_t GetSourceValue() const { return *m_feed.source; }
    // Bit `bit` of the status register, and its bits 16 to 23; a failed
    // read answers its status.
    CExpected<bool> StatusBit(std::uint32_t bit);
    // Whether the setpoint is armed: its bit of the status register, as
    // CMP#.ARM reads it. The write checks and the modulo refresh ask this
    // one question.
    CExpected<bool> IsArmed(std::uint16_t index) { return StatusBit(index - 1U); }
    CExpected<std::uint16_t> GetStates();
    void SetAdvanceTime(std::uint32_t t);
    std::uint32_t GetAdvanceTime() const { return m_advance_time; }
    CCompareSourceFeed& GetSourceFeed() { return m_feed; }
    std::uint16_t GetNumber() const { return m_number; }

private:
    EStatus SetModuloValue(std::int64_t& field, std::int64_t value);
    EStatus WriteControl(std::uint16_t index);
    // `status` when it is not 0 or a parameter load or reset runs; else the
    // validation status of the setpoint when it is armed, 0 when it is not.
    EStatus CheckArmedSetpoint(std::uint16_t index, EStatus status);
    // While a parameter load or reset runs: notes the setpoints (bit i - 1
    // for setpoint i) whose arming check the load's end makes, and answers
    // true; false while none runs.
    bool PutOffToLoadEnd(std::uint8_t setpoints);
    EStatus UpdatePulseEnd(std::uint16_t index);
    EStatus ApplyModuloToPulseEnd(std::uint16_t index);
    EStatus WritePulseEnd(std::uint16_t index);
    void UpdateUnits();
    CCompareSetpoint& Setpoint(std::uint16_t index) { return m_setpoints[index - 1U]; }
    static constexpr std::uint8_t ALL_SETPOINTS = 0xFF;
    static constexpr std::uint8_t SetpointBit(std::uint16_t index)
    {
        return static_cast<std::uint8_t>(1U << (index - 1U));
    }

    std::uint16_t m_number;
    CCompareSourceFeed m_feed;
    bool m_modulo_enabled = false;
    std::int64_t m_modulo_value1 = 0;
    std::int64_t m_modulo_value2 = 4294967296LL;
    std::uint16_t m_advance_shift = 17;
    std::uint32_t m_advance_time = 0;
    std::uint32_t m_advance_time_shifted = 0;
    std::array<std::int64_t, 4> m_history{};
    std::uint8_t m_history_flag = 0;
    CFpgaControlModule m_window;
    IAxisManager& m_axes;
    IFeedbackManager& m_feedbacks;
    std::uint8_t m_source = 1;
    // The feedback ids, then 10 + every axis id.
    std::vector<std::uint8_t> m_allowed_sources;
    // The units of the applied source, owned by its feedback channel or
    // axis; none before a source is applied.
    const CUnits* m_units = nullptr;
    // The keywords in source units (null until registration).
    std::array<CCommand*, 6> m_scaled_commands{};
    std::array<CCompareSetpoint, SETPOINTS> m_setpoints{};
    // What the running parameter load wrote, for its end (bit i - 1 for
    // setpoint i): the setpoints a rearm mode 2 write asked to arm, and
    // those whose arming check was put off. Touched on the thread of the
    // load (and the keyword thread, which is the same).
    std::uint8_t m_load_auto_arm = 0;
    std::uint8_t m_load_checks = 0;
};
