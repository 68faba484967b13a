// The fieldbus parameter table: every keyword a fieldbus may expose, with the
// parameter number the fieldbus knows it by, the CANopen object that carries
// it (where it has one), whether it exists once per axis, its instance and how
// it may travel in cyclic process data. Filled once by the fieldbus factory,
// extended by the block-model mapping check, read only afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a keyword may be mapped into cyclic process data.
struct FieldbusCyclicInfo
{
    // 0 not cyclic, 1 written cyclically by the master, 2 read cyclically.
    static constexpr std::uint32_t NOT_CYCLIC = 0;
    static constexpr std::uint32_t WRITTEN_BY_MASTER = 1;
    static constexpr std::uint32_t READ_BY_MASTER = 2;

    std::uint32_t kind = NOT_CYCLIC;
    // The keyword id of the rows that name their own keyword here; 0 in most.
    std::uint16_t keyword_id = 0;
    std::uint8_t is_signed = 0;
    std::uint8_t wide = 0;
    // 1: the descriptor holds data.
    std::uint8_t present = 0;
};

// One entry of the table.
struct FieldbusParameter
{
    std::uint16_t keyword_id = 0;
    // 1: one keyword per axis; a consumer makes one object per axis.
    std::uint8_t per_axis = 0;
    std::uint16_t instance = 1;
    // Empty except in the DRV.RUNTIME and FB#.FAULTS entries.
    std::string name;
    // Bits 0-15 the CANopen object index, 16-23 the sub-index, 24-31 the
    // milli-unit mode; 0: no object.
    std::uint32_t object = 0;
    // The table's order key; 0 for the few rows without a number.
    std::uint16_t parameter_number = 0;
    FieldbusCyclicInfo cyclic;

    static constexpr std::uint32_t MakeObject(std::uint16_t index, std::uint8_t sub_index, std::uint8_t milli_mode = 0)
    {
        return static_cast<std::uint32_t>(index) | (static_cast<std::uint32_t>(sub_index) << 16) |
               (static_cast<std::uint32_t>(milli_mode) << 24);
    }
    std::uint16_t ObjectIndex() const { return static_cast<std::uint16_t>(object & 0xFFFFU); }
    std::uint8_t ObjectSubIndex() const { return static_cast<std::uint8_t>((object >> 16) & 0xFFU); }
    std::uint8_t MilliUnitMode() const { return static_cast<std::uint8_t>(object >> 24); }
};

class CFieldbusTable
{
public:
    CFieldbusTable() = default;
    virtual ~CFieldbusTable() { m_entries.clear(); }
    CFieldbusTable(const CFieldbusTable&) = delete;
    CFieldbusTable& operator=(const CFieldbusTable&) = delete;

    std::vector<FieldbusParameter>& Entries() { return m_entries; }
    const std::vector<FieldbusParameter>& Entries() const { return m_entries; }

private:
    std::vector<FieldbusParameter> m_entries;
};
