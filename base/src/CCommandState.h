// The command word of one axis: which operation mode the control loops run
// (torque, velocity, position) and which command source drives the axis
// (service channel, fieldbus, electronic gearing, analog input, gantry
// master). Keyword writes apply at once and tell the observers; requests
// only mark the word pending for the cyclic code to apply.
#pragma once

#include <cstdint>
#include <vector>

#include "CNotifierEnum.h"
#include "EStatus.h"

enum class CommandStateNotification : std::uint8_t
{
    Changed = 0
};

class CCommandState : public CNotifierEnum<CommandStateNotification>
{
public:
    static constexpr const char* ASSERT_PATH = "base/src/CCommandState";

    // Bits of the command word.
    enum ECommandState : std::uint16_t
    {
        OP_TORQUE = 0x0001,
        OP_VELOCITY = 0x0002,
        OP_POSITION = 0x0004,
        OP_MASK = 0x0007,
        PENDING_OTHER = 0x0040,
        PENDING_OP_MODE = 0x0080,
        SOURCE_SERVICE = 0x0100,
        SOURCE_FIELDBUS = 0x0200,
        SOURCE_GEARING = 0x0400,
        SOURCE_ANALOG = 0x0800,
        SOURCE_GANTRY = 0x1000,
        SOURCE_RESERVED = 0x2000,
        SOURCE_MASK = 0x3F00,
        PENDING_SOURCE = 0x8000,
        PENDING_MASK = 0x80C0,
        APPLIED_MASK = 0x3F07
    };

    // Command-source indexes (texts of "Axis Command Source Description").
    enum CmdSource : std::uint8_t
    {
        Service = 0,
        Fieldbus = 1,
        ElectronicGearing = 2,
        Analog = 3,
        Gantry = 4
    };
    enum OpMode : std::uint8_t
    {
        Torque = 0,
        Velocity = 1,
        Position = 2
    };

    static constexpr std::uint16_t INITIAL_WORD = 0x0101;
    static constexpr std::uint8_t HIGHEST_OP_MODE = 2;

    CCommandState(std::uint16_t axis_id, bool analog_source);
    ~CCommandState() override = default;

    // 0, 1, 2 for op bits 0x1, 0x2, 0x4; anything else asserts.
    std::uint8_t GetOpMode() const;
    // 0..5 for source bits 0x100..0x2000; anything else asserts.
    std::uint8_t GetCommandSource() const;
    static std::uint16_t SourceToBit(std::uint8_t index);
    std::uint16_t GetCommandWord() const { return static_cast<std::uint16_t>(m_word & APPLIED_MASK); }
    // The whole word, pending bits included.
    std::uint16_t GetRawWord() const { return m_word; }
    std::uint16_t GetRequestedWord() const { return m_requested; }
    std::uint16_t GetAppliedCopy() const { return m_applied; }
    bool IsGantrySource() const { return (m_word & SOURCE_GANTRY) != 0; }
    bool HasPending() const { return (m_word & PENDING_MASK) != 0; }

    EStatus RequestOpMode(std::uint8_t index);
    // 0x8005 while a change is pending, 2 when nothing changes, else 1.
    std::uint16_t RequestCommandWord(std::uint16_t word);
    void ApplyCommand(std::uint16_t source_bit, std::uint16_t op_bit);
    static EStatus ValidateCommandWord(std::uint16_t word);
    void NotifyObservers() { Notify(CommandStateNotification::Changed); }

    std::uint8_t GetHighestOpMode() const { return m_highest_op_mode; }
    bool HasAnalogSource() const { return m_analog_source != 0; }
    const std::vector<std::uint8_t>& GetAllowedSources() const { return m_allowed_sources; }
    // 0, 1 and 2; 3 with analog inputs or outputs; 4 above axis 1.
    void FillAllowedSources();

private:
    std::uint16_t m_axis_id;
    std::uint8_t m_analog_source;
    std::uint16_t m_applied = INITIAL_WORD;
    // Debug variable "u16_CurrOpCmd".
    std::uint16_t m_word = INITIAL_WORD;
    std::uint16_t m_requested = 0;
    std::uint32_t m_extra_word = 0;
    std::uint16_t m_extra_half = 0;
    std::uint32_t m_state = 0;
    std::uint8_t m_highest_op_mode = HIGHEST_OP_MODE;
    std::vector<std::uint8_t> m_allowed_sources;
};
