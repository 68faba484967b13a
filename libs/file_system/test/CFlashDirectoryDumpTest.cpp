#include <gtest/gtest.h>

#include <string>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CollectingReply.h"
#include "FlashFileSystemFixture.h"
#include "IDirectoryFactory.h"

namespace {

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

class FlashDumpTest : public FlashFileSystemTest
{
protected:
    FlashDumpTest() : directory(IDirectoryFactory::CreateDirectory(Driver())) { directory->RegisterCommands(list); }

    // Runs an info keyword with argument words; the reply text goes to `out`.
    EStatus Info(std::uint16_t id, std::vector<const char*> words, std::string* out = nullptr)
    {
        CollectingReply reply;
        CCommandRequest request;
        request.id = id;
        request.operation = CmdOperation::Read;
        request.output = &reply;
        request.value = words.size();
        request.data = words.data();
        const EStatus status = list.GetCommand(id, 1).Value()->Execute(request);
        if (out != nullptr) *out = reply.Text();
        return status;
    }
    EStatus Action(std::uint16_t id) { return list.GetCommand(id, 1).Value()->SetValue(0); }

    std::unique_ptr<IDirectory> directory;
    CCommandList list;
};

TEST_F(FlashDumpTest, FreshFlashDumpsThirtyTwoEmptyEntries)
{
    CollectingReply reply;
    EXPECT_EQ(directory->Dump(reply), 0);
    const std::string text = reply.Text();
    EXPECT_EQ(text.rfind("**************** Dump directory ****************\r\n"
                         "Major version: 2, Minor version: 0\r\n"
                         "Number of sectors used for directory: 2\r\n"
                         "Max directory entries: 32\r\n"
                         "File system capacity in sectors: 254\r\n"
                         "Flash directory sector offset to free addressing: 4\r\n"
                         "Entry: 0\r\n\t\tState: Empty\r\n",
                         0),
              0u)
        << text;
    EXPECT_EQ(Count(text, "\t\tState: Empty\r\n"), 32u);
    EXPECT_NE(text.find("Entry: 31\r\n\t\tState: Empty\r\n"), std::string::npos);
    const std::string tail = "Total Entries Used: 0\r\nTotal Sectors Used: 0\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(FlashDumpTest, FilesAppearInDumpAndVersionList)
{
    ASSERT_EQ(WriteFile("Params", Pattern(100000, 3), "v2.5"), 0);
    ASSERT_EQ(WriteFile("Plain", Pattern(10, 4), ""), 0);
    CollectingReply reply;
    EXPECT_EQ(directory->Dump(reply), 0);
    const std::string text = reply.Text();
    EXPECT_NE(text.find("Entry: 0\r\n\t\tName: Params\r\n\t\tMajor version: 2\r\n\t\tMinor version: 0\r\n"
                        "\t\tSize: 100000\r\n\t\tFile Version: v2.5\r\n\t\tWrite Counter: 0\r\n"
                        "\t\tAddressing: free\r\n\t\tState: Valid\r\n\t\tSectors [2]: 253 252 \r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Total Entries Used: 2\r\nTotal Sectors Used: 3\r\n"), std::string::npos);

    CollectingReply versions;
    EXPECT_EQ(directory->ListVersions(versions), 0);
    EXPECT_EQ(versions.Text(), "Params (Control board): v2.5\r\nPlain (Control board): Unversioned\r\n");
}

TEST_F(FlashDumpTest, FlashKeywords)
{
    ASSERT_EQ(WriteFile("Notes", {'h', 'i', '\n'}), 0);
    auto rollover = IFileFactory::CreateVersionedFile(Driver(), "log", "1_0");
    ASSERT_EQ(rollover->Open(IFile::ModeRollover, true), 0);
    ASSERT_EQ(rollover->Close(false), 0);

    std::string text;
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_READ, {"Notes"}, &text), 0);
    EXPECT_EQ(text, "hi\n");
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_READ, {"Missing"}), 2);
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_READ, {"a-name-longer-than-thirty-two-characters"}), 3);
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_READ, {}), 91);

    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_ERASE, {"log"}), 2);
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_ERASE, {"Missing"}), 2);
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_ERASE, {"Notes", "more"}), 91);
    EXPECT_EQ(Info(CFlashDirectory::ID_FLASH_ERASE, {"Notes"}), 0);
    EXPECT_EQ(directory->Exists("Notes"), 2);
    EXPECT_EQ(directory->Exists("log"), 0);

    EXPECT_EQ(Action(CFlashDirectory::ID_FLASH_ERASETESTPOWERFPGA), 0);  // neither present
    ASSERT_EQ(WriteFile("FpgaPowerS7Test", Pattern(100, 1)), 0);
    ASSERT_EQ(WriteFile("FwCtrlTest", Pattern(100, 2)), 0);
    EXPECT_EQ(Action(CFlashDirectory::ID_FLASH_ERASETESTPOWERFPGA), 0);
    EXPECT_EQ(directory->Exists("FpgaPowerS7Test"), 2);
    EXPECT_EQ(Action(CFlashDirectory::ID_FLASH_ERASETESTFW), 0);
    EXPECT_EQ(directory->Exists("FwCtrlTest"), 2);
    EXPECT_EQ(Action(CFlashDirectory::ID_FLASH_ERASETESTFPGA), 0);
    EXPECT_STREQ(list.GetCommand(CFlashDirectory::ID_FLASH_ERASETESTSFAFPGA, 1).Value()->GetName(),
                 "FLASH.ERASETESTSFAFPGA");
}
