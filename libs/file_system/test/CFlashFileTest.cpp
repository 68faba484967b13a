#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CCharBuf.h"
#include "CSectorList.h"
#include "CollectingReply.h"
#include "FlashFileSystemFixture.h"
#include "IDirectoryFactory.h"

using CFlashFileTest = FlashFileSystemTest;

TEST_F(CFlashFileTest, DestroyedWhileWritingKeepsPreviousVersion)
{
    ASSERT_EQ(WriteFile("UserTable", Pattern(5000, 1), "old"), 0);
    {
        auto file = IFileFactory::CreateVersionedFile(Driver(), "UserTable", "new");
        ASSERT_EQ(file->OpenWithSize(IFile::ModeWriteNew, 5000, true), 0);
        ASSERT_EQ(file->Write(0, Pattern(100, 2).data(), 100), 0);  // only partly written
    }
    EStatus status = 1;
    EXPECT_EQ(ReadFile("UserTable", &status), Pattern(5000, 1));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(CommittedEntries("UserTable").size(), 1u);

    // Cancel does the same explicitly, and the file can be written again.
    auto file = IFileFactory::CreateFile(Driver(), "UserTable");
    ASSERT_EQ(file->OpenWithSize(IFile::ModeWriteNew, 10, true), 0);
    EXPECT_EQ(file->Close(true), 0);
    EXPECT_EQ(ReadFile("UserTable"), Pattern(5000, 1));
    ASSERT_EQ(WriteFile("UserTable", Pattern(10, 3)), 0);
    EXPECT_EQ(ReadFile("UserTable"), Pattern(10, 3));
}

TEST_F(CFlashFileTest, DestroyedReaderReleasesTheFile)
{
    ASSERT_EQ(WriteFile("F", Pattern(10, 1)), 0);
    {
        auto reader = IFileFactory::CreateFile(Driver(), "F");
        ASSERT_EQ(reader->Open(IFile::ModeRead, true), 0);
        auto second = IFileFactory::CreateFile(Driver(), "F");
        EXPECT_EQ(second->Open(IFile::ModeRead, false), 2);
        EXPECT_TRUE(log.Contains("CFlashDirectory:618: Error File is already opened"));
        EXPECT_TRUE(log.Contains("CFlashFile:134: Warning File F cannot be found in the directory or it is already opened"));
    }
    EXPECT_EQ(ReadFile("F"), Pattern(10, 1));
}

TEST_F(CFlashFileTest, StatusCodesOfMisuse)
{
    ASSERT_EQ(WriteFile("F", Pattern(100, 1)), 0);
    auto file = IFileFactory::CreateFile(Driver(), "F");
    std::uint8_t buffer[16] = {};
    std::uint32_t size = 7;
    char text[8] = "x";

    EXPECT_EQ(file->Read(0, buffer, 1), 113);
    EXPECT_EQ(file->Write(0, buffer, 1), 113);
    EXPECT_EQ(file->GetSize(size), 113);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(file->GetName(text, sizeof text), 113);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(file->Close(false), 113);
    EXPECT_EQ(file->Open(IFile::ModeUnsupported, false), 1);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->OpenWithSize(IFile::ModeWriteNew, 0, true), 6);

    ASSERT_EQ(file->Open(IFile::ModeRead, true), 0);
    EXPECT_EQ(file->Read(95, buffer, 10), 111);
    EXPECT_EQ(file->Read(95, buffer, 5), 0);
    EXPECT_EQ(file->Write(0, buffer, 1), 113);
    EXPECT_TRUE(log.Contains("Not able to write. File is read-only"));
    EXPECT_EQ(file->GetName(text, 1), 111);
    EXPECT_EQ(file->GetName(text, 2), 0);
    EXPECT_STREQ(text, "F");
    EXPECT_EQ(file->GetName(nullptr, 2), 1);
    EXPECT_EQ(file->Close(false), 0);

    // A corrupted data byte is caught by a verifying open only.
    flash.Memory()[(CAPACITY - 1) * 0x10000 + 3] ^= 0xFF;
    EXPECT_EQ(file->Open(IFile::ModeRead, true), 2);
    EXPECT_TRUE(log.Contains("File F is corrupted in flash memory"));
    EXPECT_EQ(file->Open(IFile::ModeRead, false), 0);
    EXPECT_EQ(file->Close(false), 0);

    EXPECT_EQ(IFileFactory::CreateFile(Driver(), nullptr), nullptr);
    EXPECT_EQ(IFileFactory::CreateFile(Driver(), std::string(33, 'n').c_str()), nullptr);
    EXPECT_NE(IFileFactory::CreateFile(Driver(), std::string(32, 'n').c_str()), nullptr);
    EXPECT_EQ(IFileFactory::CreateVersionedFile(Driver(), "F", std::string(65, 'v').c_str()), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create a file instance. Invalid version"));
}

