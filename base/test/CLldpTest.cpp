// LLDP announcements, neighbour ageing and the neighbour listing, with the
// port count and the MAC address set as a network driver would set them.
#include "CLldp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDebugVariable.h"
#include "CEthernetFrameQueue.h"
#include "CollectingReply.h"

namespace {

class CLldpTest : public ::testing::Test
{
protected:
    CLldpTest() { m_frames.SetMacAddress({0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}); }

    // Runs `count` steps; answers the steps (0-based) after which frames had
    // been queued.
    std::vector<int> StepsThatSent(int count)
    {
        std::vector<int> sent;
        for (int step = 0; step < count; ++step) {
            const std::size_t before = m_frames.GetFrames().size();
            m_lldp.Process500ms();
            if (m_frames.GetFrames().size() != before) {
                sent.push_back(step);
            }
        }
        return sent;
    }

    std::string Info()
    {
        CollectingReply out;
        EXPECT_EQ(m_lldp.PrintInfo(out), 0);
        return out.Text();
    }

    CEthernetFrameQueue m_frames;
    CLldp m_lldp{m_frames};
};

TEST_F(CLldpTest, WithoutPortsNothingIsSentAndTheTickStands)
{
    EXPECT_TRUE(StepsThatSent(20).empty());
    EXPECT_EQ(m_lldp.GetTick(), 0u);
    EXPECT_EQ(Info(), "");
}

TEST_F(CLldpTest, OnePortAnnouncesAtTheSeventhStepThenEverySixth)
{
    m_lldp.SetPortCount(1);
    EXPECT_EQ(StepsThatSent(25), (std::vector<int>{6, 12, 18, 24}));
    ASSERT_EQ(m_frames.GetFrames().size(), 4u);
    const CEthernetFrameQueue::Frame& frame = m_frames.GetFrames().front();
    EXPECT_EQ(frame.destination, (CEthernetFrameQueue::MacAddress{0x01, 0x80, 0xC2, 0x00, 0x00, 0x0E}));
    EXPECT_EQ(frame.ether_type, 0x88CC);
    EXPECT_EQ(frame.port_word, 0x09);
    EXPECT_EQ(frame.payload, (std::vector<std::uint8_t>{0x02, 0x07, 0x04, 0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC, 0x04,
                                                         0x02, 0x05, 0x31, 0x06, 0x02, 0x00, 0x09, 0x00, 0x00}));
}

TEST(CLldpSettingsTest, IntervalAndTtlFactorChangedByNameShapeTheAnnouncements)
{
    CDebugVariable::EnableRegistration();
    CEthernetFrameQueue frames;
    CLldp lldp(frames);
    const auto variable = [](const char* name, std::uint8_t type) {
        std::uintptr_t address = 0;
        std::uint8_t found_type = 0;
        EXPECT_TRUE(CDebugVariable::Find("CLldp", name, address, found_type)) << name;
        EXPECT_EQ(found_type, type) << name;
        return address;
    };
    *reinterpret_cast<std::uint32_t*>(variable("send_interval_seconds", CDebugVariable::TYPE_U32)) = 1;
    *reinterpret_cast<std::uint8_t*>(variable("ttl_factor", CDebugVariable::TYPE_U8)) = 5;
    CDebugVariable::Reset();

    lldp.SetPortCount(1);
    for (int step = 0; step < 5; ++step) {
        lldp.Process500ms();
    }
    // Steps 2 and 4; a time to live of 5 x 1 s.
    ASSERT_EQ(frames.GetFrames().size(), 2u);
    const std::vector<std::uint8_t>& pdu = frames.GetFrames().back().payload;
    EXPECT_EQ(pdu[15], 0x00);
    EXPECT_EQ(pdu[16], 0x05);
}

TEST_F(CLldpTest, TwoPortsAnnounceEachWithItsPortWordAndDigit)
{
    m_lldp.SetPortCount(2);
    EXPECT_EQ(StepsThatSent(7), std::vector<int>{6});
    ASSERT_EQ(m_frames.GetFrames().size(), 2u);
    for (std::size_t port = 0; port < 2; ++port) {
        SCOPED_TRACE(port);
        const CEthernetFrameQueue::Frame& frame = m_frames.GetFrames()[port];
        EXPECT_EQ(frame.port_word, 0x09 + port);
        ASSERT_EQ(frame.payload.size(), 19u);
        EXPECT_EQ(frame.payload[12], '1' + port);
    }
}

TEST_F(CLldpTest, ListingShowsEveryPortAndClearsAnEntryAfterTwiceItsTtl)
{
    m_lldp.SetPortCount(2);
    StepsThatSent(5);
    const std::uint32_t refreshed = m_lldp.GetTick();
    CLldp::NeighbourEntry mac_neighbour;
    mac_neighbour.chassis_id_subtype = 4;
    mac_neighbour.chassis_id = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
    mac_neighbour.port_id_subtype = 3;
    mac_neighbour.port_id = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    mac_neighbour.time_to_live = 10;
    ASSERT_TRUE(m_lldp.UpdateNeighbour(0, mac_neighbour));
    // Ids of a MAC subtype shorter than a MAC address are shown as characters.
    CLldp::NeighbourEntry named_neighbour;
    named_neighbour.chassis_id_subtype = 4;
    named_neighbour.chassis_id = {'s', 'w'};
    named_neighbour.port_id_subtype = 5;
    named_neighbour.port_id = {'p', '7'};
    ASSERT_TRUE(m_lldp.UpdateNeighbour(1, named_neighbour));
    EXPECT_FALSE(m_lldp.UpdateNeighbour(2, named_neighbour));

    const std::string second =
        "Port 2\r\nChassis Id Subtype: 4\r\nChassis Id: sw\r\nPort Id Subtype: 5\r\nPort Id: p7\r\n"
        "Time To Live: 0s";
    EXPECT_EQ(Info(),
              "Port 1\r\nChassis Id Subtype: 4\r\nChassis Id: 00-11-22-AA-BB-CC\r\nPort Id Subtype: 3\r\n"
              "Port Id: 0A-0B-0C-0D-0E-0F\r\nTime To Live: 10s\r\n\r\n" + second);

    // Still there at the step whose tick is refreshed + 20, gone at the next.
    while (m_lldp.GetTick() <= refreshed + 20) {
        m_lldp.Process500ms();
        ASSERT_EQ(m_lldp.GetNeighbours()[0].valid, 1) << m_lldp.GetTick();
    }
    m_lldp.Process500ms();
    EXPECT_EQ(m_lldp.GetNeighbours()[0].valid, 0);
    // The entry without a time to live never ages.
    EXPECT_EQ(m_lldp.GetNeighbours()[1].valid, 1);
    EXPECT_EQ(Info(),
              "Port 1\r\nChassis Id Subtype: 0\r\nChassis Id: \r\nPort Id Subtype: 0\r\nPort Id: \r\n"
              "Time To Live: 0s\r\n\r\n" + second);
}

}  // namespace
