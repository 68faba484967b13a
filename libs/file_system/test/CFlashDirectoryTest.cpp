#include <gtest/gtest.h>

#include <cstring>

#include "CFlashDirectory.h"
#include "CFlashFile.h"
#include "FlashFileSystemFixture.h"
#include "IDirectoryFactory.h"

using CFlashDirectoryTest = FlashFileSystemTest;

TEST_F(CFlashDirectoryTest, FileIsCreatedCommittedReadBackAndDeleted)
{
    const auto data = Pattern(100000, 7);
    ASSERT_EQ(WriteFile("Params", data, "v2.5"), 0);

    // The entry, decoded independently of the file system.
    const std::uint8_t* e = Entry(0);
    EXPECT_EQ(Le16(e + 2), 2);
    EXPECT_EQ(Le16(e + 4), 0);
    EXPECT_EQ(Le16(e + 0), Fletcher(e + 2, 4094));
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 6), "Params");
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 38), "v2.5");
    EXPECT_EQ(e[102] | e[103] << 8 | e[104] << 16 | e[105] << 24, 100000);
    EXPECT_EQ(Le16(e + 106), Fletcher(data.data(), data.size()));
    EXPECT_EQ(e[108], 0);    // free addressing
    EXPECT_EQ(e[109], 0);    // first committed version
    EXPECT_EQ(Le16(e + 512), CAPACITY - 1);
    EXPECT_EQ(Le16(e + 514), CAPACITY - 2);
    EXPECT_EQ(Le16(e + 516), 0xFFFF);
    EXPECT_EQ(std::memcmp(flash.Memory() + (CAPACITY - 1) * 0x10000, data.data(), 0x10000), 0);

    EStatus status = 1;
    EXPECT_EQ(ReadFile("Params", &status), data);
    EXPECT_EQ(status, 0);

    auto directory = IDirectoryFactory::CreateDirectory(Driver());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->Exists("Params"), 0);
    EXPECT_EQ(directory->Exists("params"), 2);
    EXPECT_EQ(directory->Delete("Params"), 0);
    EXPECT_EQ(directory->Exists("Params"), 2);
    EXPECT_EQ(directory->Delete("Params"), 2);
    EXPECT_EQ(Entry(0)[0], 0xFF);
    ReadFile("Params", &status);
    EXPECT_EQ(status, 2);
}

TEST_F(CFlashDirectoryTest, RewriteCountsUpAndReplacesOldVersion)
{
    for (unsigned round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(WriteFile("Cfg", Pattern(10 + round, round)), 0);
        const auto entries = CommittedEntries("Cfg");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(Entry(entries[0])[109], round);
        EXPECT_EQ(ReadFile("Cfg"), Pattern(10 + round, round));
    }

    // 253 is followed by 0.
    const int last = CommittedEntries("Cfg").at(0);
    Entry(last)[109] = 253;
    Reseal(last);
    ASSERT_EQ(WriteFile("Cfg", Pattern(5, 9)), 0);
    const auto entries = CommittedEntries("Cfg");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Entry(entries[0])[109], 0);
}

TEST_F(CFlashDirectoryTest, OldVersionIsLockedWhileNewOneIsWritten)
{
    ASSERT_EQ(WriteFile("Cfg", Pattern(100, 1)), 0);
    auto writer = IFileFactory::CreateFile(Driver(), "Cfg");
    ASSERT_EQ(writer->OpenWithSize(IFile::ModeWriteNew, 100, true), 0);
    EStatus status = 0;
    ReadFile("Cfg", &status);
    EXPECT_EQ(status, 2);
    auto directory = IDirectoryFactory::CreateDirectory(Driver());
    EXPECT_EQ(directory->Delete("Cfg"), 1);
    // A second writer of the same name is refused.
    auto second = IFileFactory::CreateFile(Driver(), "Cfg");
    EXPECT_EQ(second->OpenWithSize(IFile::ModeWriteNew, 100, true), 2);
    EXPECT_TRUE(log.Contains("File is already opened (handle 0, name Cfg)"));

    ASSERT_EQ(writer->Write(0, Pattern(100, 2).data(), 100), 0);
    ASSERT_EQ(writer->Close(false), 0);
    EXPECT_EQ(ReadFile("Cfg"), Pattern(100, 2));
    EXPECT_EQ(CommittedEntries("Cfg").size(), 1u);
}

