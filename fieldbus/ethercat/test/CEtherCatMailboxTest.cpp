#include "../src/CEtherCatMailbox.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "../src/CEtherCatMailboxCoe.h"
#include "../src/CEtherCatMailboxEoe.h"
#include "AssertException.h"
#include "CCanOpenStack.h"
#include "CDebugVariable.h"
#include "EtherCatSlave.h"
#include "CFpgaFieldbusFake.h"
#include "CMessageQueue.h"
#include "CSemaphore.h"
#include "ScopedLogCapture.h"

namespace {

using EtherCat::SSendRing;

class EtherCatMailboxTest : public ::testing::Test
{
protected:
    EtherCatMailboxTest() { m_mailbox.SetSendRing(m_ring); }

    static std::array<std::uint8_t, EtherCat::MAILBOX_SIZE> Message(std::uint16_t length, std::uint8_t fill = 0xA5)
    {
        std::array<std::uint8_t, EtherCat::MAILBOX_SIZE> message{};
        message.fill(fill);
        message[0] = static_cast<std::uint8_t>(length);
        message[1] = static_cast<std::uint8_t>(length >> 8);
        return message;
    }

public:
    // Runs on the test's thread: one firmware write to the controller.
    void OnWrite(CFpgaFieldbusFake::WriteNotification write) { m_writes.push_back(write.address); }

protected:
    ScopedLogCapture m_log;
    CFpgaFieldbusFake m_esc;
    vrx::CMessageQueue m_queue{1, SSendRing::SLOTS};
    SSendRing m_ring{m_queue};
    EtherCat::CEtherCatMailboxEoe m_mailbox{m_esc};
    std::vector<std::uint32_t> m_writes;
};

TEST_F(EtherCatMailboxTest, RingHoldsFifteenMessagesAndDropsTheSixteenth)
{
    for (std::uint8_t i = 0; i < 16; ++i) {
        m_mailbox.Post(Message(4, i).data());
    }
    // Receive waits until a message is there: never on an empty queue.
    ASSERT_EQ(m_queue.Count(), 15U);
    EXPECT_EQ(m_ring.write_index, 15);
    EXPECT_EQ(m_mailbox.GetPostedCount(), 15);
    EXPECT_EQ(m_log.Count("Mailbox queue full. Message dropped. (Num Messages: 15)"), 1U);
    // Each queued index names the slot holding its message.
    for (std::uint8_t i = 0; i < 15; ++i) {
        std::uint8_t index = 0xFF;
        ASSERT_TRUE(m_queue.Receive(&index, 0));
        EXPECT_EQ(index, i);
        EXPECT_EQ(m_ring.slots[index][6], i);
    }
}

// The ring is full one slot before the read index, whatever the indices;
// the write index wraps from 15 to 0.
TEST(EtherCatMailboxRing, FullOneSlotBeforeTheReadIndex)
{
    struct SCase
    {
        std::uint8_t read_index;
        std::uint8_t write_index;
        bool queued;
        std::uint8_t next_write_index;
    };
    const SCase cases[] = {
        {0, 14, true, 15}, {0, 15, false, 15}, {5, 15, true, 0}, {5, 3, true, 4},
        {5, 4, false, 4},  {1, 0, false, 0},   {15, 13, true, 14}, {15, 14, false, 14},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << int{c.read_index} << " write " << int{c.write_index});
        ScopedLogCapture log;
        CFpgaFieldbusFake esc;
        vrx::CMessageQueue queue(1, SSendRing::SLOTS);
        SSendRing ring(queue);
        EtherCat::CEtherCatMailboxEoe mailbox(esc);
        mailbox.SetSendRing(ring);
        ring.read_index = c.read_index;
        ring.write_index = c.write_index;
        std::array<std::uint8_t, EtherCat::MAILBOX_SIZE> message{};
        message[0] = 2;
        message[6] = 0x5A;
        mailbox.Post(message.data());
        EXPECT_EQ(ring.write_index, c.next_write_index);
        EXPECT_EQ(queue.Count(), c.queued ? 1U : 0U);
        EXPECT_EQ(mailbox.GetPostedCount(), c.queued ? 1 : 0);
        EXPECT_EQ(mailbox.GetPostedMaximum(), c.queued ? 1 : 0);
        EXPECT_EQ(ring.slots[c.write_index][6], c.queued ? 0x5A : 0);
        EXPECT_EQ(log.Count("Mailbox queue full. Message dropped. (Num Messages: 0)"), c.queued ? 0U : 1U);
        std::uint8_t index = 0xFF;
        // Receive waits until a message is there: never on an empty queue.
        if (c.queued && queue.Count() == 1U) {
            ASSERT_TRUE(queue.Receive(&index, 0));
            EXPECT_EQ(index, c.write_index);
        }
    }
}

