#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CMemoryPool.h"
#include "CMessageServiceObject.h"
#include "ScopedLogCapture.h"

namespace {

class CMessageServiceObjectTest : public ::testing::Test
{
protected:
    void TearDown() override { CMessageServiceObject::DestroyPool(); }
};

int AssertLine(void (*call)())
{
    try {
        call();
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/CMessageServiceObject");
        return e.GetLine();
    }
    return -1;
}

}  // namespace

TEST_F(CMessageServiceObjectTest, NoPoolAsserts)
{
    EXPECT_EQ(CMessageServiceObject::GetPool(), nullptr);
    EXPECT_EQ(AssertLine([] { CMessageServiceObject::Allocate(); }), 40);
    EXPECT_EQ(AssertLine([] { CMessageServiceObject::Free(nullptr); }), 46);
}

TEST_F(CMessageServiceObjectTest, SecondPoolIsRefused)
{
    ScopedLogCapture log;
    CMessageServiceObject::CreatePool();
    CMemoryPool* pool = CMessageServiceObject::GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(AssertLine([] { CMessageServiceObject::CreatePool(); }), 23);
    EXPECT_TRUE(log.Contains("base/src/CMessageServiceObject:22: Warning Memory pool already allocated"));
    EXPECT_EQ(CMessageServiceObject::GetPool(), pool);
}

TEST_F(CMessageServiceObjectTest, ThirtyTwoMessagesInFlightThenNone)
{
    ScopedLogCapture log;
    CMessageServiceObject::CreatePool();
    CMessageServiceObject* messages[32];
    for (auto& message : messages) {
        message = CMessageServiceObject::Allocate();
        ASSERT_NE(message, nullptr);
        message->Set("DRV.EN", 0, 6, nullptr, false);
    }
    EXPECT_EQ(CMessageServiceObject::Allocate(), nullptr);
    EXPECT_TRUE(log.Contains("Memory pool empty - returning nullptr"));
    CMessageServiceObject::Free(messages[5]);
    EXPECT_EQ(CMessageServiceObject::Allocate(), messages[5]);
    for (int i = 2; i < 32; ++i) {
        CMessageServiceObject::Free(messages[i]);
    }
    // Two lines never given back are reported when the pool goes.
    CMessageServiceObject::DestroyPool();
    EXPECT_EQ(CMessageServiceObject::GetPool(), nullptr);
    EXPECT_TRUE(log.Contains("Memory Pool freed with 2 blocks not deallocated"));
}

TEST_F(CMessageServiceObjectTest, SetCutsTheTextAndFillsEveryField)
{
    CMessageServiceObject::CreatePool();
    auto* message = CMessageServiceObject::Allocate();
    ASSERT_NE(message, nullptr);
    auto* reply = reinterpret_cast<CCharBuf*>(0x1000);

    const std::string long_line(5000, 'x');
    message->Set(long_line.c_str(), 11, long_line.size(), reply, true);
    EXPECT_EQ(message->m_length, 2048u);
    EXPECT_EQ(std::string(message->m_text), std::string(2048, 'x'));
    EXPECT_EQ(message->m_channel, 11u);
    EXPECT_EQ(message->m_more_follows, 1u);
    EXPECT_EQ(message->m_reply_buffer, reply);
    for (auto byte : message->m_channel_data) {
        EXPECT_EQ(byte, 0u);
    }

    // A NUL inside the given length ends the text; the rest is cleared.
    message->Set("AB\0CD", 0, 5, nullptr, false);
    EXPECT_EQ(message->m_length, 5u);
    EXPECT_STREQ(message->m_text, "AB");
    EXPECT_EQ(message->m_text[3], '\0');
    EXPECT_EQ(message->m_text[5], '\0');
    EXPECT_EQ(message->m_more_follows, 0u);
    CMessageServiceObject::Free(message);
}

TEST_F(CMessageServiceObjectTest, PackedLinesReadBackAsSetMakesThem)
{
    auto* reply = reinterpret_cast<CCharBuf*>(0x1000);
    struct Line
    {
        std::string bytes;  // as the sender counts them, terminator included
        bool more_follows;
    };
    const std::vector<Line> lines = {
        {std::string("DRV.EN\0", 7), true},
        {std::string("\0", 1), true},
        {std::string("AB\0CD\0", 6), false},
    };
    CMessageServiceObject packed{};
    ASSERT_TRUE(packed.StartPacked(lines[0].bytes.data(), 7, 11, reply, lines[0].more_follows));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_TRUE(packed.AppendPacked(lines[i].bytes.data(), static_cast<std::uint16_t>(lines[i].bytes.size()),
                                        lines[i].more_follows));
    }
    EXPECT_EQ(packed.m_line_count, 3u);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        CMessageServiceObject read{};
        CMessageServiceObject expected{};
        offset = packed.ReadPacked(offset, i + 1 == lines.size(), read);
        expected.Set(lines[i].bytes.data(), 11, lines[i].bytes.size(), reply, lines[i].more_follows);
        EXPECT_EQ(std::memcmp(read.m_text, expected.m_text, expected.m_length + 1U), 0);
        EXPECT_EQ(read.m_length, expected.m_length);
        EXPECT_EQ(read.m_channel, 11u);
        EXPECT_EQ(read.m_more_follows, expected.m_more_follows);
        EXPECT_EQ(read.m_reply_buffer, reply);
        EXPECT_EQ(read.m_line_count, 0u);
    }
    EXPECT_EQ(offset, packed.m_length);

    // The longest line fills a message alone; a line that does not fit
    // changes nothing.
    const std::string longest = std::string(2046, 'x') + '\0';
    EXPECT_FALSE(packed.AppendPacked(longest.data(), 2047, true));
    EXPECT_EQ(packed.m_line_count, 3u);
    EXPECT_EQ(packed.m_more_follows, 0u);
    EXPECT_FALSE(packed.StartPacked(longest.data(), 2048, 0, reply, false));
    EXPECT_EQ(packed.m_line_count, 3u);
    ASSERT_TRUE(packed.StartPacked(longest.data(), 2047, 0, reply, false));
    EXPECT_FALSE(packed.AppendPacked("", 0, false));

    // A message of one packed line becomes the plain message of that line.
    packed.UnpackSingle();
    CMessageServiceObject expected{};
    expected.Set(longest.data(), 0, 2047, reply, false);
    EXPECT_EQ(packed.m_line_count, 0u);
    EXPECT_EQ(packed.m_length, 2047u);
    EXPECT_EQ(std::memcmp(packed.m_text, expected.m_text, 2048), 0);
}
