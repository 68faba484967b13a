#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFlashDriverFactory.h"
#include "CLogEntryFromThread.h"
#include "CLogReaderFlash.h"
#include "FlashLogFixture.h"

namespace {

// Decodes a flash log record on its own terms, independent of the product code.
struct SDecoded
{
    bool valid = false;
    std::uint8_t length = 0;
    std::uint64_t stamp = 0;
    std::uint8_t source = 0;
    std::uint8_t level = 0;
    std::uint32_t line = 0;
    std::string path;
    std::string message;
};

std::uint16_t ReferenceFletcher(const std::uint8_t* p, std::size_t n)
{
    unsigned a = 0;
    unsigned b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        a = (a + p[i]) % 255;
        b = (b + a) % 255;
    }
    return static_cast<std::uint16_t>(b << 8 | a);
}

SDecoded Decode(const std::uint8_t* r)
{
    SDecoded d;
    d.length = r[1];
    const std::size_t n = d.length;
    if (r[0] != 0x40 || n < 21 || r[n - 1] != 0x00) {
        return d;
    }
    if (ReferenceFletcher(r, n - 3) != (r[n - 3] | r[n - 2] << 8)) {
        return d;
    }
    for (int i = 0; i < 8; ++i) d.stamp |= std::uint64_t{r[2 + i]} << (8 * i);
    d.source = r[10] >> 4;
    d.level = r[10] & 0x0F;
    for (int i = 0; i < 4; ++i) d.line |= std::uint32_t{r[11 + i]} << (8 * i);
    const std::size_t p = r[15];
    d.path.assign(reinterpret_cast<const char*>(r + 16), p);
    d.message.assign(reinterpret_cast<const char*>(r + 16 + p), n - 19 - p);
    d.valid = true;
    return d;
}

CLogEntryFromThread FlashLogManagerEntry(std::uint8_t source, std::uint8_t level, const std::string& message,
                          const std::string& path = "core/src/CCore", std::uint64_t stamp = 1234567890123ULL)
{
    CLogEntryFromThread entry;
    entry.SetSource(source);
    entry.SetLevel(level);
    entry.SetLine(4711);
    entry.SetTimeStamp(stamp);
    entry.SetPath(path.c_str(), path.size());
    entry.SetMessage(message.c_str(), message.size());
    return entry;
}

}  // namespace

TEST_F(FlashLogTest, AStoredLogRecordDecodesIndependently)
{
    CLogReaderFlash reader(*manager);
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Warning, "Motor too hot"));
    const auto bytes = FileBytes(2, 60);
    const SDecoded d = Decode(bytes.data());
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.length, 19 + 14 + 13);
    EXPECT_EQ(d.stamp, 1234567890123ULL);
    EXPECT_EQ(d.source, Log::Thread);
    EXPECT_EQ(d.level, Log::Warning);
    EXPECT_EQ(d.line, 4711u);
    EXPECT_EQ(d.path, "core/src/CCore");
    EXPECT_EQ(d.message, "Motor too hot");

    // The longest path and message would need 256 bytes: the message is cut.
    reader.Write(FlashLogManagerEntry(Log::ISR, Log::Debug, std::string(188, 'm'), std::string(49, 'p')));
    const auto longest = FileBytes(2 + d.length, 256);
    const SDecoded l = Decode(longest.data());
    ASSERT_TRUE(l.valid);
    EXPECT_EQ(l.length, 255);
    EXPECT_EQ(l.path, std::string(49, 'p'));
    EXPECT_EQ(l.message, std::string(187, 'm'));
}

TEST_F(FlashLogTest, ListShowsRecordsThatPassTheFilterWords)
{
    CLogReaderFlash reader(*manager);
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Error, "thread-error"));
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Debug, "thread-debug"));
    reader.Write(FlashLogManagerEntry(Log::ISR, Log::Error, "isr-error"));
    reader.Write(FlashLogManagerEntry(Log::Fieldbus, Log::Info, "fieldbus-info"));
    reader.QueueOverrun(3);

    struct Case
    {
        std::vector<const char*> words;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {{}, {"thread-error", "thread-debug", "isr-error", "fieldbus-info"}},
        {{"Error"}, {"thread-error", "isr-error"}},
        {{"Thread", "!Debug"}, {"thread-error"}},
        {{"!Debug"}, {}},
        {{"Fieldbus", "ISR"}, {"isr-error", "fieldbus-info"}},
    };
    const char* all[] = {"thread-error", "thread-debug", "isr-error", "fieldbus-info"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        EStatus status = 99;
        const std::string text = List(c.words, &status);
        EXPECT_EQ(status, 0);
        for (const char* message : all) {
            const bool expected = std::find(c.listed.begin(), c.listed.end(), message) != c.listed.end();
            EXPECT_EQ(text.find(std::string(": ") + message + "\n") != std::string::npos, expected) << message;
        }
        EXPECT_NE(text.find(" (queue overrun - 3 logs lost)\n"), std::string::npos);
    }
    const std::string text = List({});
    EXPECT_NE(text.find(" (Thread) (Error) core/src/CCore:4711: thread-error\n"), std::string::npos) << text;
    EXPECT_LT(text.find("thread-error"), text.find("fieldbus-info"));

    EStatus status = 0;
    List({"error"}, &status);
    EXPECT_EQ(status, 86);
    List({"Thread", "Bogus"}, &status);
    EXPECT_EQ(status, 86);
}

