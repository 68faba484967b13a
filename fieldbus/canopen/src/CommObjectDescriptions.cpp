#include "CommObjectDescriptions.h"

#include <array>

namespace {

constexpr std::array<CommObjectDescription, 27> kCommObjectDescriptions_Table{{
    {0x1001, 0, "Error register", 7, "ro", 8, 5},
    {0x1003, 0, "Pre-defined error field", 8, "", 0, 7},
    {0x1003, 0, "Number of errors", 5, "rw", 8, 5},
    {0x1003, 1, "Standard error field 1", 7, "ro", 32, 7},
    {0x1003, 2, "Standard error field 2", 7, "ro", 32, 7},
    {0x1003, 3, "Standard error field 3", 7, "ro", 32, 7},
    {0x1003, 4, "Standard error field 4", 7, "ro", 32, 7},
    {0x1003, 5, "Standard error field 5", 7, "ro", 32, 7},
    {0x1003, 6, "Standard error field 6", 7, "ro", 32, 7},
    {0x1003, 7, "Standard error field 7", 7, "ro", 32, 7},
    {0x1003, 8, "Standard error field 8", 7, "ro", 32, 7},
    {0x1003, 9, "Standard error field 9", 7, "ro", 32, 7},
    {0x1003, 10, "Standard error field 10", 7, "ro", 32, 7},
    {0x1005, 0, "COB-ID SYNC", 7, "rw", 32, 7},
    {0x1006, 0, "Communication cycle period", 7, "rw", 32, 7},
    {0x100C, 0, "Guard time", 7, "rw", 16, 6},
    {0x100D, 0, "Life time factor", 7, "rw", 8, 5},
    {0x1012, 0, "COB-ID Time Stamp", 7, "rw", 32, 7},
    {0x1014, 0, "COB-ID EMCY", 7, "rw", 32, 7},
    {0x1016, 0, "Consumer heartbeat time", 8, "", 0, 7},
    {0x1016, 0, "Highest sub-index supported", 5, "ro", 8, 5},
    {0x1016, 1, "Consumer heartbeat time", 7, "rw", 32, 7},
    {0x1017, 0, "Producer heartbeat time", 7, "rw", 16, 6},
    {0x1200, 0, "SDO server parameter 1", 9, "", 0, 9},
    {0x1200, 0, "Highest sub-index supported", 5, "ro", 8, 5},
    {0x1200, 1, "COB-ID client to server (rx)", 7, "ro", 32, 7},
    {0x1200, 2, "COB-ID server to client (tx)", 7, "ro", 32, 7},
}};

}  // namespace

std::span<const CommObjectDescription> GetCommObjectDescriptions()
{
    return kCommObjectDescriptions_Table;
}

const CommObjectDescription* FindCommObjectDescription(std::uint16_t index)
{
    for (const CommObjectDescription& record : kCommObjectDescriptions_Table) {
        if (record.index == index) {
            return &record;
        }
    }
    return nullptr;
}

const CommObjectDescription* FindCommObjectDescription(std::uint16_t index, std::uint8_t sub_index)
{
    for (const CommObjectDescription& record : kCommObjectDescriptions_Table) {
        if (record.index == index && record.subIndex == sub_index) {
            return &record;
        }
    }
    return nullptr;
}
