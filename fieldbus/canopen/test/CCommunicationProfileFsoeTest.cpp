// The safety frames of the communication profile: their entries per axis,
// the two bits that parameter revision 1 lacks, their place in the offered
// PDO lists and their descriptions, which belong to the safety modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CCommunicationProfile.h"
#include "CControlFactoryParams.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CSafetyProfile.h"
#include "CSystemInfo.h"
#include "EsiModuleDefinitions.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafetySystem.h"

namespace CanOpen {

namespace {

using CommProfileFsoeTest_Table = CCommunicationProfile::MappingTable;

std::uint32_t CommProfileFsoeTest_Bits(const std::vector<std::uint32_t>& entries)
{
    return std::accumulate(entries.begin(), entries.end(), 0U,
                           [](std::uint32_t sum, std::uint32_t entry) { return sum + (entry & 0xFFU); });
}

}  // namespace

TEST(CommunicationProfileFsoeTest, FramesOfEachAxis)
{
    CommProfileFsoeTest_Table rx;
    CommProfileFsoeTest_Table tx;
    CCommunicationProfile::BuildFsoeMappings(1, rx, tx);
    ASSERT_EQ(rx.size(), 1U);
    ASSERT_EQ(tx.size(), 1U);
    ASSERT_EQ(rx.count(0x1650), 1U);
    ASSERT_EQ(tx.count(0x1A50), 1U);

    rx.clear();
    tx.clear();
    CCommunicationProfile::BuildFsoeMappings(2, rx, tx);
    ASSERT_EQ(rx.size(), 2U);
    ASSERT_EQ(tx.size(), 2U);
    for (const std::uint16_t pdo : {0x1650, 0x1660}) {
        ASSERT_EQ(rx.at(pdo).size(), 36U) << std::hex << pdo;
        EXPECT_EQ(CommProfileFsoeTest_Bits(rx.at(pdo)), 88U) << std::hex << pdo;
    }
    for (const std::uint16_t pdo : {0x1A50, 0x1A60}) {
        ASSERT_EQ(tx.at(pdo).size(), 51U) << std::hex << pdo;
        EXPECT_EQ(CommProfileFsoeTest_Bits(tx.at(pdo)), 248U) << std::hex << pdo;
    }
    // Entries (1-based) of axis 1 and axis 2: safety objects step by 0x10,
    // device-profile objects by 0x800, manufacturer objects by 0x100; gaps
    // stay gaps.
    struct Case
    {
        bool receive;
        std::size_t entry;
        std::uint32_t axis1;
        std::uint32_t axis2;
    };
    const Case cases[] = {
        {true, 1, 0xE7000108, 0xE7100108},  {true, 2, 0x66400001, 0x6E400001},  {true, 16, 0x20510001, 0x21510001},
        {true, 18, 0xE7000310, 0xE7100310}, {true, 25, 0x66680201, 0x6E680201}, {true, 26, 0x00000001, 0x00000001},
        {true, 34, 0x00000001, 0x00000001}, {true, 36, 0xE7000210, 0xE7100210}, {false, 1, 0xE6000108, 0xE6100108},
        {false, 13, 0x206F0001, 0x216F0001}, {false, 40, 0x666F0201, 0x6E6F0201}, {false, 41, 0x0000000B, 0x0000000B},
        {false, 43, 0x66110010, 0x6E110010}, {false, 45, 0x66110110, 0x6E110110}, {false, 51, 0xE6000210, 0xE6100210},
    };
    for (const Case& c : cases) {
        const CommProfileFsoeTest_Table& table = c.receive ? rx : tx;
        const std::uint16_t first = c.receive ? 0x1650 : 0x1A50;
        EXPECT_EQ(table.at(first)[c.entry - 1], c.axis1) << std::hex << first << " entry " << std::dec << c.entry;
        EXPECT_EQ(table.at(first + 0x10)[c.entry - 1], c.axis2)
            << std::hex << first + 0x10 << " entry " << std::dec << c.entry;
    }
}

TEST(CommunicationProfileFsoeTest, RevisionBelowTwoTurnsTheRevisionTwoBitsIntoGaps)
{
    CommProfileFsoeTest_Table built_rx;
    CommProfileFsoeTest_Table built_tx;
    CCommunicationProfile::BuildFsoeMappings(2, built_rx, built_tx);
    struct Case
    {
        std::uint8_t revision;
        bool gaps;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(::testing::Message() << "revision " << int{c.revision});
        CommProfileFsoeTest_Table rx = built_rx;
        CommProfileFsoeTest_Table tx = built_tx;
        CCommunicationProfile::AdjustFsoeMappingsToRevision(c.revision, rx, tx);
        // Entry 25 of the receive frames, entry 40 of the transmit frames;
        // nothing else changes.
        for (auto [table, built, entry] :
             {std::tuple{&rx, &built_rx, std::size_t{24}}, std::tuple{&tx, &built_tx, std::size_t{39}}}) {
            for (auto& [pdo, entries] : *table) {
                std::vector<std::uint32_t> expected = built->at(pdo);
                if (c.gaps) {
                    expected[entry] = 0x00000001;
                }
                EXPECT_EQ(entries, expected) << std::hex << pdo;
            }
        }
    }
}

class CommunicationProfileFsoeStackTest : public ::testing::Test
{
protected:
    // A two-axis EtherCAT drive whose safety-option word is `option_word`,
    // with the safety module fitted.
    std::unique_ptr<CCanOpenStack> Make(std::uint32_t option_word, std::uint8_t axes)
    {
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        const std::uint8_t kind = 2;
        EXPECT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
        EXPECT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        m_hw.m_safety_option_word = option_word;
        m_hw.m_simulated_hardware_bits = SimulatedHardware::SAFETY_MODULE;
        return std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                               m_cycle_time, m_cycle_time_counter, &m_safety);
    }

