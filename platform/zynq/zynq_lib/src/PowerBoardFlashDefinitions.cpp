#include "PowerBoardFlashDefinitions.h"

#include "AssertException.h"
#include "CFlashDriver.h"

PowerBoardFlashDefinitions::PowerBoardFlashDefinitions(std::uint32_t layout)
{
    VRX_ASSERT_AT(layout <= 1, "platform/zynq/zynq_lib/src/PowerBoardFlashDefinitions", 97);
    const bool large = layout == 1;
    resident_first_sector = 0;
    operational_first_sector = large ? 9 : 6;
    eds_first_sector = large ? 30 : 12;
    factory_eds_sector = large ? 30 : 12;
    updateable_eds_sector = large ? 31 : 13;
    spare_first_sector = large ? 18 : 14;
    spare_last_sector = large ? 29 : 15;
    last_sector = large ? 31 : 15;
    page_size = CFlashDriver::PAGE_SIZE;
    sector_size = CFlashDriver::SECTOR_SIZE;
    flash_megabits = large ? 16 : 8;
    flash_megabits_sector_size = flash_megabits * sector_size;
    resident_size = large ? 0x90000 : 0x60000;
    operational_size = resident_size;
    factory_eds_size = 0x10000;
    updateable_eds_size = 0x10000;
    resident_address = 0;
    operational_address = operational_first_sector * sector_size;
    factory_eds_address = factory_eds_sector * sector_size;
    updateable_eds_address = updateable_eds_sector * sector_size;
    spare_address = large ? 0x120000 : 0xE0000;
}
