#include "BuildModelStringList.h"
#include "CModelNumber.h"
#include "EdsGenerator/CParameter.h"
#include "EdsGenerator/CPowerFactoryParams.h"
#include "EdsGenerator/CPowerUpdateableParams.h"
#include "EdsGenerator/PowerBoardTable.h"
#include "EdsTestHelpers.h"
#include "ModelCodes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace EdsGenerator
{
namespace
{
using EdsTest::ErrorText;
using EdsTest::Find;
using EdsTest::Names;
using EdsTest::Values;
using Texts = std::vector<std::string>;

// The table's rows of one file, in order.
Texts TableNames(const std::string& file)
{
    Texts names;
    for (std::size_t row = 1; row < PowerBoardTable().size(); ++row) {
        if (PowerBoardTable()[row][0] == file) {
            names.push_back(PowerBoardTable()[row][1]);
        }
    }
    return names;
}

std::string ArraySizeOf(const std::string& file, const std::string& name)
{
    for (const auto& row : PowerBoardTable()) {
        if (row[0] == file && row[1] == name) {
            return row[3];
        }
    }
    return {};
}

TEST(PowerBoardTable, HeaderAndShape)
{
    const CsvTable& table = PowerBoardTable();
    ASSERT_EQ(table.size(), 64u);
    for (const auto& row : table) {
        EXPECT_EQ(row.size(), 16u) << row[1];
    }
    CsvRow header{"File", "Name", "DataType", "ArraySize", "Units"};
    for (const auto& code : ModelCodes::PowerBoardCodes()) {
        header.push_back(code);
    }
    EXPECT_EQ(table[0], header);
    EXPECT_EQ(TableNames("PwrFactoryParams").size(), 36u);
    EXPECT_EQ(TableNames("PwrUpdateableParams").size(), 27u);
}

// Every board of the table, as a standard drive with that power field: both
// sets build, hold every row of their file in order, and every array has the
// size its row names.
TEST(PowerBoardTable, EveryBoardColumnBuildsBothSets)
{
    for (const auto& code : ModelCodes::PowerBoardCodes()) {
        SCOPED_TRACE(code);
        const CModelNumber model("VRX7T-SPE-" + code + "-A100-0000");
        const EdsGenerator::CPowerFactoryParams factory(model, PowerBoardTable());
        const EdsGenerator::CPowerUpdateableParams updateable(model, PowerBoardTable());
        EXPECT_EQ(Names(factory), TableNames("PwrFactoryParams"));
        EXPECT_EQ(Names(updateable), TableNames("PwrUpdateableParams"));

        const auto sensors = std::stoul(Values(factory, "TempSensor.Count").at(0));
        const auto fans = std::stoul(Values(factory, "Fan").at(0));
        for (const auto* set : {static_cast<const CParameterFile*>(&factory),
                                static_cast<const CParameterFile*>(&updateable)}) {
            const std::string file = set == &factory ? "PwrFactoryParams" : "PwrUpdateableParams";
            for (const auto& parameter : set->Parameters()) {
                const std::string size = ArraySizeOf(file, parameter->Name());
                const std::size_t expected = size == "AxisCount"        ? model.m_axis_count
                                             : size == "TempSensor.Count" ? sensors
                                             : size == "Fan"              ? fans
                                                                          : std::stoul(size);
                EXPECT_EQ(parameter->Values().size(), expected) << parameter->Name();
            }
        }
        // The rated current the decoder gives is the board's continuous current.
        for (const auto& value : Values(factory, "ICont")) {
            EXPECT_EQ(value, std::to_string(model.m_current * 1000));
        }
        Texts axes;
        for (int axis = 1; axis <= model.m_axis_count; ++axis) {
            axes.push_back(std::to_string(axis));
        }
        EXPECT_EQ(Values(factory, "ILoopId"), axes);
        EXPECT_EQ(Values(updateable, "ILoopId"), axes);
    }
}

TEST(PowerBoardTable, FirstListModelGivesSingleAxisSets)
{
    const CModelNumber model(BuildModelStringList().front());
    const EdsGenerator::CPowerFactoryParams factory(model, PowerBoardTable());
    const EdsGenerator::CPowerUpdateableParams updateable(model, PowerBoardTable());
    EXPECT_EQ(factory.Parameters().size(), 36u);
    EXPECT_EQ(updateable.Parameters().size(), 27u);
    for (const char* name : {"ILoopId", "IPeak", "ICont", "IuScale", "IvScale", "CurrentSensorType"}) {
        EXPECT_EQ(Values(factory, name).size(), 1u) << name;
    }
    for (const char* name : {"ILoopId", "TemperatureFault", "TemperatureWarning", "PwmDeadTime",
                             "IPeakPercent", "PwmFrequency", "PwmFrequencyHigh"}) {
        EXPECT_EQ(Values(updateable, name).size(), 1u) << name;
    }
    // Every array sized by the axis count holds one value on this board.
    for (const auto* set : {static_cast<const CParameterFile*>(&factory),
                            static_cast<const CParameterFile*>(&updateable)}) {
        const std::string file = set == &factory ? "PwrFactoryParams" : "PwrUpdateableParams";
        for (const auto& parameter : set->Parameters()) {
            if (ArraySizeOf(file, parameter->Name()) == "AxisCount") {
                EXPECT_EQ(parameter->Values().size(), 1u) << parameter->Name();
            }
        }
    }
    EXPECT_EQ(Values(factory, "ICont"), Texts{"3000"});
    EXPECT_EQ(Find(factory, "IPeak")->Data(), (std::vector<std::uint8_t>{0x28, 0x23, 0, 0}));
    EXPECT_EQ(factory.SetKind(), 1);
    EXPECT_EQ(updateable.SetKind(), 2);
    EXPECT_TRUE(factory.IsUnitSpecific(*Find(factory, "GateDriveDelayWL")));
    EXPECT_FALSE(factory.IsUnitSpecific(*Find(factory, "Fan")));
    EXPECT_FALSE(updateable.IsUnitSpecific(*Find(updateable, "FanFullSpeed")));
    EXPECT_EQ(factory.SetKeywordName(), "HW.EDSPARAM");
    EXPECT_EQ(factory.ProgramKeywordName(), "HW.PROGRAMEDS");
}

TEST(PowerBoardTable, HighestRatedBoardHasTwoFans)
{
    const CModelNumber model("VRX7T-SPE-4V24S-A100-0000");
    const EdsGenerator::CPowerUpdateableParams updateable(model, PowerBoardTable());
    for (const char* name : {"FanMinDutyCycle", "FanDecelTime", "FanDutyOverSpeedRatio"}) {
        EXPECT_EQ(Values(updateable, name).size(), 2u) << name;
    }
    EXPECT_EQ(Values(updateable, "FanTempSensors"), (Texts{"11", "11"}));
}

TEST(PowerBoardTable, CentralSupplyAndNoPowerStageBoards)
{
    const CModelNumber supply("VRX7T-LCE-4V20Z-A000-0000");
    const EdsGenerator::CPowerFactoryParams factory(supply, PowerBoardTable());
    EXPECT_EQ(Values(factory, "ICont"), (Texts{"6000", "6000"}));
    const EdsGenerator::CPowerUpdateableParams updateable(supply, PowerBoardTable());
    EXPECT_EQ(Values(updateable, "PwmDeadTime").size(), 2u);

    const CModelNumber unpowered("VRX7T-SPN-0V00D-A100-0000");
    const CModelNumber smallest_dual("VRX7T-SPE-2V03D-A100-0000");
    EXPECT_EQ(Names(EdsGenerator::CPowerFactoryParams(unpowered, PowerBoardTable())),
              Names(EdsGenerator::CPowerFactoryParams(smallest_dual, PowerBoardTable())));
    for (const auto* name : {"ICont", "IPeak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Values(EdsGenerator::CPowerFactoryParams(unpowered, PowerBoardTable()), name),
                  Values(EdsGenerator::CPowerFactoryParams(smallest_dual, PowerBoardTable()), name));
    }
}

TEST(PowerBoardTable, BoardMissingFromTheTableStopsTheRead)
{
    for (const std::string code : {"2V24S", "4V40S", "2V12D"}) {
        SCOPED_TRACE(code);
        const CModelNumber model("VRX7T-SPE-" + code + "-A100-0000");
        EXPECT_EQ(ErrorText<std::runtime_error>(
                      [&] { EdsGenerator::CPowerFactoryParams set(model, PowerBoardTable()); }),
                  "Could not find " + code + " in header row of csv file");
    }
}
} // namespace
} // namespace EdsGenerator
