// The safety card factory (presence pin, description flags, mismatch fault,
// replacing a card) and the STO pass-through card's keywords and
// information lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CCharBuf.h"
#include "CollectingReply.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CFpgaCyclicFake.h"
#include "CHwInterface.h"
#include "ProcessorPins.h"
#include "Safety/CPassThrough.h"
#include "Safety/CSafetySystem.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CPassThrough;
using Safety::CSafetySystem;

// A card that records, when it goes, which card the slot holds.
class SlotWatchingCard : public CSafetySystem
{
public:
    SlotWatchingCard(std::unique_ptr<CSafetySystem>& slot, CSafetySystem*& seen)
        : CSafetySystem(CARD_PASS_THROUGH, 2), m_slot(slot), m_seen(seen)
    {
    }
    ~SlotWatchingCard() override { m_seen = m_slot.get(); }
    void RegisterCommands(CCommandList& /*list*/) override {}
    EStatus PrintInfo(CCharBuf& /*output*/) override { return STATUS_SUCCESS; }

private:
    std::unique_ptr<CSafetySystem>& m_slot;
    CSafetySystem*& m_seen;
};

class SafetySystemTest : public ::testing::Test
{
protected:
    void TearDown() override { ProcessorPins::Set(CHwInterface::SAFETY_PRESENT_PIN, 0); }

    void Create() { CSafetySystem::Create(m_slot, m_hw, m_list, Safety::SafetyAxisContext{}, {}); }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CCommandList m_list;
    std::unique_ptr<CSafetySystem> m_slot;
};

TEST_F(SafetySystemTest, CardChoiceLogsTheInputsAndTheMismatch)
{
    struct Case
    {
        std::uint32_t simulated_bits;
        std::uint8_t pin;
        std::uint8_t flags;
        const char* line;
        bool mismatch;
        std::uint32_t card_type;
    };
    const Case cases[] = {
        {0, 0, 0, "smm_present_pin = 0, smm_present_eds = 0, pt_plus_present_eds = 0, mismatch_fault = 0", false,
         CSafetySystem::CARD_PASS_THROUGH},
        {0, 0, 1, "smm_present_pin = 0, smm_present_eds = 1, pt_plus_present_eds = 0, mismatch_fault = 1", true,
         CSafetySystem::CARD_PASS_THROUGH},
        {0, 1, 0, "smm_present_pin = 1, smm_present_eds = 0, pt_plus_present_eds = 0, mismatch_fault = 1", true,
         CSafetySystem::CARD_PASS_THROUGH},
        {0x80, 0, 2, "smm_present_pin = 1, smm_present_eds = 0, pt_plus_present_eds = 1, mismatch_fault = 1", true,
         CSafetySystem::CARD_PASS_THROUGH_PLUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_hw.m_simulated_hardware_bits = c.simulated_bits;
        ProcessorPins::Set(CHwInterface::SAFETY_PRESENT_PIN, c.pin);
        m_hw.m_safety_option_word = c.flags;
        Create();
        ASSERT_NE(m_slot, nullptr);
        EXPECT_TRUE(m_log.Contains(c.line));
        EXPECT_EQ(m_slot->HasCardMismatch(), c.mismatch);
        EXPECT_EQ(m_slot->GetCardType(), c.card_type);
        for (std::uint16_t axis : {1, 2}) {
            const Safety::SafetyFaultWord faults = m_slot->GetFaults(CId(axis));
            EXPECT_EQ(faults.source, 15U);
            EXPECT_EQ(faults.bits, c.mismatch ? 0x2U : 0U);
            EXPECT_EQ(m_slot->GetWarnings(CId(axis)).bits, 0U);
        }
    }
    // A drive whose module pin is low gets the pass-through-plus card when
    // its description declares one.
    EXPECT_EQ(m_log.Count("Pass-Through Card"), 3U);
    EXPECT_EQ(m_log.Count("Pass-Through Plus Card"), 1U);
}

TEST_F(SafetySystemTest, ASecondCreateStoresTheNewCardBeforeTheOldOneGoes)
{
    CSafetySystem* seen = nullptr;
    m_slot = std::make_unique<SlotWatchingCard>(m_slot, seen);
    Create();
    ASSERT_NE(m_slot, nullptr);
    EXPECT_EQ(seen, m_slot.get());
}

TEST_F(SafetySystemTest, BaseOperationsOfACard)
{
    Create();
    EXPECT_EQ(m_slot->RebootModule(), 0);
    EXPECT_TRUE(m_slot->InitializeBeforeThreadsStart());
    EXPECT_TRUE(m_slot->InitializeAfterThreadsStart());
    EXPECT_EQ(m_slot->GetImageWriter(), nullptr);
    EXPECT_EQ(m_slot->GetImageReader(), nullptr);
    EXPECT_EQ(m_slot->GetFeedbackResetFunctions(1), nullptr);
    EXPECT_EQ(m_slot->GetSafeIdStatus(), 1);
    std::uint8_t state = 0;
    std::uint8_t safe_id = 0;
    std::uint32_t crc = 0;
    EXPECT_EQ(m_slot->GetStateSafeIdCrc(state, safe_id, crc), 1);
}

class PassThroughTest : public ::testing::Test
{
protected:
    std::string Read(std::uint16_t id, std::uint16_t instance, EStatus expected = STATUS_SUCCESS)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(m_list.GetValue(id, value, 0, instance), expected);
        return std::to_string(value);
    }

    CHwInterface m_hw;
    CCommandList m_list;
};