TEST_F(EtherCatMailboxTest, RefusedIndexLeavesTheSlotToTheNextPost)
{
    const std::uint8_t filler = 9;
    for (std::uint8_t i = 0; i < SSendRing::SLOTS; ++i) {
        ASSERT_TRUE(m_queue.Send(&filler, 0));
    }
    m_mailbox.Post(Message(4, 0x01).data());
    EXPECT_EQ(m_log.Count("Failed posting message"), 1U);
    EXPECT_EQ(m_ring.write_index, 0);
    EXPECT_EQ(m_mailbox.GetPostedCount(), 0);

    std::uint8_t index = 0;
    ASSERT_TRUE(m_queue.Receive(&index, 0));
    m_mailbox.Post(Message(4, 0x02).data());
    EXPECT_EQ(m_log.Count("Failed posting message"), 1U);
    EXPECT_EQ(m_ring.slots[0][6], 0x02);
    EXPECT_EQ(m_ring.write_index, 1);
    EXPECT_EQ(m_mailbox.GetPostedCount(), 1);
    EXPECT_EQ(m_mailbox.GetPostedMaximum(), 1);
}

TEST_F(EtherCatMailboxTest, LongestMessageIsCopiedWholeAndALongerOneIsAnAssertion)
{
    m_mailbox.Post(Message(506, 0x3C).data());
    EXPECT_EQ(m_ring.slots[0][511], 0x3C);
    EXPECT_EQ(m_queue.Count(), 1U);

    std::array<std::uint8_t, EtherCat::MAILBOX_SIZE> before = m_ring.slots[1];
    try {
        m_mailbox.Post(Message(507, 0x77).data());
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "fieldbus/ethercat/src/CEtherCatMailbox");
    }
    EXPECT_EQ(m_ring.slots[1], before);
    EXPECT_EQ(m_queue.Count(), 1U);
}

