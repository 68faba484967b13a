// The software limit switch settings of one axis: an enable value and two
// position limits ("AXIS#.SWLS.EN", "AXIS#.SWLS.LIMIT0", "AXIS#.SWLS.LIMIT1").
// The comparison with the position is the block model's; the enable values
// 1 to 3 are only stored.
#pragma once

#include <cstdint>

class CAxisCommandData;
class CCommandList;

class CSwLimitSwitch
{
public:
    using SoftwareLimitEnable = std::uint8_t;
    // Sixteen revolutions.
    static constexpr std::int64_t DEFAULT_LIMIT1 = std::int64_t{16} << 32;

    explicit CSwLimitSwitch(std::uint16_t axis_id) : m_axis_id(axis_id) {}
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // Registers the three keywords (runs on main).
    void RegisterCommands(CCommandList& list, CAxisCommandData& data);
    SoftwareLimitEnable GetEnable() const { return m_enable; }
    std::int64_t GetLimit0() const { return m_limit0; }
    std::int64_t GetLimit1() const { return m_limit1; }

private:
    SoftwareLimitEnable m_enable = 0;
    std::int64_t m_limit0 = 0;
    std::int64_t m_limit1 = DEFAULT_LIMIT1;
    std::uint16_t m_axis_id;
};
