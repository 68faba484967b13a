// The names and descriptive attributes of the communication objects that the
// protocol core keeps in its own static entry table (error register, error
// history, SYNC, guarding, time stamp, emergency, heartbeat, SDO server).
// The core's entries carry values and limits only; the device description
// takes their names from here. Readers search front to back: the first
// matching record wins, so an ARRAY or RECORD found by index alone yields its
// header row.
#pragma once

#include <cstdint>
#include <span>

struct CommObjectDescription
{
    std::uint16_t index;
    std::uint8_t subIndex;
    const char* name;
    // 7 VAR, 8 ARRAY, 9 RECORD; 5 on the sub-index 0 rows.
    std::uint8_t objectCode;
    // "ro", "rw", or empty on ARRAY and RECORD header rows.
    const char* access;
    std::uint16_t bitSize;
    std::uint8_t dataType;
};

// The 27 records, in their fixed order.
std::span<const CommObjectDescription> GetCommObjectDescriptions();

// The first record of `index` (the header row of an ARRAY or RECORD), or null.
const CommObjectDescription* FindCommObjectDescription(std::uint16_t index);
// The first record of (index, sub-index), or null.
const CommObjectDescription* FindCommObjectDescription(std::uint16_t index, std::uint8_t sub_index);
