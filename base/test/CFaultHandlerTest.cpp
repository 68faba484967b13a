// The fault handler over the constant fault table with a history writer on a
// simulated flash: reactions, history posts and notifications of new faults,
// the overrides, the number bases, latching and clearing with the hard-fault
// hold-off, and the printers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CFaultHandler.h"
#include "CFlashDriver.h"
#include "CFlashFaultWriter.h"
#include "CHwInterface.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

namespace {

using Notification = std::pair<FaultNumber, std::uint16_t>;

class FaultHandlerTest : public ::testing::Test
{
protected:
    FaultHandlerTest()
    {
        CFlashFaultWriter::ClearHistoryLoaded();
        m_writer.Init();
        m_handler.AttachWriter(&m_writer);
        m_handler.GetNotifier().RegisterNotification(
            [this](FaultNumber number, CId axis) { m_notified.emplace_back(number, axis.Get()); });
    }

    // The fault numbers written to the history, newest first.
    std::vector<std::uint32_t> History()
    {
        m_writer.Flush();
        std::vector<std::uint32_t> numbers;
        CFlashFaultManager& manager = m_writer.GetManager();
        for (std::size_t i = 0; i < manager.GetFaultCount(); ++i) {
            numbers.push_back(manager.GetFault(i)->m_number);
        }
        return numbers;
    }
    std::string Faults(bool with_prefix)
    {
        CollectingReply reply;
        EXPECT_EQ(m_handler.PrintFaults(reply, with_prefix), 0);
        return reply.Text();
    }
    std::vector<FaultNumber> Numbers()
    {
        std::vector<FaultNumber> numbers;
        for (std::uint16_t index = 1; index <= 10; ++index) {
            const CExpected<FaultNumber> number = m_handler.GetFaultNumber(CId(index));
            EXPECT_TRUE(number.HasValue());
            if (number.Value() != 0) {
                numbers.push_back(number.Value());
            }
        }
        return numbers;
    }
    void AdvanceTicks(std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i) {
            (void)m_hw.NextMillisecondTick();
        }
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    SimulatedFlash m_flash;
    CFlashFaultWriter m_writer{m_flash.Driver(), 0};
    CFaultHandler m_handler{1, m_hw};
    std::vector<Notification> m_notified;
};

TEST_F(FaultHandlerTest, ANewFaultReactsRecordsAndNotifiesOnce)
{
    EXPECT_EQ(m_handler.SetFaultBits(2, 0x20), CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(m_handler.SetFaultBits(2, 0x20), 0);
    EXPECT_EQ(History(), (std::vector<std::uint32_t>{2002}));
    EXPECT_EQ(m_notified, (std::vector<Notification>{{2002, 1}}));
    EXPECT_TRUE(m_handler.IsFaulted());
    EXPECT_EQ(Faults(false), "2002: Output over current.\r\n");

    // Reactions of several new bits combine; a source above 16 changes nothing.
    EXPECT_EQ(m_handler.SetFaultBits(2, 0x20 | 0x1 | 0x8),
              CFaultHandler::REACTION_DYNAMIC_BRAKE | CFaultHandler::REACTION_CONTROLLED_STOP);
    EXPECT_EQ(m_handler.SetFaultBits(17, 0xFFFFFFFF), 0);
    EXPECT_EQ(Numbers(), (std::vector<FaultNumber>{6000, 2001, 2002}));
}

TEST_F(FaultHandlerTest, AnOverrideChangesTheReactionButNotTheRecordOrTheListing)
{
    EXPECT_EQ(m_handler.SetFaultReaction(2, 1U << 19, CFaultHandler::REACTION_NONE), 0);
    EXPECT_EQ(m_handler.SetFaultReaction(2, 1U << 18, CFaultHandler::REACTION_NONE), 2);
    EXPECT_EQ(m_handler.SetFaultBits(2, 1U << 19), 0);
    EXPECT_EQ(History(), (std::vector<std::uint32_t>{7015}));
    EXPECT_EQ(m_notified, (std::vector<Notification>{{7015, 1}}));
    CollectingReply actions(4096);
    EXPECT_EQ(m_handler.PrintFaultActions(actions), 0);
    EXPECT_NE(actions.Text().find("7015: Controlled Stop\r\n"), std::string::npos);
}

TEST_F(FaultHandlerTest, FeedbackSourcesAddTheirChannelBase)
{
    const struct
    {
        std::uint8_t source;
        std::uint32_t word;
        FaultNumber number;
    } cases[] = {{10, 0x2, 4101}, {11, 0x2, 4201}, {14, 0x1, 4500}, {12, 1U << 30, 4330}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source));
        CFaultHandler handler(2, m_hw);
        (void)handler.SetFaultBits(c.source, c.word);
        EXPECT_EQ(handler.GetFaultNumber(CId(1)).Value(), c.number);
    }
}

TEST_F(FaultHandlerTest, SlotsFollowTheOrderInWhichSourcesFirstRaiseAFault)
{
    EXPECT_EQ(m_handler.SetFaultBits(9, 0), 0);  // no new bit: takes no slot
    (void)m_handler.SetFaultBits(6, 0x4 | 0x8);
    (void)m_handler.SetFaultBits(1, 0x2);
    (void)m_handler.SetFaultBits(6, 0x4 | 0x8 | 0x1);
    (void)m_handler.SetFaultBits(9, 0x10);
    EXPECT_EQ(Numbers(), (std::vector<FaultNumber>{2000, 2006, 2007, 1100, 7000}));
    const CFaultHandler::Slots slots = m_handler.CopyLatchedFaults();
    EXPECT_EQ(slots[0].source, 6);
    EXPECT_EQ(slots[2].source, 9);
    EXPECT_EQ(slots[3].source, 0);
    EXPECT_EQ(m_handler.GetFaultNumber(CId(6)).Value(), 0);
    EXPECT_EQ(m_handler.GetFaultNumber(CId(11)).GetStatus(), 4);
    EXPECT_EQ(Faults(true), "1-2000: Vbus read is out of thresholds.\r\n1-2006: Bus over voltage.\r\n"
                            "1-2007: Bus under voltage.\r\n1-1100: NV memory data.\r\n"
                            "1-7000: Fieldbus communication lost.\r\n");
}