TEST_F(CFlashDirectoryTest, FreeAllocationTakesSectorsFromTheTopAndRunsOut)
{
    ASSERT_EQ(WriteFile("A", Pattern(1, 0)), 0);
    ASSERT_EQ(WriteFile("B", Pattern(1, 0)), 0);
    EXPECT_EQ(Le16(Entry(0) + 512), CAPACITY - 1);
    EXPECT_EQ(Le16(Entry(1) + 512), CAPACITY - 2);

    // Leave exactly one free sector (sectors 0 to 3 are never allocated).
    auto big = IFileFactory::CreateFile(Driver(), "Big");
    const std::uint32_t big_sectors = CAPACITY - 4 - 2 - 1;
    ASSERT_EQ(big->OpenWithSize(IFile::ModeWriteNew, big_sectors * 0x10000, true), 0);
    auto extra = IFileFactory::CreateFile(Driver(), "Extra");
    EXPECT_EQ(extra->OpenWithSize(IFile::ModeWriteNew, 65537, true), 2);
    EXPECT_TRUE(log.Contains("Not enough free sectors to create the file Extra "));
    ASSERT_EQ(extra->OpenWithSize(IFile::ModeWriteNew, 65536, true), 0);
    EXPECT_EQ(extra->Close(true), 0);
    EXPECT_EQ(big->Close(true), 0);
}

TEST_F(CFlashDirectoryTest, RepairKeepsNewerOfTwoCommittedVersions)
{
    struct Case { std::uint8_t first; std::uint8_t second; int removed; };
    // Entry 0 holds the first counter, entry 1 the second.
    for (const Case& c : {Case{253, 0, 0}, Case{0, 253, 1}, Case{3, 5, 0}, Case{6, 2, 1}, Case{4, 4, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.first) << " vs " << int(c.second));
        CFlashDirectory::ResetSharedState();
        std::memset(flash.Memory() + DIRECTORY, 0xFF, 0x20000);
        ASSERT_EQ(WriteFile("Dup", Pattern(300, c.first)), 0);
        const auto older = Pattern(300, c.first);
        // A power loss between committing the new entry and erasing the old one.
        std::memcpy(Entry(1), Entry(0), 4096);
        Entry(0)[109] = c.first;
        Entry(1)[109] = c.second;
        Reseal(0);
        Reseal(1);

        ScopedLogCapture capture;
        auto directory = IDirectoryFactory::CreateDirectory(Driver());
        directory->CheckAndRepair();
        const std::string detected = "Duplicated entry " + std::to_string(c.removed) + " detected. Fixing it...";
        EXPECT_TRUE(capture.Contains(detected));
        EXPECT_TRUE(capture.Contains("Duplicated entry " + std::to_string(c.removed) +
                                     " has been successfully removed from the directory"));
        EXPECT_EQ(static_cast<CFlashDirectory&>(*directory).GetWarningBits(), 4u);
        EXPECT_EQ(CommittedEntries("Dup"), std::vector<int>{1 - c.removed});
        EXPECT_EQ(ReadFile("Dup"), older);
    }
}

TEST_F(CFlashDirectoryTest, RepairRemovesHalfWrittenEntryFirst)
{
    ASSERT_EQ(WriteFile("Cfg", Pattern(50, 1)), 0);
    {
        // Power loss while the new version is written: its entry stays open.
        auto writer = IFileFactory::CreateFile(Driver(), "Cfg");
        ASSERT_EQ(writer->OpenWithSize(IFile::ModeWriteNew, 50, true), 0);
        ASSERT_EQ(static_cast<CFlashFile&>(*writer).GetHandle(), 1);
        std::memcpy(Entry(5), Entry(1), 4096);  // keep the open entry's bytes
        ASSERT_EQ(writer->Close(true), 0);
        std::memcpy(Entry(1), Entry(5), 4096);
        std::memset(Entry(5), 0xFF, 4096);
    }
    // A corrupted entry waits for the next repair.
    std::memcpy(Entry(7), Entry(0), 4096);
    Entry(7)[200] = 0x12;
    // An entry of another protocol stays.
    std::memcpy(Entry(9), Entry(0), 4096);
    Entry(9)[2] = 3;

    CFlashDirectory::ResetSharedState();
    auto directory = IDirectoryFactory::CreateDirectory(Driver());
    directory->CheckAndRepair();
    EXPECT_TRUE(log.Contains("Opened entry 1 detected. Fixing it..."));
    EXPECT_FALSE(log.Contains("Corrupted entry 7 detected"));
    EXPECT_TRUE(log.Contains("CFlashDirectory:246: Info Entry 9 has an unknown protocol"));
    EXPECT_EQ(Entry(1)[0], 0xFF);
    EXPECT_EQ(ReadFile("Cfg"), Pattern(50, 1));

    directory->CheckAndRepair();
    EXPECT_TRUE(log.Contains("Corrupted entry 7 detected. Fixing it..."));
    EXPECT_EQ(Entry(7)[0], 0xFF);
    EXPECT_EQ(Entry(9)[2], 3);
    EXPECT_EQ(ReadFile("Cfg"), Pattern(50, 1));
}

