// The Modbus register map of a two-axis drive started in process: each axis
// has its default block, DIN.STATES sits behind them, every mapped register
// reads, and the map's texts and values are in the NV checksum and survive a
// parameter save and load.
#include <gtest/gtest.h>

#include <string>

#include "DescribedTelnetDrive.h"

namespace {

constexpr const char* kModbusDriveCoreTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";

class ModbusDriveCoreTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    void TearDown() override { StopDescribed(); }
};

TEST_F(ModbusDriveCoreTest, TwoAxisDefaultMapReadsEveryRegister)
{
    StartDescribed(kModbusDriveCoreTwoAxisModel);
    const struct
    {
        const char* reg;
        const char* name;
    } cases[] = {
        {"40001", "AXIS1.PL.FB"},     {"40002", "AXIS1.PL.FB"},         {"40023", "AXIS1.MT.MOVE#0"},
        {"40034", "AXIS1.MT.CNTL#0"},   {"40035", "Empty"},               {"40051", "AXIS2.PL.FB"},
        {"40053", "AXIS2.VL.FBFILTER"}, {"40073", "AXIS2.MT.MOVE#0"},   {"40084", "AXIS2.MT.CNTL#0"},
        {"40101", "DIN.STATES"},      {"40102", "DIN.STATES"},          {"40103", "Empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(std::string("MODBUS.MAP ") + c.reg), c.name) << c.reg;
    }
    // Every register of the default map reads without error: each mapped
    // keyword exists on this drive and has a width the registers carry.
    const std::string data = Ask("MODBUS.DATA");
    EXPECT_EQ(data.find("Error"), std::string::npos) << data;
    EXPECT_NE(data.find("[40001] "), std::string::npos);
    EXPECT_NE(data.find("[40300] 0\r\n"), std::string::npos);
}

TEST_F(ModbusDriveCoreTest, ChangedMapAndSettingsAreRestoredFromTheSavedParameters)
{
    StartDescribed(kModbusDriveCoreTwoAxisModel);
    // The NV checksum covers the map's texts (its elements start at 40001).
    const std::string checksum = Ask("DRV.NVCHECK");
    ASSERT_EQ(checksum.find("Error"), std::string::npos) << checksum;
    ASSERT_EQ(Ask("MODBUS.MAP 40013 AXIS2.PL.FB"), "");
    EXPECT_NE(Ask("DRV.NVCHECK"), checksum);
    ASSERT_EQ(Ask("MODBUS.MAP 40001 Empty"), "");
    ASSERT_EQ(Ask("MODBUS.ENDIAN 1"), "");
    ASSERT_EQ(Ask("MODBUS.WATCHDOG 7"), "");
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("MODBUS.RSTMAP"), "");
    ASSERT_EQ(Ask("MODBUS.MAP 40013"), "Empty");
    ASSERT_EQ(Ask("MODBUS.MAP 40001"), "AXIS1.PL.FB");
    ASSERT_EQ(Ask("DRV.NVLOAD"), "");
    EXPECT_EQ(Ask("MODBUS.MAP 40013"), "AXIS2.PL.FB");
    EXPECT_EQ(Ask("MODBUS.MAP 40001"), "Empty");
    EXPECT_EQ(Ask("MODBUS.MAP 40002"), "AXIS1.PL.FB");
    EXPECT_EQ(Ask("MODBUS.ENDIAN"), "1");
    EXPECT_EQ(Ask("MODBUS.WATCHDOG"), "7 [s]");
    const std::string listing = Ask("DRV.NVLIST");
    EXPECT_NE(listing.find("\r\nMODBUS.MAP 40001 Empty\r\nMODBUS.MAP 40002 AXIS1.PL.FB\r\n"), std::string::npos);
    EXPECT_NE(listing.find("\r\nMODBUS.MAP 40013 AXIS2.PL.FB\r\n"), std::string::npos);
}

}  // namespace