    CHwInterface m_hw;
    CCommandList m_list;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
};

// The frames are offered right after the fixed PDOs of their axis, before
// the configurable ones, when FSoE is available (words 1 and 2); they are
// built whenever bit 0 is set.
TEST_F(CommunicationProfileFsoeStackTest, FramesInTheOfferedPdoLists)
{
    using List = std::vector<std::uint16_t>;
    struct Case
    {
        std::uint32_t option_word;
        std::uint8_t axes;
        List rx;
        List tx;
        std::size_t frames;
    };
    const Case cases[] = {
        {1, 1, {0x1620, 0x1700, 0x1701, 0x1702, 0x1704, 0x1650, 0x1600, 0x1601, 0x1602, 0x1603},
         {0x1A20, 0x1B00, 0x1B01, 0x1B02, 0x1B03, 0x1B04, 0x1B05, 0x1B06, 0x1A50, 0x1A00, 0x1A01, 0x1A02, 0x1A03},
         1},
        {1, 2, {0x1620, 0x1700, 0x1701, 0x1702, 0x1704, 0x1650, 0x1720, 0x1721, 0x1722, 0x1724, 0x1660, 0x1600,
                0x1601, 0x1602, 0x1603},
         {0x1A20, 0x1B00, 0x1B01, 0x1B02, 0x1B03, 0x1B04, 0x1B05, 0x1B06, 0x1A50, 0x1B20, 0x1B21, 0x1B22, 0x1B23,
          0x1B24, 0x1B25, 0x1B26, 0x1A60, 0x1A00, 0x1A01, 0x1A02, 0x1A03},
         2},
        // Pass-through plus offers the frames' PDOs, but describes none.
        {2, 1, {0x1620, 0x1700, 0x1701, 0x1702, 0x1704, 0x1650, 0x1600, 0x1601, 0x1602, 0x1603},
         {0x1A20, 0x1B00, 0x1B01, 0x1B02, 0x1B03, 0x1B04, 0x1B05, 0x1B06, 0x1A50, 0x1A00, 0x1A01, 0x1A02, 0x1A03},
         0},
        // Bit 0 in a word that does not make FSoE available: the frames are
        // described but not offered.
        {3, 1, {0x1620, 0x1700, 0x1701, 0x1702, 0x1704, 0x1600, 0x1601, 0x1602, 0x1603},
         {0x1A20, 0x1B00, 0x1B01, 0x1B02, 0x1B03, 0x1B04, 0x1B05, 0x1B06, 0x1A00, 0x1A01, 0x1A02, 0x1A03},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "option word " << c.option_word << " axes " << int{c.axes});
        const auto stack = Make(c.option_word, c.axes);
        const CCommunicationProfile& profile = stack->GetCommunicationProfile();
        EXPECT_EQ(profile.GetRxPdoList(), c.rx);
        EXPECT_EQ(profile.GetTxPdoList(), c.tx);
        EXPECT_EQ(profile.GetFsoeRxMappings().size(), c.frames);
        EXPECT_EQ(profile.GetFsoeTxMappings().size(), c.frames);
    }
}

