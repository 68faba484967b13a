// Offset state of the measured phase currents U and V of each power stage
// that feeds an axis's current loop (one stage, or two paralleled stages on
// axis 1), and the switch that turns automatic offset nulling off.
#pragma once

#include <array>
#include <cstdint>

class CCommandList;
class CFpgaCurrentLoop;

class CCurrentFeedback
{
public:
    struct SStage
    {
        CFpgaCurrentLoop* loop = nullptr;
        std::uint16_t sample_count = 0;
        std::int32_t accumulator_u = 0;
        std::int32_t accumulator_v = 0;
        std::int16_t offset_u = 0;
        std::int16_t offset_v = 0;
        std::uint8_t adjusted_u = 0;
        std::uint8_t adjusted_v = 0;
    };

    CCurrentFeedback(std::uint16_t axis_id, CFpgaCurrentLoop* first);
    CCurrentFeedback(std::uint16_t axis_id, CFpgaCurrentLoop* first, CFpgaCurrentLoop* second);
    // Registered by address as debug variables: neither copied nor moved.
    CCurrentFeedback(const CCurrentFeedback&) = delete;
    CCurrentFeedback& operator=(const CCurrentFeedback&) = delete;

    // "AXIS#.IL.DISABLEFBOFFSET" (instance = axis id). Runs at start-up on main.
    void RegisterCommands(CCommandList& list);

    bool IsOffsetNullDisabled() const { return disable_offset_null != 0; }
    // The offset nulling of every stage: takes the offsets and sets the
    // adjusted flags (unless nulling is switched off). The simulated stages
    // carry no current at rest, so their offsets are zero and taken at once;
    // the constructor runs it.
    void NullOffsets();
    // True once the offsets are adjusted: U and V of the first stage with one
    // stage, of both stages otherwise. Axis enable waits for it.
    bool AreOffsetsAdjusted() const;
    std::uint8_t GetStageCount() const { return m_stage_count; }
    const SStage& GetStage(std::uint8_t index) const { return m_stages.at(index); }
    SStage& GetStage(std::uint8_t index) { return m_stages.at(index); }

private:
    // The offsets and adjusted flags of each stage and the nulling switch,
    // class "CCurrentFeedback", instance = axis id.
    void RegisterDebugVariables();

    std::uint16_t m_axis_id;
    std::uint8_t disable_offset_null = 0;
    std::uint32_t m_reserved = 0;
    // 30 % and 2 % of the phase-current full scale (9775 counts).
    std::int32_t m_offset_limit = 2932;
    std::int32_t m_offset_tolerance = 195;
    std::uint8_t m_stage_count;
    std::array<SStage, 2> m_stages{};
};