TEST_F(PassThroughTest, StoKeywordsFollowTheFpgaWordsOfEachAxis)
{
    CPassThrough card(m_hw.GetCyclic(), 2);
    card.RegisterCommands(m_list);
    struct Case
    {
        std::uint16_t word;
        const char* a;
        const char* b;
    };
    const Case cases[] = {{0, "0", "0"}, {1, "0", "1"}, {2, "1", "0"}, {3, "1", "1"}, {0xFFFC, "0", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        m_hw.GetCyclic().SimWrite16(CPassThrough::STO_WORD_AXIS_1, c.word);
        m_hw.GetCyclic().SimWrite16(CPassThrough::STO_WORD_AXIS_2, static_cast<std::uint16_t>(c.word ^ 3U));
        EXPECT_EQ(Read(CPassThrough::ID_STO_A, 1), c.a);
        EXPECT_EQ(Read(CPassThrough::ID_STO_B, 1), c.b);
        EXPECT_EQ(Read(CPassThrough::ID_STO_A, 2), c.a[0] == '1' ? "0" : "1");
        EXPECT_EQ(Read(CPassThrough::ID_STO_B, 2), c.b[0] == '1' ? "0" : "1");
    }
    const CExpected<bool> outside = card.GetStoA(CId(3));
    EXPECT_EQ(outside.GetStatus(), 3);
    EXPECT_FALSE(outside.HasValue());

    auto found = m_list.FindCommand("AXIS1.SAFE.STO.A");
    ASSERT_TRUE(found.HasValue());
    EXPECT_TRUE(found.Value()->IsRecordable());
}

TEST_F(PassThroughTest, NamelessSs1KeywordsReadZeroByIdOnEveryAxis)
{
    m_hw.GetCyclic().SimWrite16(CPassThrough::STO_WORD_AXIS_1, 3);
    CPassThrough card(m_hw.GetCyclic(), 2);
    card.RegisterCommands(m_list);
    for (std::uint16_t id = 1317; id <= 1319; ++id) {
        for (std::uint16_t instance : {1, 2}) {
            SCOPED_TRACE(id * 10 + instance);
            EXPECT_EQ(Read(id, instance), "0");
        }
    }
    EXPECT_FALSE(m_list.IsInstanceAvailable(1317, 3));
}

TEST_F(PassThroughTest, OneAxisRegistersOnlyInstanceOneAndNoAxisNothing)
{
    CPassThrough card(m_hw.GetCyclic(), 1);
    card.RegisterCommands(m_list);
    EXPECT_TRUE(m_list.IsInstanceAvailable(CPassThrough::ID_STO_A, 1));
    EXPECT_FALSE(m_list.IsInstanceAvailable(CPassThrough::ID_STO_A, 2));
    EXPECT_EQ(card.GetCardCount(), 2U);

    CCommandList empty;
    CPassThrough none(m_hw.GetCyclic(), 0);
    none.RegisterCommands(empty);
    EXPECT_FALSE(empty.IsInstanceAvailable(CPassThrough::ID_STO_A, 1));
    EXPECT_FALSE(empty.IsInstanceAvailable(1317, 1));
}

TEST_F(PassThroughTest, InfoIsExactlyTheThreeLines)
{
    CPassThrough card(m_hw.GetCyclic(), 1);
    CollectingReply output;
    EXPECT_EQ(card.PrintInfo(output), STATUS_SUCCESS);
    EXPECT_EQ(output.Text(),
              "\r\nSafety\r\nSafety type           : STO Pass-Through\r\n");
}

}  // namespace