TEST_F(FlashLogTest, ListSkipsStrayBytes)
{
    WriteFileBytes(0, {0x00, 0xFF});
    WriteFileBytes(2, {0x40, 0x30, 0x40, 0x15, 0x40});  // stray markers, no valid record
    Restart();
    CLogReaderFlash reader(*manager);
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Info, "after-garbage"));
    const std::string text = List({});
    EXPECT_NE(text.find("after-garbage"), std::string::npos);
    EXPECT_EQ(text.find("(unknown)"), std::string::npos);
}

TEST_F(FlashLogTest, ClearAfterTheRingHasWrappedLeavesNoRecord)
{
    CLogReaderFlash reader(*manager);
    // Records of 217 bytes fill each sector exactly, so the writer ends at 0.
    const std::string message(198 - 14, 'x');
    for (int i = 0; i < 3 * 302; ++i) {
        reader.Write(FlashLogManagerEntry(Log::Thread, Log::Info, message));
    }
    ASSERT_EQ(manager->GetWritePosition(), 0u);
    ASSERT_NE(List({}).find(message), std::string::npos);
    EXPECT_EQ(manager->Clear(), 0);
    EXPECT_EQ(List({}), "");

    // Once wrapped, the listing starts with the sector after the one being
    // written: the newest record comes last.
    for (int i = 0; i < 3 * 302; ++i) {
        reader.Write(FlashLogManagerEntry(Log::Thread, Log::Info, message));
    }
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Info, "newest"));
    const std::string text = List({});
    EXPECT_EQ(text.rfind("newest\n"), text.size() - 7);
    EXPECT_NE(text.find(message), std::string::npos);
    EXPECT_EQ(manager->Clear(), 0);
    EXPECT_EQ(List({}), "");
}

TEST_F(FlashLogTest, LogKeywords)
{
    CCommandList list;
    manager->RegisterCommands(list);
    CollectingReply reply(512);

    CCommand* message = list.GetCommand(CFlashLogManager::ID_LOG_MESSAGE, 1).Value();
    EXPECT_STREQ(message->GetName(), "LOG.MESSAGE");
    EXPECT_EQ(message->SetValue(CCommandValue::From("load %s %n 100%")), 0);
    EXPECT_TRUE(log.Contains("CFlashLogManager:162: Info load %s %n 100%"));
    EXPECT_EQ(message->SetValue(CCommandValue::From(std::string(101, 'a').c_str())), 5);

    CCommand* list_command = list.GetCommand(CFlashLogManager::ID_LOG_LIST, 1).Value();
    const char* six[] = {"Error", "Error", "Error", "Error", "Error", "Error"};
    CCommandRequest request;
    request.id = CFlashLogManager::ID_LOG_LIST;
    request.operation = CmdOperation::Read;
    request.output = &reply;
    request.value = 6;
    request.data = six;
    EXPECT_EQ(list_command->Execute(request), 91);
    request.value = 1;
    EXPECT_EQ(list_command->Execute(request), 0);
    EXPECT_EQ(reply.Text(), "");

    // The keyword hands its words to the filter.
    CLogReaderFlash reader(*manager);
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Error, "to-be-cleared"));
    reader.Write(FlashLogManagerEntry(Log::Thread, Log::Info, "an-info"));
    EXPECT_EQ(list_command->Execute(request), 0);
    const std::string listed = reply.Text();
    EXPECT_NE(listed.find(" (Thread) (Error) core/src/CCore:4711: to-be-cleared\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("an-info"), std::string::npos) << listed;
    const char* lower[] = {"error"};
    request.data = lower;
    EXPECT_EQ(list_command->Execute(request), 86);
    CCommand* clear = list.GetCommand(CFlashLogManager::ID_LOG_CLEAR, 1).Value();
    EXPECT_EQ(clear->SetValue(0), 0);
    EXPECT_EQ(List({}), "");
    manager->Close();
    EXPECT_EQ(clear->SetValue(0), 1);
}

namespace {

int g_FlashLogManagerTest_made_devices = 0;

std::shared_ptr<IBlockDevice> FlashLogManagerTest_MakeDevice()
{
    ++g_FlashLogManagerTest_made_devices;
    return CFlashDriverFactory::CreateSimulatedFlash();
}

}  // namespace

TEST_F(FlashLogTest, AttachingASimulatedFlashUsesTheInstalledMaker)
{
    // Without a maker no device can be made.
    ASSERT_EQ(manager->Close(), 0);
    manager->AttachSimulatedFlash();
    EXPECT_EQ(log.Count("CFlashRecordManager:50: Boot Qspi initialization failed"), 1u);

    g_FlashLogManagerTest_made_devices = 0;
    manager->SetSimulatedFlashMaker(&FlashLogManagerTest_MakeDevice);
    manager->AttachSimulatedFlash();
    EXPECT_EQ(g_FlashLogManagerTest_made_devices, 1);
    EXPECT_EQ(log.Count("CFlashRecordManager:50: Boot Qspi initialization failed"), 1u);
}
