// The far side of a smart feedback adapter's link for tests: while "up",
// every register request is answered at once from a table and each write is
// logged; otherwise the requests fail as on a link that never came up.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "CExternalModuleMaster.h"

class SimulatedAdapterLink : public CExternalModuleMaster
{
public:
    using CExternalModuleMaster::CExternalModuleMaster;
    bool IsLinkUp() override { return up; }
    EStatus Read(std::uint32_t address, std::uint32_t& destination) override
    {
        if (!up) {
            return CmdStatus::CommunicationError;
        }
        destination = registers[address];
        return 0;
    }
    EStatus Write(std::uint32_t address, std::uint32_t value) override
    {
        if (!up) {
            return CmdStatus::CommunicationError;
        }
        registers[address] = value;
        writes.emplace_back(address, value);
        return 0;
    }

    // The value is right-aligned: its low bytes go to the enabled lanes.
    EStatus WriteMasked(std::uint32_t address, std::uint32_t value, std::uint8_t byte_enables) override
    {
        if (!up) {
            return CmdStatus::CommunicationError;
        }
        std::uint32_t word = registers[address];
        for (unsigned lane = 0; lane < 4; ++lane) {
            if ((byte_enables & (1U << lane)) != 0) {
                word = (word & ~(0xFFU << (8 * lane))) | ((value & 0xFFU) << (8 * lane));
                value >>= 8;
            }
        }
        registers[address] = word;
        writes.emplace_back(address, word);
        return 0;
    }

    bool up = false;
    std::map<std::uint32_t, std::uint32_t> registers;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
};
