// The fieldbus of a started drive, by the model's fieldbus letter: the
// factory's choice, its keywords and its table.
#include <gtest/gtest.h>

#include <string>

#include "CAxis.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CFieldbus.h"
#include "CFieldbusAsciiBuffer.h"
#include "DescribedDrive.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* TEXT_DUMMY = "creating analog dummy object";

TEST(FieldbusStartTest, BoardsWithoutEtherCatGetTheDummyWithoutKeywords)
{
    const struct
    {
        const char* model;
        int type;
    } cases[] = {
        {"VRX7T-SPC-2V03D-A100-0000", 3},
        {"VRX7T-SPI-2V03D-A100-0000", 4},
        {"VRX7T-SPP-2V03D-A100-0000", 5},
        {"VRX7T-SPN-2V03D-A100-0000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ScopedLogCapture log;
        MemoryPowerBoardFiles files;
        {
            StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, c.model); });
            CFieldbus& fieldbus = *drive.Core().GetFieldbus();
            EXPECT_EQ(fieldbus.GetType(), 0);
            EXPECT_FALSE(drive.Core().GetCommandList().FindCommand("FBUS.TYPE").HasValue());
            EXPECT_FALSE(drive.Core().GetCommandList().IsInstanceAvailable(CFieldbus::ID_SAMPLE_PERIOD, 1));
            // The table is filled for every fieldbus object.
            EXPECT_FALSE(fieldbus.GetTable().Entries().empty());
        }
        const std::string line = "Failed creating fieldbus " + std::to_string(c.type) + ", " + TEXT_DUMMY;
        EXPECT_EQ(log.Count(line), c.type != 0 ? 1u : 0u);
        EXPECT_EQ(log.Count(TEXT_DUMMY), c.type != 0 ? 1u : 0u);
    }
}

TEST(FieldbusStartTest, EtherCatBoardGetsItsFieldbusWithTheRestoredSamplePeriod)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000"); });
    CDriveCore& core = drive.Core();
    CFieldbus& fieldbus = *core.GetFieldbus();
    EXPECT_EQ(fieldbus.GetType(), FieldbusTypes::ETHERCAT);
    ASSERT_NE(core.GetFieldbusAsciiBuffer(), nullptr);
    // The NV restore wrote the default period: 32 ticks, time base 8 on the axes.
    EXPECT_EQ(fieldbus.GetCycleTime(), 32u);
    for (std::uint8_t axis = 1; axis <= core.GetAxisManager().GetAxisCount(); ++axis) {
        EXPECT_EQ(core.GetAxisManager().GetAxis(CId(axis))->GetMotion().GetInterpolation().GetTimeBase(), 8u);
    }
    // Every row with an object names a keyword that exists, per-axis rows on
    // every axis; the table is in order.
    const CCommandList& list = core.GetCommandList();
    const auto& rows = fieldbus.GetTable().Entries();
    std::uint16_t previous = 0;
    for (const FieldbusParameter& row : rows) {
        EXPECT_GE(row.parameter_number, previous);
        previous = row.parameter_number;
        if (row.object == 0) {
            continue;
        }
        const std::uint16_t instances = row.per_axis != 0 ? core.GetAxisManager().GetAxisCount() : 1;
        for (std::uint16_t instance = 1; instance <= instances; ++instance) {
            EXPECT_TRUE(list.IsInstanceAvailable(row.keyword_id, instance))
                << row.keyword_id << " instance " << instance;
        }
    }
}

TEST(FieldbusStartTest, TwentyStartsAndStopsWithoutFieldbus)
{
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        MemoryPowerBoardFiles files;
        StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, "VRX7T-SPN-2V03D-A100-0000"); });
        ASSERT_TRUE(drive.IsTelnetStarted());
        EXPECT_EQ(drive.Core().GetFieldbus()->GetType(), 0);
    }
}

}  // namespace