TEST_F(EtherCatMailboxTest, SendMailboxGetsWholeWordsAndItsLastWord)
{
    ASSERT_TRUE(m_esc.Attach<EtherCatMailboxTest>(*this, &EtherCatMailboxTest::OnWrite));
    struct SCase
    {
        std::uint16_t start;
        std::uint16_t sm_length;
        std::uint16_t message_length;
        std::vector<std::uint32_t> writes;
    };
    const std::vector<SCase> cases = {
        // Header and 3 data bytes: five words, then the buffer's last word.
        {0x1C00, 128, 3, {0x1C00, 0x1C02, 0x1C04, 0x1C06, 0x1C08, 0x1C7E}},
        // A message that fills the buffer needs no extra word.
        {0x1C00, 10, 4, {0x1C00, 0x1C02, 0x1C04, 0x1C06, 0x1C08}},
        // Header and data rounded up to whole words: 0 data bytes take 3
        // words, 1 and 2 take 4, 5 takes 6; the buffer's last word follows
        // unless the words reached it.
        {0x1C00, 12, 0, {0x1C00, 0x1C02, 0x1C04, 0x1C0A}},
        {0x1C00, 12, 1, {0x1C00, 0x1C02, 0x1C04, 0x1C06, 0x1C0A}},
        {0x1C00, 12, 2, {0x1C00, 0x1C02, 0x1C04, 0x1C06, 0x1C0A}},
        {0x1C00, 12, 5, {0x1C00, 0x1C02, 0x1C04, 0x1C06, 0x1C08, 0x1C0A}},
        {0x1C00, 14, 5, {0x1C00, 0x1C02, 0x1C04, 0x1C06, 0x1C08, 0x1C0A, 0x1C0C}},
        // Never past the buffer, whatever the message says.
        {0x1C00, 8, 100, {0x1C00, 0x1C02, 0x1C04, 0x1C06}},
        // No send mailbox configured.
        {0, 128, 3, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "SM1 " << c.sm_length << " message " << c.message_length);
        m_writes.clear();
        const auto message = Message(c.message_length, 0x11);
        EtherCat::SMailboxSettings::SSyncManager sm1;
        sm1.start = c.start;
        sm1.length = c.sm_length;
        m_mailbox.WriteToSendMailbox(sm1, message.data());
        EXPECT_EQ(m_writes, c.writes);
    }
    // The words carry the message little-endian; the last word is 0.
    EXPECT_EQ(m_esc.SimRead16(0x1C00), 100);  // the last case that wrote
    EXPECT_EQ(m_esc.SimRead16(0x1C02), 0x1111);
    EXPECT_EQ(m_esc.SimRead16(0x1C7E), 0x0000);
}

TEST(EtherCatMailboxCoe, SdoTimeoutPostsTheAbortAndLogsIt)
{
    ScopedLogCapture log;
    CFpgaFieldbusFake esc;
    vrx::CSemaphore response("response", 1);
    EtherCat::SMailboxBuffers buffers;
    CHwInterface hw;
    EtherCatTest::CTestFieldbus fieldbus(hw);
    CCanOpenStack stack(hw, "CEtherCAT", nullptr, 2, nullptr, &response, nullptr, &fieldbus.GetTable(),
                        fieldbus.GetCycleTimeReference(), fieldbus.GetCycleTimeCounterReference(), nullptr);
    vrx::CMessageQueue queue(1, SSendRing::SLOTS);
    SSendRing ring(queue);
    EtherCat::CEtherCatMailboxCoe coe(esc, response, buffers);
    coe.SetStack(stack);
    coe.SetSendRing(ring);
    coe.m_canstack_processing_can_sdo = 1;

    // An SDO upload request of 0x6060:00 in the receive buffer.
    const std::uint8_t request[] = {0x0A, 0, 0, 0, 0, 0x03, 0x00, 0x20, 0x40, 0x60, 0x60, 0x00};
    std::copy(std::begin(request), std::end(request), buffers.receive.begin());
    coe.OnSdoTimeout();

    const std::vector<std::uint8_t> expected = {0x0A, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x20,
                                                0x80, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x05};
    ASSERT_EQ(queue.Count(), 1U);
    EXPECT_EQ(std::vector<std::uint8_t>(ring.slots[0].begin(), ring.slots[0].begin() + 16), expected);
    EXPECT_EQ(log.Count("SDO Abort: x6060:00 AbortCode:x5040000"), 1U);
    // The abort goes to the SDO log as a response; with no request logged
    // before it (the EtherCAT transport logs none) it is dropped.
    EXPECT_EQ(stack.GetSdoLog().GetWritePosition(), 0U);
    EXPECT_EQ(stack.GetSdoLog().GetEntry(CanOpen::CSdoLog::ENTRIES - 1).response_length, 0U);
    EXPECT_EQ(stack.m_sdo_abort_count, 1U);
    EXPECT_EQ(stack.m_transmit_count, 1U);
    EXPECT_EQ(coe.m_canstack_processing_can_sdo, 0);

    // Over a build buffer left full of other bytes, for 0x1A00:03: only the
    // counter bits of the old type byte stay.
    buffers.build.fill(0xFF);
    buffers.receive[9] = 0x00;
    buffers.receive[10] = 0x1A;
    buffers.receive[11] = 0x03;
    coe.OnSdoTimeout();
    const std::vector<std::uint8_t> expected_counter = {0x0A, 0x00, 0x00, 0x00, 0x00, 0x73, 0x00, 0x20,
                                                        0x80, 0x00, 0x1A, 0x03, 0x00, 0x00, 0x04, 0x05};
    ASSERT_EQ(queue.Count(), 2U);
    EXPECT_EQ(std::vector<std::uint8_t>(ring.slots[1].begin(), ring.slots[1].begin() + 16), expected_counter);
    EXPECT_EQ(log.Count("SDO Abort: x1A00:03 AbortCode:x5040000"), 1U);
    EXPECT_EQ(stack.m_sdo_abort_count, 2U);
    EXPECT_EQ(stack.m_transmit_count, 2U);
}

