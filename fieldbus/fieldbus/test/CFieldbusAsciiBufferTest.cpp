// Keyword lines over the fieldbus: characters in, pooled messages to the
// service queue, reply text through the ring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CFieldbusAsciiBuffer.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "ServiceQueue.h"

namespace {

class FieldbusAsciiBufferTest : public ::testing::Test
{
protected:
    FieldbusAsciiBufferTest() { CMessageServiceObject::CreatePool(); }
    ~FieldbusAsciiBufferTest() override
    {
        CMessageServiceObject* message = nullptr;
        while (m_queue.Count() != 0 && m_queue.Receive(&message)) {
            CMessageServiceObject::Free(message);
        }
        CMessageServiceObject::DestroyPool();
    }

    // The answers of AddInputChar, one per character.
    std::vector<EStatus> Add(const std::string& text)
    {
        std::vector<EStatus> answers;
        for (const char c : text) {
            answers.push_back(m_buffer.AddInputChar(&c));
        }
        return answers;
    }

    std::string ReadAll()
    {
        std::string text;
        for (;;) {
            char byte[2] = {'x', 'x'};
            std::uint16_t length = 0;
            m_buffer.ReadReplyByte(byte, length);
            if (length == 1) {
                EXPECT_EQ(byte[0], '\0');
                return text;
            }
            EXPECT_EQ(length, 2);
            EXPECT_EQ(byte[1], '\0');
            text += byte[0];
        }
    }

    bool Reply(const std::string& text)
    {
        const char* pointer = text.data();
        auto length = static_cast<std::uint32_t>(text.size());
        const bool taken = m_buffer.WriteReply(pointer, length);
        EXPECT_EQ(length, taken ? 0u : text.size());
        EXPECT_EQ(pointer, text.data() + (taken ? text.size() : 0));
        return taken;
    }

    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CFieldbusAsciiBuffer m_buffer{m_queue};
};

TEST_F(FieldbusAsciiBufferTest, LineEndingInCrLfGoesToTheServiceAsSenderOne)
{
    const std::vector<EStatus> answers = Add("DRV.NAME\r\n");
    EXPECT_EQ(answers, (std::vector<EStatus>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    CMessageServiceObject* message = nullptr;
    ASSERT_EQ(m_queue.Count(), 1u);  // (Receive waits for a message.)
    ASSERT_TRUE(m_queue.Receive(&message));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->m_text, "DRV.NAME");
    EXPECT_EQ(message->m_length, 10);
    EXPECT_EQ(message->m_channel, ServiceQueue::SENDER_FIELDBUS_ASCII);
    EXPECT_EQ(message->m_reply_buffer, &m_buffer.GetReplyBuffer());
    EXPECT_EQ(m_buffer.GetLineLength(), 0);
    CMessageServiceObject::Free(message);
    // A lone LF or CR does not end a line.
    EXPECT_EQ(Add("A\nB\r"), (std::vector<EStatus>{1, 1, 1, 1}));
    EXPECT_EQ(m_queue.Count(), 0u);
}

TEST_F(FieldbusAsciiBufferTest, FullLineIsDroppedWithBufferOverflow)
{
    const std::vector<EStatus> answers = Add(std::string(CFieldbusAsciiBuffer::LINE_SIZE, 'A'));
    EXPECT_EQ(answers.back(), 1);
    EXPECT_EQ(m_buffer.GetLineLength(), CFieldbusAsciiBuffer::LINE_SIZE);
    const char c = 'A';
    EXPECT_EQ(m_buffer.AddInputChar(&c), 34);
    EXPECT_EQ(m_buffer.GetLineLength(), 0);
    // The next line starts afresh.
    EXPECT_EQ(Add("X\r\n").back(), 0);
    CMessageServiceObject* message = nullptr;
    ASSERT_EQ(m_queue.Count(), 1u);
    ASSERT_TRUE(m_queue.Receive(&message));
    EXPECT_STREQ(message->m_text, "X");
    CMessageServiceObject::Free(message);
}

TEST_F(FieldbusAsciiBufferTest, LineWaitsWhileNoMessageIsFree)
{
    std::vector<CMessageServiceObject*> taken;
    while (CMessageServiceObject* message = CMessageServiceObject::Allocate()) {
        taken.push_back(message);
    }
    EXPECT_EQ(Add("DRV.NAME\r\n").back(), 1);
    EXPECT_EQ(m_queue.Count(), 0u);
    // Once a message is free, the next line end posts the waiting line.
    CMessageServiceObject::Free(taken.back());
    taken.pop_back();
    EXPECT_EQ(Add("\r\n").back(), 0);
    CMessageServiceObject* message = nullptr;
    ASSERT_EQ(m_queue.Count(), 1u);
    ASSERT_TRUE(m_queue.Receive(&message));
    EXPECT_STREQ(message->m_text, "DRV.NAME");
    CMessageServiceObject::Free(message);
    for (CMessageServiceObject* held : taken) {
        CMessageServiceObject::Free(held);
    }
}

TEST_F(FieldbusAsciiBufferTest, ReplyBytesComeOutOneAtATime)
{
    char byte[2] = {'x', 'x'};
    std::uint16_t length = 0;
    m_buffer.ReadReplyByte(byte, length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(byte[0], '\0');
    ASSERT_TRUE(Reply("12345"));
    EXPECT_EQ(ReadAll(), "12345");
}

TEST_F(FieldbusAsciiBufferTest, RingTakesAReplyOnlyWithOneByteToSpare)
{
    EXPECT_FALSE(Reply(std::string(CFieldbusAsciiBuffer::RING_SIZE, 'a')));
    EXPECT_EQ(m_buffer.GetReplyCount(), 0u);
    EXPECT_TRUE(Reply(std::string(CFieldbusAsciiBuffer::RING_SIZE - 1, 'a')));
    EXPECT_FALSE(Reply("b"));
    EXPECT_EQ(m_buffer.GetReplyCount(), CFieldbusAsciiBuffer::RING_SIZE - 1);
}

TEST_F(FieldbusAsciiBufferTest, ReplyAcrossTheRingEndReadsBackUnbroken)
{
    // Move both positions to 10 bytes before the ring's end.
    const std::string filler(CFieldbusAsciiBuffer::RING_SIZE - 10, 'f');
    ASSERT_TRUE(Reply(filler));
    EXPECT_EQ(ReadAll(), filler);
    std::string reply;
    for (int i = 0; i < 30; ++i) {
        reply += static_cast<char>('A' + i % 26);
    }
    ASSERT_TRUE(Reply(reply));
    EXPECT_EQ(ReadAll(), reply);
}

TEST_F(FieldbusAsciiBufferTest, ReplyBufferHandsItsTextToTheRing)
{
    CCharBuf& reply = m_buffer.GetReplyBuffer();
    EXPECT_EQ(reply.ChannelCode(), 2);
    reply << "-->";
    reply.OnFull();
    EXPECT_TRUE(reply.IsEmpty());
    EXPECT_EQ(ReadAll(), "-->");
    // A ring without room: the text is dropped after the tries, the buffer
    // empties and the ring keeps what it had.
    ASSERT_TRUE(Reply(std::string(CFieldbusAsciiBuffer::RING_SIZE - 2, 'a')));
    reply << "xy";
    reply.OnFull();
    EXPECT_TRUE(reply.IsEmpty());
    EXPECT_EQ(m_buffer.GetReplyCount(), CFieldbusAsciiBuffer::RING_SIZE - 2);
}

}  // namespace