TEST_F(CFlashFileTest, WriteAcrossSectorBoundaryAndFixedSectors)
{
    auto file = IFileFactory::CreateFile(Driver(), "Fixed");
    CSectorList sectors(CFlashDirectory::GetCapacitySectors());
    sectors.Add(1);
    sectors.Add(2);
    ASSERT_EQ(file->OpenWithSectors(IFile::ModeWriteNew, 0x18000, sectors, true), 0);
    const auto data = Pattern(0x100, 4);
    ASSERT_EQ(file->Write(0xFF80, data.data(), 0x100), 0);
    EXPECT_EQ(std::memcmp(flash.Memory() + 0x1FF80, data.data(), 0x80), 0);
    EXPECT_EQ(std::memcmp(flash.Memory() + 0x20000, data.data() + 0x80, 0x80), 0);
    EXPECT_EQ(file->Write(0x17FFF, data.data(), 2), 111);
    ASSERT_EQ(file->Close(false), 0);
    EXPECT_EQ(Entry(0)[108], 1);  // fixed addressing

    // Fixed sectors that another file holds are refused; a wrong count too.
    auto other = IFileFactory::CreateFile(Driver(), "Other");
    CSectorList taken(CFlashDirectory::GetCapacitySectors());
    taken.Add(2);
    EXPECT_EQ(other->OpenWithSectors(IFile::ModeWriteNew, 100, taken, true), 2);
    EXPECT_TRUE(log.Contains("Provided sectors for file Other are not available"));
    EXPECT_EQ(other->OpenWithSectors(IFile::ModeWriteNew, 0x10001, taken, true), 2);
    EXPECT_TRUE(log.Contains("The provided sectors are not consistent"));
}

TEST_F(CFlashFileTest, RolloverFiles)
{
    struct Case { std::uint8_t mode; std::uint32_t set_size; std::uint32_t size; };
    for (const Case& c : {Case{2, 100000, 196608}, Case{2, 300000, 262144}, Case{3, 5, 131072}}) {
        SCOPED_TRACE(c.set_size);
        auto file = IFileFactory::CreateFile(Driver(), "Log");
        ASSERT_EQ(file->OpenWithSize(c.mode, c.set_size, true), 0);
        std::uint32_t size = 0;
        ASSERT_EQ(file->GetSize(size), 0);
        EXPECT_EQ(size, c.size);
        ASSERT_EQ(file->Write(size - 3, "abc", 3), 0);
        ASSERT_EQ(file->Close(false), 0);

        // Reopened in place: same contents, not erased again.
        ASSERT_EQ(file->Open(c.mode, true), 0);
        char back[3] = {};
        ASSERT_EQ(file->Read(size - 3, back, 3), 0);
        EXPECT_EQ(std::memcmp(back, "abc", 3), 0);

        auto writer = IFileFactory::CreateFile(Driver(), "Log");
        EXPECT_EQ(writer->Open(c.mode, true), 2);  // already open
        ASSERT_EQ(file->Close(false), 0);
        EXPECT_EQ(writer->OpenWithSize(IFile::ModeWriteNew, 10, true), 2);
        EXPECT_TRUE(log.Contains("File is a RolloverFile and cannot be overwritten"));

        auto directory = IDirectoryFactory::CreateDirectory(Driver());
        EXPECT_EQ(directory->Exists("Log"), 0);
        EXPECT_EQ(directory->Delete("Log"), 2);
        // Clear the flash directory for the next case.
        std::memset(flash.Memory() + DIRECTORY, 0xFF, 0x20000);
    }
}

TEST_F(CFlashFileTest, FgetsReadsLinesAndTheLastLineWithoutLineEnd)
{
    const std::string text = "abc\nline two\n\nlast";
    ASSERT_EQ(WriteFile("Text", std::vector<std::uint8_t>(text.begin(), text.end())), 0);
    auto file = IFileFactory::CreateFile(Driver(), "Text");
    char chunk[5];
    char line[16];
    std::unique_ptr<IFile::FgetsContext> context(file->NewFgetsContext(chunk, sizeof chunk, line, sizeof line));
    EXPECT_EQ(file->Fgets(*context), nullptr);
    EXPECT_TRUE(log.Contains("Fgets called without opening file"));

    ASSERT_EQ(file->Open(IFile::ModeRead, true), 0);
    std::vector<std::string> lines;
    while (char* l = file->Fgets(*context)) lines.emplace_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"abc\n", "line two\n", "\n", "last"}));
    EXPECT_EQ(file->Fgets(*context), nullptr);
    ASSERT_EQ(file->Close(false), 0);

    // A line longer than the line buffer ends the reading.
    const std::string longer = "abc\n01234567890123456789\nz\n";
    ASSERT_EQ(WriteFile("Long", std::vector<std::uint8_t>(longer.begin(), longer.end())), 0);
    auto second = IFileFactory::CreateFile(Driver(), "Long");
    char big_chunk[64];
    std::unique_ptr<IFile::FgetsContext> ctx(second->NewFgetsContext(big_chunk, sizeof big_chunk, line, sizeof line));
    ASSERT_EQ(second->Open(IFile::ModeRead, false), 0);
    ASSERT_NE(second->Fgets(*ctx), nullptr);
    EXPECT_STREQ(line, "abc\n");
    EXPECT_EQ(second->Fgets(*ctx), nullptr);
    EXPECT_TRUE(log.Contains("Fgets found overlong line."));
    EXPECT_EQ(second->Fgets(*ctx), nullptr);
}

TEST_F(CFlashFileTest, PrintContentsWritesTheFileAsText)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    ASSERT_GT(text.size(), 255u);
    ASSERT_EQ(WriteFile("Notes", std::vector<std::uint8_t>(text.begin(), text.end())), 0);
    CollectingReply reply(64);
    auto file = IFileFactory::CreateFile(Driver(), "Notes");
    ASSERT_EQ(file->PrintContents(reply), 0);
    EXPECT_EQ(reply.Text(), text);
    auto missing = IFileFactory::CreateFile(Driver(), "Missing");
    EXPECT_EQ(missing->PrintContents(reply), 2);
}