// Directory objects (each file object has its own) may share the last parse
// of the directory's bytes: whatever changes those bytes, and whichever way,
// the next load of any directory object sees them as they are now.
TEST_F(CFlashDirectoryTest, EveryLoadSeesTheDirectoryBytesAsTheyAreNow)
{
    auto watcher = IDirectoryFactory::CreateDirectory(Driver());
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->Exists("Cfg"), 2);

    // Written and rewritten through other file objects.
    ASSERT_EQ(WriteFile("Cfg", Pattern(70, 1)), 0);
    EXPECT_EQ(watcher->Exists("Cfg"), 0);
    ASSERT_EQ(WriteFile("Cfg", Pattern(80, 2)), 0);
    EXPECT_EQ(ReadFile("Cfg"), Pattern(80, 2));

    // Each entry is judged by its own bytes: writing or deleting one file
    // leaves the other's entry as parsed, and the change is seen at once.
    ASSERT_EQ(WriteFile("Two", Pattern(30, 4)), 0);
    EXPECT_EQ(watcher->Exists("Two"), 0);
    EXPECT_EQ(watcher->Exists("Cfg"), 0);
    EXPECT_EQ(ReadFile("Cfg"), Pattern(80, 2));
    {
        auto other = IDirectoryFactory::CreateDirectory(Driver());
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->Delete("Two"), 0);
    }
    EXPECT_EQ(watcher->Exists("Two"), 2);
    EXPECT_EQ(watcher->Exists("Cfg"), 0);
    EXPECT_EQ(ReadFile("Cfg"), Pattern(80, 2));

    // Renamed in the bytes, beneath the file system.
    const std::vector<int> entries = CommittedEntries("Cfg");
    ASSERT_EQ(entries.size(), 1u);
    const int entry = entries[0];
    std::memcpy(Entry(entry) + 6, "Alt", 4);
    Reseal(entry);
    EXPECT_EQ(watcher->Exists("Cfg"), 2);
    EXPECT_EQ(watcher->Exists("Alt"), 0);
    EXPECT_EQ(ReadFile("Alt"), Pattern(80, 2));

    // A corrupted entry is reported at every load, not only at the first.
    {
        ScopedLogCapture capture;
        Entry(entry)[200] = 0x12;
        EXPECT_EQ(watcher->Exists("Alt"), 2);
        EXPECT_EQ(watcher->Exists("Alt"), 2);
        EXPECT_EQ(capture.Count("seems corrupted (checksum nok)"), 2u);
        Entry(entry)[200] = 0xFF;
        EXPECT_EQ(watcher->Exists("Alt"), 0);
    }

    // Erased through the driver, past the file system.
    ASSERT_EQ(Driver().EraseSubSector(DIRECTORY / 4096 + static_cast<std::uint32_t>(entry)), 0);
    EXPECT_EQ(watcher->Exists("Alt"), 2);

    // A device that can no longer be read fails the load, as it always did.
    ASSERT_EQ(WriteFile("Cfg", Pattern(10, 3)), 0);
    EXPECT_EQ(watcher->Exists("Cfg"), 0);
    flash.Device().LockForRestart();
    EXPECT_EQ(watcher->Exists("Cfg"), 1);
}
