#include "../src/CEtherCatPdo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EtherCatSlave.h"
#include "ScopedLogCapture.h"

namespace {

const std::string kControlLine2 =
    "FAILED BECAUSE TRUE: ((m_fpga_fbus.ReadU16(Addr_Sync_Manager2_Ctrl_Stat_Register) & MSK_SM_CONTROL) != "
    "(sync2.control_register & MSK_SM_CONTROL))";

TEST(EtherCatPdo, ProcessDataSyncManagersAreCheckedAgainstTheImage)
{
    struct SCase
    {
        const char* what;
        std::uint8_t sm;
        std::uint16_t start;
        std::uint16_t length;
        std::uint16_t control;
        std::uint16_t activate;
        bool valid;
        std::vector<std::string> lines;
    };
    const std::vector<SCase> cases = {
        {"SM2 as the image has it", 2, 0x1100, 6, 0x64, 1, true, {}},
        {"SM2 mode and direction 0", 2, 0x1100, 6, 0x60, 1, false, {kControlLine2}},
        {"SM2 elsewhere and disabled",
         2,
         0x1200,
         6,
         0x64,
         0,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address != sync2.physical_addr)",
          "FAILED BECAUSE TRUE: ((m_fpga_fbus.ReadU16(Addr_Sync_Manager2_Activate_PdiCtrl) & 0x0001) != "
          "(sync2.enable_synch_manager & 0x0001))"}},
        {"SM2 empty at an odd low address",
         2,
         0x0FFF,
         0,
         0x64,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman2_pdo_configured_length == 0x0000)",
          "FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address & 0x0001)",
          "FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address < 0x1000)"}},
        {"SM2 at the lowest start, elsewhere than the image",
         2,
         0x1000,
         6,
         0x64,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address != sync2.physical_addr)"}},
        {"SM2 below the lowest start",
         2,
         0x0FFE,
         6,
         0x64,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman2_pdo_command_start_address < 0x1000)"}},
        {"SM2 of a whole buffer", 2, 0x1100, 512, 0x64, 1, true, {}},
        {"SM2 longer than a buffer",
         2,
         0x1100,
         513,
         0x64,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman2_pdo_command_length > Pdo_Command_Buffer_Size)"}},
        {"SM2 of one byte", 2, 0x1100, 1, 0x64, 1, true, {}},
        {"SM2 control bits above the mode and direction", 2, 0x1100, 6, 0xF4, 1, true, {}},
        {"SM3 as the image has it", 3, 0x1300, 10, 0x20, 1, true, {}},
        {"SM3 of a whole buffer", 3, 0x1300, 512, 0x20, 1, true, {}},
        {"SM3 below the lowest start",
         3,
         0x0FFE,
         10,
         0x20,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman3_pdo_response_start_address < 0x1000)"}},
        {"SM3 elsewhere",
         3,
         0x1302,
         10,
         0x20,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman3_pdo_response_start_address != sync3.physical_addr)"}},
        {"SM3 longer than a buffer",
         3,
         0x1300,
         513,
         0x20,
         1,
         false,
         {"FAILED BECAUSE TRUE: (m_syncman3_pdo_configured_length > Pdo_Command_Buffer_Size)"}},
        {"SM3 control names the SM2 entry in its line",
         3,
         0x1300,
         10,
         0x24,
         1,
         false,
         {"FAILED BECAUSE TRUE: ((m_fpga_fbus.ReadU16(Addr_Sync_Manager3_Ctrl_Stat_Register) & MSK_SM_CONTROL) != "
          "(sync2.control_register & MSK_SM_CONTROL))"}},
        {"SM3 disabled has no line of its own", 3, 0x1300, 10, 0x20, 0, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EtherCatTest::CSlave slave;
        ScopedLogCapture log;
        slave.SetSyncManager(c.sm, c.start, c.length, c.control, c.activate);
        EtherCat::CEtherCatPdo& pdo = slave.controller.GetPdo();
        EXPECT_EQ(c.sm == 2 ? pdo.CheckSyncManager2() : pdo.CheckSyncManager3(), c.valid);
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            lines.push_back(line.substr(line.find("FAILED")));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(c.sm == 2 ? pdo.m_syncman2_pdo_configured_length : pdo.m_syncman3_pdo_configured_length, c.length);
    }
}

TEST(EtherCatPdo, TimingRecordKeepsExtremesCountAndStartDistance)
{
    EtherCat::TimingStatistics record;
    EXPECT_EQ(record.min, 0xFFFFFFFFU);
    record.Update(1000, 6000);
    EXPECT_EQ(record.max, 5000U);
    EXPECT_EQ(record.min, 5000U);
    EXPECT_EQ(record.time_delta, 5000U);
    EXPECT_EQ(record.count, 1U);
    // A second run across the clock's wrap.
    record.Update(0xFFFFFF00U, 100);
    EXPECT_EQ(record.time_delta, 356U);
    EXPECT_EQ(record.min, 356U);
    EXPECT_EQ(record.max, 5000U);
    EXPECT_EQ(record.count, 2U);
    EXPECT_EQ(record.start_time_delta, 0xFFFFFF00U - 1000U);
    EXPECT_EQ(record.start_time, 0xFFFFFF00U);
}

}  // namespace