// The descriptions come after every other PDO object, carry the frames
// (revision 0 without a safety device: the revision-2 bits are gaps), and
// the safety profile hands them, under their own names, to the modules of
// their axis.
TEST_F(CommunicationProfileFsoeStackTest, DescriptionsBelongToTheSafetyModules)
{
    const auto stack = Make(1, 2);
    CObjectDictionary& dictionary = stack->GetObjectDictionary();
    stack->GetCommunicationProfile().CreateObjects(dictionary, m_list, &m_safety);

    struct Case
    {
        std::uint16_t pdo;
        const char* name;
        std::size_t entries;
        std::uint8_t revision_bit;  // sub-index of the revision-2 bit
        std::uint32_t first_module;
        std::size_t modules;
    };
    const Case cases[] = {
        {0x1650, "FSOE TxPDO fixed mapping parameter 0x1650", 36, 25, 0x140000, 16},
        {0x1660, "FSOE TxPDO fixed mapping parameter 0x1660", 36, 25, 0x240000, 8},
        {0x1A50, "FSOE TxPDO fixed mapping parameter 0x1a50", 51, 40, 0x140000, 16},
        {0x1A60, "FSOE TxPDO fixed mapping parameter 0x1a60", 51, 40, 0x240000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.pdo);
        const auto* header = dynamic_cast<const CObjectNumElements*>(dictionary.Find(c.pdo, 0));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetIndexName(), c.name);
        std::int64_t count = 0;
        ASSERT_EQ(header->ReadValue(count), STATUS_SUCCESS);
        EXPECT_EQ(count, static_cast<std::int64_t>(c.entries));
        std::int64_t bit = -1;
        ASSERT_NE(dictionary.Find(c.pdo, c.revision_bit), nullptr);
        ASSERT_EQ(dictionary.Find(c.pdo, c.revision_bit)->ReadValue(bit), STATUS_SUCCESS);
        EXPECT_EQ(bit, 1);
        EXPECT_EQ(dictionary.Find(c.pdo, static_cast<std::uint8_t>(c.entries + 1)), nullptr);
        EXPECT_EQ(header->GetFirstEnumValue(), 0U) << "a device PDO until the safety profile runs";
    }

    CSafetyProfile(2, 0, false).CreateObjects(dictionary, m_list, &m_safety);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.pdo);
        const CObject* header = dictionary.Find(c.pdo, 0);
        ASSERT_EQ(header->m_enum_texts.size(), c.modules);
        EXPECT_EQ(header->GetFirstEnumValue(), c.first_module);
        for (const EnumValueText& module : header->m_enum_texts) {
            EXPECT_EQ(module.text, c.name);
            const std::uint32_t axis = (module.value >> 20) & 0xFU;
            EXPECT_EQ(axis, c.pdo == 0x1650 || c.pdo == 0x1A50 ? 1U : 2U) << std::hex << module.value;
        }
    }
    // Fixed device PDOs keep their place in the device's own list.
    EXPECT_EQ(dictionary.Find(0x1B00, 0)->GetFirstEnumValue(), 0U);
}

// Every safety module that the slave information can list (any axis count,
// card type and revision) finds itself in the module list of both frames
// it carries, and no frame lists a module that does not carry it.
TEST_F(CommunicationProfileFsoeStackTest, EachFrameListsExactlyTheModulesThatCarryIt)
{
    const auto stack = Make(1, 2);
    CObjectDictionary& dictionary = stack->GetObjectDictionary();
    stack->GetCommunicationProfile().CreateObjects(dictionary, m_list, &m_safety);
    CSafetyProfile(2, 0, false).CreateObjects(dictionary, m_list, &m_safety);

    std::map<std::uint16_t, std::vector<std::uint32_t>> carried;
    const EsiModuleDefinitions definitions;
    for (const std::uint8_t axes : {1, 2}) {
        for (const bool fs3 : {false, true}) {
            for (const std::uint8_t revision : {1, 2}) {
                EsiModuleListInputs inputs;
                inputs.axis_count = axes;
                inputs.safety_fitted = true;
                inputs.fs3 = fs3;
                inputs.parameter_revision = revision;
                for (const EsiModule& module : definitions.BuildModuleList(inputs)) {
                    carried[module.rx_pdo].push_back(module.identifier);
                    carried[module.tx_pdo].push_back(module.identifier);
                }
            }
        }
    }
    ASSERT_EQ(carried.size(), 4U);
    for (auto& [pdo, modules] : carried) {
        SCOPED_TRACE(::testing::Message() << std::hex << pdo);
        const CObject* header = dictionary.Find(pdo, 0);
        ASSERT_NE(header, nullptr);
        std::vector<std::uint32_t> listed;
        for (const EnumValueText& module : header->m_enum_texts) {
            listed.push_back(module.value);
        }
        std::sort(listed.begin(), listed.end());
        std::sort(modules.begin(), modules.end());
        EXPECT_EQ(listed, modules);
    }
}

}  // namespace CanOpen
