#include <gtest/gtest.h>

#include "FlashLogFixture.h"

using RecordFileTest = FlashLogTest;

namespace {
constexpr std::uint32_t SECTOR = 65536;
}

TEST_F(RecordFileTest, RecordsFillSectorsAndThePositionSurvivesARestart)
{
    ASSERT_TRUE(manager->IsOpen());
    std::uint32_t size = 0;
    ASSERT_EQ(manager->GetFile()->GetSize(size), 0);
    EXPECT_EQ(size, 3 * SECTOR);  // a new log file gets three sectors
    EXPECT_EQ(manager->GetWritePosition(), 0u);

    Store(Record(100, 0x01));
    EXPECT_EQ(FileBytes(0, 2), (std::vector<std::uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(FileBytes(2, 100), Record(100, 0x01));
    EXPECT_EQ(manager->GetWritePosition(), 102u);

    for (int i = 1; i < 655; ++i) {
        Store(Record(100, 0x02));
    }
    EXPECT_EQ(manager->GetWritePosition(), 65502u);
    Store(Record(100, 0x03));  // 34 bytes left: the record goes to sector 1
    EXPECT_EQ(FileBytes(0, 2), (std::vector<std::uint8_t>{0x00, 0x00}));
    EXPECT_EQ(FileBytes(SECTOR, 2), (std::vector<std::uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(FileBytes(65538, 100), Record(100, 0x03));
    EXPECT_EQ(manager->GetWritePosition(), 65638u);

    for (int i = 0; i < 10; ++i) {
        Store(Record(100, 0x04));
    }
    const std::uint32_t before = manager->GetWritePosition();
    Restart();
    EXPECT_EQ(manager->GetWritePosition(), before);
    Store(Record(100, 0x05));
    EXPECT_EQ(FileBytes(before, 100), Record(100, 0x05));
}

TEST_F(RecordFileTest, ARecordIsStoredAsGivenAndOnlyItsLengthIsChecked)
{
    // The first byte is the caller's: no marker of its own is asked for.
    std::uint32_t position = 2;
    for (const std::uint8_t first : {std::uint8_t{0x41}, std::uint8_t{0x00}}) {
        std::vector<std::uint8_t> record = Record(20, 0x33);
        record.front() = first;
        Store(record);
        EXPECT_EQ(FileBytes(position, 20), record) << int{first};
        position += 20;
        EXPECT_EQ(manager->GetWritePosition(), position);
    }
    // Longer than a data area, or empty: nothing is written.
    Store(std::vector<std::uint8_t>(SECTOR - 1, 0x40));
    manager->StoreRecord(nullptr, 0);
    EXPECT_EQ(manager->GetWritePosition(), position);
    EXPECT_EQ(FileBytes(position, 4), std::vector<std::uint8_t>(4, 0xFF));
}

TEST_F(RecordFileTest, RestartRecoversTheWritePositionFromTheStatusBytes)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::uint8_t>> status;  // per sector
        bool fill_sector0_data;
        std::uint32_t position;
        std::vector<std::vector<std::uint8_t>> status_after;
    };
    const std::vector<std::uint8_t> erased{0xFF, 0xFF}, in_use{0x00, 0xFF}, full{0x00, 0x00}, bad{0xFF, 0x00};
    const Case cases[] = {
        {"full then in use with 1000 bytes", {full, in_use, erased}, false, SECTOR + 2 + 1000, {full, in_use, erased}},
        {"every sector full", {full, full, full}, false, 0, {erased, full, full}},
        {"in use without a free byte", {in_use, erased, erased}, true, SECTOR, {full, erased, erased}},
        {"damaged status", {bad, full, erased}, false, 2 * SECTOR, {erased, full, erased}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(manager->EraseAll(), 0);
        for (std::uint32_t s = 0; s < 3; ++s) {
            WriteFileBytes(s * SECTOR, c.status[s]);
        }
        WriteFileBytes(SECTOR + 2, Record(1000));
        if (c.fill_sector0_data) {
            WriteFileBytes(2, std::vector<std::uint8_t>(SECTOR - 2, 0x00));
        }
        Restart();
        EXPECT_EQ(manager->GetWritePosition(), c.position);
        for (std::uint32_t s = 0; s < 3; ++s) {
            EXPECT_EQ(FileBytes(s * SECTOR, 2), c.status_after[s]) << "sector " << s;
        }
    }
}

TEST_F(RecordFileTest, AfterEveryoneIsFullTheNextRecordStartsSectorZeroAgain)
{
    for (std::uint32_t s = 0; s < 3; ++s) {
        WriteFileBytes(s * SECTOR, {0x00, 0x00});
    }
    Restart();
    Store(Record(50, 0x07));
    EXPECT_EQ(FileBytes(0, 52), [] {
        auto bytes = Record(50, 0x07);
        bytes.insert(bytes.begin(), {0x00, 0xFF});
        return bytes;
    }());
}

TEST_F(RecordFileTest, WrappingEntersAnOldSectorOnlyAfterErasingIt)
{
    // 217-byte records fill a data area exactly (302 of them).
    for (int i = 0; i < 3 * 302; ++i) {
        Store(Record(217, 0x21));
    }
    EXPECT_EQ(manager->GetWritePosition(), 0u);
    Store(Record(217, 0x22));
    EXPECT_EQ(FileBytes(0, 2), (std::vector<std::uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(FileBytes(2, 217), Record(217, 0x22));
    EXPECT_EQ(FileBytes(219, 4), (std::vector<std::uint8_t>(4, 0xFF)));  // the old records are gone
}

TEST_F(RecordFileTest, EraseAllEmptiesTheRingAlsoWhenTheWriterHasWrappedToTheStart)
{
    EXPECT_EQ(manager->EraseAll(), 0);  // fresh: nothing to erase
    for (int i = 0; i < 3 * 302; ++i) {
        Store(Record(217, 0x21));
    }
    ASSERT_EQ(manager->GetWritePosition(), 0u);
    EXPECT_EQ(manager->EraseAll(), 0);
    for (std::uint32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(FileBytes(s * SECTOR, 2), (std::vector<std::uint8_t>{0xFF, 0xFF})) << "sector " << s;
    }
    // An open that found every sector full also leaves the position at 0.
    for (std::uint32_t s = 0; s < 3; ++s) {
        WriteFileBytes(s * SECTOR, {0x00, 0x00});
        WriteFileBytes(s * SECTOR + 2, Record(30));
    }
    Restart();
    ASSERT_EQ(manager->GetWritePosition(), 0u);
    EXPECT_EQ(manager->EraseAll(), 0);
    EXPECT_EQ(FileBytes(SECTOR + 2, 30), std::vector<std::uint8_t>(30, 0xFF));
    EXPECT_EQ(FileBytes(2 * SECTOR + 2, 30), std::vector<std::uint8_t>(30, 0xFF));
}

TEST_F(RecordFileTest, AClosedOrMissingFileRefusesWithoutTouchingFlash)
{
    ASSERT_EQ(manager->Close(), 0);
    Store(Record(20));
    EXPECT_TRUE(log.Contains("Cannot store the record in the Flash memory. File is not opened"));
    EXPECT_EQ(manager->EraseAll(), 1);
    EXPECT_TRUE(log.Contains("Cannot erase records. File log is not opened"));

    CFlashRecordManager nameless(flash.Driver(), "a-name-that-is-far-too-long-for-the-directory", "1_0", 2);
    nameless.Open();
    EXPECT_TRUE(log.Contains("is null. Fail to allocate memory."));
    EXPECT_FALSE(nameless.IsOpen());
    EXPECT_EQ(nameless.EraseAll(), 1);
    EXPECT_EQ(nameless.SectorStatus(0), CFlashRecordManager::SectorInvalid);
    EXPECT_NE(nameless.ReadSector(0), 0);
}

TEST_F(RecordFileTest, TheFaultHistoryFileHasTwoSectorsAndASecondOpenIsRefused)
{
    CFlashRecordManager fault(flash.Driver(), "fault", "1_0", 3);
    fault.Open();
    ASSERT_TRUE(fault.IsOpen());
    std::uint32_t size = 0;
    ASSERT_EQ(fault.GetFile()->GetSize(size), 0);
    EXPECT_EQ(size, 2 * SECTOR);
    fault.Open();
    EXPECT_TRUE(log.Contains("File fault is already opened"));
}
