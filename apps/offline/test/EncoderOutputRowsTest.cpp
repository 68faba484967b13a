// Every encoder-emulation output of every listed model (the control board's
// channels, then one per smart feedback adapter) against the fieldbus
// parameter table and the object dictionary: channel n has the rows of
// instance n numbered base + n - 1, the Z rows only with a Z output, each on
// a registered keyword, and its record at 0x4600 + n - 1 binds the same
// keywords.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "BuildModelStringList.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CFieldbus.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CSystemInfo.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "StartedDriveCore.h"

namespace {

struct SEncoderOutputRow
{
    std::uint16_t keyword_id;
    std::uint16_t number;  // of channel 1
    std::uint8_t sub_index;  // of the output's record; 0: none
    bool z_output;
};

constexpr SEncoderOutputRow kEncoderOutputRows[] = {
    {69, 32000, 1, false},  // EEO#.DIR
    {70, 32005, 2, false},  // EEO#.LINES
    {67, 32010, 3, false},  // EEO#.MODE
    {71, 32015, 4, false},  // EEO#.PULSEWIDTH
    {66, 32020, 5, false},  // EEO#.SOURCE
    {68, 32025, 6, true},   // EEO#.ZMODE
    {72, 32030, 7, true},   // EEO#.ZOFFSET
    {74, 32040, 0, false},  // EEO#.P
    {75, 32045, 8, false},  // EEO#.PIN
    {76, 32050, 9, false},  // EEO#.POUT
    {77, 32055, 10, false}, // EEO#.STATUS
    {78, 32060, 11, false}, // EEO#.FAULTAXIS
};
constexpr std::uint16_t kEncoderOutputRecord = 0x4600;

using Row = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>;  // keyword id, instance, number

TEST(EncoderOutputRowsTest, EveryModelsOutputsHaveTheirRowsAndObjects)
{
    const std::vector<std::string> models = BuildModelStringList();
    ASSERT_FALSE(models.empty());
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        MemoryPowerBoardFiles files;
        StartedDriveCore drive([&files, &model](CDriveCore& core) { DescribeDrive(core, files, model.c_str()); });
        CDriveCore& core = drive.Core();
        ASSERT_NE(core.GetFieldbus(), nullptr);
        const std::vector<SEeoConfig> outputs = core.GetHwInterface().GetSystemInfo().GetEncoderOutputChannels();
        // The listed boards have no output of their own; each adapter adds one.
        EXPECT_EQ(outputs.size(), core.GetHwInterface().GetSystemInfo().GetAdapterCount());

        std::set<Row> expected;
        for (const SEeoConfig& output : outputs) {
            const std::uint16_t n = output.Id.Get();
            for (const SEncoderOutputRow& row : kEncoderOutputRows) {
                if (!row.z_output || output.ZId != 0) {
                    expected.insert({row.keyword_id, n, static_cast<std::uint16_t>(row.number + n - 1)});
                }
            }
        }
        std::set<Row> table;
        for (const FieldbusParameter& entry : core.GetFieldbus()->GetTable().Entries()) {
            for (const SEncoderOutputRow& row : kEncoderOutputRows) {
                if (entry.keyword_id == row.keyword_id) {
                    table.insert({entry.keyword_id, entry.instance, entry.parameter_number});
                    EXPECT_NE(core.GetCommandList().GetCommandInstance(entry.keyword_id, entry.instance), nullptr)
                        << "keyword " << entry.keyword_id << " instance " << entry.instance;
                }
            }
        }
        EXPECT_EQ(table, expected);

        // The record of each output binds the keywords of its rows; a Z
        // object of an output without Z output is a placeholder.
        const CanOpen::CObjectDictionary& dictionary =
            dynamic_cast<EtherCat::CEtherCat&>(*core.GetFieldbus()).GetStack().GetObjectDictionary();
        std::set<std::uint16_t> numbers;
        for (const SEeoConfig& output : outputs) {
            const std::uint16_t n = output.Id.Get();
            numbers.insert(n);
            const auto record = static_cast<std::uint16_t>(kEncoderOutputRecord + n - 1);
            for (const SEncoderOutputRow& row : kEncoderOutputRows) {
                if (row.sub_index == 0) {
                    continue;
                }
                SCOPED_TRACE("EEO" + std::to_string(n) + " sub-index " + std::to_string(row.sub_index));
                const CanOpen::CObject* object = dictionary.Find(record, row.sub_index);
                ASSERT_NE(object, nullptr);
                std::int64_t value = 0;
                const bool bound = object->ReadValue(value) == STATUS_SUCCESS;
                EXPECT_EQ(bound, expected.count({row.keyword_id, n, static_cast<std::uint16_t>(row.number + n - 1)}) != 0);
            }
        }
        for (std::uint16_t n = 1; n <= 8; ++n) {
            EXPECT_EQ(dictionary.Find(static_cast<std::uint16_t>(kEncoderOutputRecord + n - 1), 0) != nullptr,
                      numbers.count(n) != 0)
                << n;
        }
    }
}

}  // namespace