TEST_F(FaultHandlerTest, ABitWithoutEntryLatchesSilently)
{
    EXPECT_EQ(m_handler.SetFaultBits(2, 1U << 11), 0);
    EXPECT_TRUE(m_handler.IsFaulted());
    EXPECT_EQ(Faults(true), "");
    EXPECT_EQ(m_handler.GetFaultNumber(CId(1)).Value(), 0);
    EXPECT_TRUE(m_notified.empty());
    EXPECT_TRUE(History().empty());
}

TEST_F(FaultHandlerTest, EnablingClearsFaultsWhoseSourceIsBackAtZeroAfterTheHardFaultHoldOff)
{
    (void)m_handler.SetFaultBits(6, 0x4);
    (void)m_handler.SetFaultBits(1, 0x2);
    (void)m_handler.SetFaultBits(6, 0);
    m_handler.ClearInactiveFaults();
    EXPECT_EQ(Numbers(), (std::vector<FaultNumber>{1100}));

    // A hard fault (2002) keeps everything latched for 100 ticks.
    (void)m_handler.SetFaultBits(2, 0x20);
    (void)m_handler.SetFaultBits(2, 0);
    (void)m_handler.SetFaultBits(1, 0);
    AdvanceTicks(99);
    m_handler.ClearInactiveFaults();
    EXPECT_EQ(Numbers(), (std::vector<FaultNumber>{1100, 2002}));
    AdvanceTicks(1);
    m_handler.ClearInactiveFaults();
    EXPECT_FALSE(m_handler.IsFaulted());

    // Announcing repeats the latched faults to the subscribers.
    m_notified.clear();
    (void)m_handler.SetFaultBits(6, 0x4);
    m_handler.AnnounceLatchedFaults();
    EXPECT_EQ(m_notified, (std::vector<Notification>{{2006, 1}, {2006, 1}}));
}

TEST_F(FaultHandlerTest, WithoutWriterFaultsLatchButAreNeitherRecordedNorAnnounced)
{
    CFaultHandler handler(2, m_hw);
    std::size_t calls = 0;
    handler.GetNotifier().RegisterNotification([&calls](FaultNumber, CId) { ++calls; });
    EXPECT_EQ(handler.SetFaultBits(4, 0x20), CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(handler.GetFaultNumber(CId(1)).Value(), 6004);
}

TEST_F(FaultHandlerTest, AFullQueueLosesTheRecordButNotTheFault)
{
    for (std::uint32_t bit = 0; bit < 31; ++bit) {
        (void)m_handler.SetFaultBits(12, 1U << bit);  // 31 records
    }
    (void)m_handler.SetFaultBits(6, 0x1);  // the 32nd fills the queue
    EXPECT_FALSE(m_log.Contains("Failed to post fault"));
    (void)m_handler.SetFaultBits(6, 0x1 | 0x4);
    EXPECT_TRUE(m_log.Contains("Failed to post fault 2006 to FAULTHIST"));
    EXPECT_EQ(m_notified.back(), (Notification{2006, 1}));
    EXPECT_EQ(History().size(), 20u);

    // After a reboot request nothing more is posted.
    m_writer.SetSuspended();
    (void)m_handler.SetFaultBits(6, 0x1 | 0x4 | 0x8);
    EXPECT_EQ(History().front(), 2000u);
    EXPECT_EQ(m_notified.back(), (Notification{2007, 1}));
}

TEST_F(FaultHandlerTest, MessagesListAndDescriptions)
{
    (void)m_handler.SetFaultBits(8, 1U << 16);
    CollectingReply message;
    EXPECT_EQ(m_handler.PrintFaultMessage(message, CId(1)), 0);
    EXPECT_EQ(message.Text(), "6007: Gantry master faulted\r\n");
    CollectingReply none;
    EXPECT_EQ(m_handler.PrintFaultMessage(none, CId(2)), 0);
    EXPECT_EQ(none.Text(), "");
    EXPECT_EQ(m_handler.PrintFaultMessage(none, CId(11)), 4);
    EXPECT_EQ(CFaultHandler::GetFaultDescriptions().size(), 285u);

    CollectingReply list(8192);
    EXPECT_EQ(m_handler.PrintFaultList(list), 0);
    const std::string text = list.Text();
    EXPECT_EQ(text.rfind("1100: NV memory data.\r\n", 0), 0u);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 285u);
}

TEST(FaultDescriptionsTest, AxisOneFillsAndEmptiesThemAndOthersPrintNoDescription)
{
    CHwInterface hw;
    {
        CFaultHandler second(2, hw);
        EXPECT_TRUE(CFaultHandler::GetFaultDescriptions().empty());
        (void)second.SetFaultBits(6, 0x4);
        CollectingReply message;
        EXPECT_EQ(second.PrintFaultMessage(message, CId(1)), 0);
        EXPECT_EQ(message.Text(), "2006: [No Description]\r\n");
        CFaultHandler first(1, hw);
        EXPECT_EQ(CFaultHandler::GetFaultDescriptions().at(4530), std::string("SFA model does not support feedback type."));
    }
    EXPECT_TRUE(CFaultHandler::GetFaultDescriptions().empty());
}

}  // namespace
