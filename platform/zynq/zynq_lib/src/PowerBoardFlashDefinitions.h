// The sector layout of the power board's serial flash: where the FPGA images
// and the hardware-description files live. Layout 0 is the 8-megabit flash,
// layout 1 the 16-megabit one.
#pragma once

#include <cstdint>

struct PowerBoardFlashDefinitions
{
    // Any layout other than 0 or 1 is a broken invariant.
    explicit PowerBoardFlashDefinitions(std::uint32_t layout);

    std::uint32_t resident_first_sector;
    std::uint32_t operational_first_sector;
    std::uint32_t eds_first_sector;
    std::uint32_t factory_eds_sector;
    std::uint32_t updateable_eds_sector;
    std::uint32_t spare_first_sector;
    std::uint32_t spare_last_sector;
    std::uint32_t last_sector;
    std::uint32_t page_size;
    std::uint32_t sector_size;
    std::uint32_t flash_megabits;
    std::uint32_t flash_megabits_sector_size;
    std::uint32_t resident_size;
    std::uint32_t operational_size;
    std::uint32_t factory_eds_size;
    std::uint32_t updateable_eds_size;
    std::uint32_t resident_address;
    std::uint32_t operational_address;
    std::uint32_t factory_eds_address;
    std::uint32_t updateable_eds_address;
    std::uint32_t spare_address;
};