TEST(EtherCatMailboxCoeAscii, ResponseSignalIsPostedOnceWhenTheTimeOutRunsOut)
{
    CFpgaFieldbusFake esc;
    vrx::CSemaphore response("response", 1);
    EtherCat::SMailboxBuffers buffers;
    EtherCat::CEtherCatMailboxCoe coe(esc, response, buffers);
    EtherCat::CEtherCatMailboxCoeAscii& ascii = coe.GetAsciiChannel();

    // Flag clear: nothing counts.
    ascii.m_ascii_sdo_response_timeout_ms = 3;
    ascii.CountDownResponseTimeout();
    EXPECT_EQ(ascii.m_ascii_sdo_response_timeout_ms, 3);

    ascii.m_drive_processing_ascii_sdo = 1;
    const bool posted_after[] = {false, false, true, false, false};
    for (std::size_t step = 0; step < std::size(posted_after); ++step) {
        ascii.CountDownResponseTimeout();
        EXPECT_EQ(response.Wait(1), posted_after[step]) << "step " << step + 1;
    }
    EXPECT_EQ(ascii.m_ascii_sdo_response_timeout_ms, 0);
}

}  // namespace

namespace {

TEST(EtherCatController, PublishesTheDebugVariablesOfItsObjects)
{
    CDebugVariable::EnableRegistration();
    {
        EtherCatTest::CSlave slave;
        const char* const names[] = {"m_u32_ascii_runtime",
                                     "m_ascii_cmdsdo_starttime",
                                     "m_ascii_cmdsdo_processtime",
                                     "m_drive_processing_ascii_sdo",
                                     "m_ascii_sdo_response_timeout_ms",
                                     "m_canstack_processing_can_sdo",
                                     "m_al_control",
                                     "m_al_status",
                                     "m_al_status_code",
                                     "m_fbus_cycles_for_pll_to_lock",
                                     "m_tx_cycle_index",
                                     "m_irq_timer_min",
                                     "m_finish_rx_timer_start_time_delta"};
        for (const char* name : names) {
            SCOPED_TRACE(name);
            std::uintptr_t address = 0;
            std::uint8_t type = 0;
            ASSERT_TRUE(CDebugVariable::Find("CEtherCAT", name, address, type));
        }
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find("CEtherCAT", "m_irq_timer_min", address, type));
        EXPECT_EQ(type, CDebugVariable::TYPE_U32);
        EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(address), 0xFFFFFFFFU);
        ASSERT_TRUE(CDebugVariable::Find("CEtherCAT", "m_ascii_sdo_response_timeout_ms", address, type));
        EXPECT_EQ(type, CDebugVariable::TYPE_U16);
        EXPECT_EQ(*reinterpret_cast<const std::uint16_t*>(address), 0);
    }
    CDebugVariable::Reset();
}

}  // namespace
