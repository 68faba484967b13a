// The PDO handler behind the communication profile's objects: the
// process-data layout built when an assignment count is written, the FSoE
// PDOs taken whole, the TPDO and RPDO settings taken when a transmission
// parameter is written, and the RPDO selection that the protocol core's
// receptions and SYNCs make.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CHwInterface.h"
#include "CObjectT.h"
#include "CObjectDictionaryHelper.h"
#include "CSystemInfo.h"
#include "CanCoreTestBench.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafetySystem.h"
#include "ScopedLogCapture.h"

namespace CanOpen {
namespace {

// What a layout entry is expected to hold; `object` tells whether it names
// a dictionary object (it must then be the one at (index, 0)).
struct SPdoHandlerTest_Entry
{
    std::uint16_t index;
    std::uint8_t size_code;
    bool object;
};

class PdoHandlerTest : public ::testing::Test
{
protected:
    using Profile = CCommunicationProfile;
    static constexpr std::uint16_t kWordA = 0x2000;
    static constexpr std::uint16_t kWordB = 0x2001;
    static constexpr std::uint16_t kBits = 0x2002;

    // A stack on a board without a device profile, its objects created,
    // plus two UNSIGNED16 objects and one object mapped by bits.
    void Start(std::uint32_t option_word = 0, std::uint8_t axes = 1)
    {
        m_stack.reset();
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        const std::uint8_t kind = 7;
        ASSERT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        m_hw.m_safety_option_word = option_word;
        m_stack = std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                                  m_cycle_time, m_cycle_time_counter, &m_safety);
        m_stack->CreateKeywordObjects(m_list, m_safety, nullptr);
        for (const std::uint16_t index : {kWordA, kWordB}) {
            Insert(CCanCoreTestBench::MakeValue<std::uint16_t>(index, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, 0, 0,
                                                               0xFFFF));
        }
        auto bits = CCanCoreTestBench::MakeValue<std::uint8_t>(kBits, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, 0, 0, 1);
        bits->m_bit_mappable = true;
        Insert(std::move(bits));
    }
    void Insert(std::unique_ptr<CObject> object) { ASSERT_EQ(Dictionary().Insert(std::move(object)), 0); }

    CObjectDictionary& Dictionary() { return m_stack->GetObjectDictionary(); }
    Profile& Communication() { return m_stack->GetCommunicationProfile(); }
    CPdoHandler& Handler() { return m_stack->GetPdoHandler(); }

    // Maps configurable PDO `pdo_index` as a master does: count 0, the
    // entries, the new count.
    void Map(std::uint8_t direction, std::uint16_t pdo_index, const std::vector<std::uint32_t>& entries)
    {
        const std::size_t pdo = pdo_index & 0x3U;
        ASSERT_EQ(Communication().WriteMappingCount(direction, pdo, 0), STATUS_SUCCESS);
        Communication().SetPdoMapping(direction, pdo_index, entries);
        // The protocol core's copy of the entries, as the entry writes keep it.
        for (std::size_t k = 0; k < entries.size(); ++k) {
            ASSERT_EQ(CanCoreWriteValue(pdo_index, static_cast<std::uint8_t>(k + 1), &entries[k], 4, true), 0);
        }
        ASSERT_EQ(Communication().WriteMappingCount(direction, pdo, static_cast<std::uint8_t>(entries.size())),
                  STATUS_SUCCESS);
    }
    // A read-only mapping description at `index`, as the fixed PDOs have.
    void Describe(std::uint16_t index, const std::vector<std::uint32_t>& entries)
    {
        auto& kept = m_descriptions.emplace_back(entries);
        ASSERT_EQ(AddArrayHeader(Dictionary(), "description", index), 0);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            CObjectDictionaryHelper::AddReadOnlyDataObject<std::uint32_t>(
                Dictionary(), "Mapping entry", index, static_cast<std::uint8_t>(k + 1), ACCESS_READ_ONLY,
                PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, 0,
                std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&kept[k]));
        }
    }
    // Assigns `pdos` and writes the assignment count through its object.
    EStatus Assign(std::uint8_t direction, const std::vector<std::uint16_t>& pdos)
    {
        for (std::size_t k = 0; k < pdos.size(); ++k) {
            EXPECT_EQ(Communication().WriteAssignEntry(direction, k, pdos[k]), STATUS_SUCCESS);
        }
        const std::uint16_t index = direction == Profile::PDO_RECEIVE ? 0x1C12 : 0x1C13;
        return Dictionary().Find(index, 0)->WriteValue(static_cast<std::int64_t>(pdos.size()));
    }
    void ExpectLayout(const std::vector<SPdoLayoutEntry>& layout, const std::vector<SPdoHandlerTest_Entry>& expected)
    {
        ASSERT_EQ(layout.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "entry " << i);
            EXPECT_EQ(layout[i].index, expected[i].index);
            EXPECT_EQ(layout[i].size_code, expected[i].size_code);
            EXPECT_EQ(layout[i].object, expected[i].object ? Dictionary().Find(expected[i].index, 0) : nullptr);
        }
    }
    // Writes a transmission parameter through its object.
    EStatus WriteParameter(std::uint16_t index, std::uint8_t sub_index, std::int64_t value)
    {
        return Dictionary().Find(index, sub_index)->WriteValue(value);
    }
    // Starts the protocol core and takes it to Operational.
    void Operational()
    {
        ASSERT_EQ(m_stack->InitializeCore(), 0U);
        const std::uint8_t start[2] = {CCanOpenStack::NMT_START, 0};
        PostCanFrame(0, start, 2);
        CanCoreProcess();
        m_stack->SdoBackgroundStep();
        ASSERT_EQ(CanCoreGetNmtState(), static_cast<std::uint32_t>(NodeOperational));
    }
    // An RPDO 1 frame carrying one 16-bit value.
    void ReceiveRpdo1(std::uint16_t value)
    {
        const std::uint8_t data[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
        PostCanFrame(0x200 + m_stack->m_node_id, data, 2);
        CanCoreProcess();
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    CCommandList m_list;
    std::vector<std::vector<std::uint32_t>> m_descriptions;
    std::unique_ptr<CCanOpenStack> m_stack;
};

TEST_F(PdoHandlerTest, AssignmentCountWriteBuildsTheTransmitLayout)
{
    struct SCase
    {
        const char* name;
        std::vector<std::uint32_t> mapping;
        EStatus status;
        std::vector<SPdoHandlerTest_Entry> layout;
        const char* log;
    };
    const SCase cases[] = {
        {"two words and a 16-bit gap",
         {MakePdoMappingValue(kWordA, 0, 16), MakePdoMappingValue(kWordB, 0, 16), MakePdoMappingValue(0, 0, 16)},
         STATUS_SUCCESS,
         {{kWordA, 2, true}, {kWordB, 2, true}, {0, 2, false}},
         nullptr},
        {"gaps of 4 bits, 1 bit and 3 bytes",
         {MakePdoMappingValue(0, 0, 4), MakePdoMappingValue(0, 0, 1), MakePdoMappingValue(0, 0, 24)},
         STATUS_SUCCESS,
         {{0, 0xFB, false}, {0, 0xFE, false}, {0, 3, false}},
         nullptr},
        {"an object mapped by bits", {MakePdoMappingValue(kBits, 0, 1)}, STATUS_SUCCESS, {{kBits, 1, true}}, nullptr},
        // The entries before the failing one stay.
        {"a 1-bit mapping of a word",
         {MakePdoMappingValue(kWordA, 0, 16), MakePdoMappingValue(kWordB, 0, 1)},
         5,
         {{kWordA, 2, true}},
         "Invalid data size for PDO mapping"},
        {"an object not in the dictionary",
         {MakePdoMappingValue(0x2100, 3, 16)},
         2,
         {},
         "Object 0x2100 sub 3 not found for pdo mapping 0x1a00 sub 1"},
    };
    Start();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Map(Profile::PDO_TRANSMIT, 0x1A00, c.mapping);
        EXPECT_EQ(Assign(Profile::PDO_TRANSMIT, {0x1A00}), c.status);
        ExpectLayout(Handler().GetTxLayout(), c.layout);
        if (c.log != nullptr) {
            EXPECT_EQ(m_log.Count(c.log), 1U);
        }
    }
    EXPECT_TRUE(Handler().GetRxLayout().empty());
}

TEST_F(PdoHandlerTest, LayoutFollowsAssignmentOrderAndRefusesBrokenAssignments)
{
    Start();
    Map(Profile::PDO_RECEIVE, 0x1600, {MakePdoMappingValue(kWordA, 0, 16)});
    Map(Profile::PDO_RECEIVE, 0x1601, {MakePdoMappingValue(kWordB, 0, 16), MakePdoMappingValue(0, 0, 8)});
    Describe(0x1700, {MakePdoMappingValue(kBits, 0, 1)});
    EXPECT_EQ(Assign(Profile::PDO_RECEIVE, {0x1601, 0x1700, 0x1600}), STATUS_SUCCESS);
    ExpectLayout(Handler().GetRxLayout(), {{kWordB, 2, true}, {0, 1, false}, {kBits, 1, true}, {kWordA, 2, true}});
    EXPECT_TRUE(Handler().GetTxLayout().empty());

    // An assigned PDO without a mapping object, and an assignment entry
    // beyond the object's ten.
    EXPECT_EQ(Assign(Profile::PDO_RECEIVE, {0x1601, 0x1710}), 2);
    ExpectLayout(Handler().GetRxLayout(), {{kWordB, 2, true}, {0, 1, false}});
    Describe(0x1705, {});
    EXPECT_EQ(Assign(Profile::PDO_RECEIVE, std::vector<std::uint16_t>(10, 0x1705)), STATUS_SUCCESS);
    EXPECT_TRUE(Handler().GetRxLayout().empty());
    EXPECT_EQ(Handler().BuildProcessDataLayout(11, CPdoHandler::RECEIVE), 2);
    EXPECT_EQ(m_log.Count("Failed finding pdo mapping index 0x1c12 sub 11"), 1U);
}

TEST_F(PdoHandlerTest, FsoePdosAreTakenWholeOnlyForTheSafeAxesThereAre)
{
    struct SCase
    {
        std::uint32_t option_word;
        std::uint8_t axes;
        std::vector<SPdoHandlerTest_Entry> layout;
    };
    const SCase cases[] = {
        // One safe axis: the second axis's PDO is an ordinary mapping.
        {1, 1, {{0x1650, 0, false}, {kWordA, 2, true}, {kWordB, 2, true}}},
        {2, 2, {{0x1650, 0, false}, {0x1660, 0, false}}},
        // FSoE not active: both are ordinary mappings.
        {0, 2, {{kBits, 1, true}, {kWordA, 2, true}, {kWordB, 2, true}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "option word " << c.option_word << ", axes " << int(c.axes));
        m_stack.reset();
        m_descriptions.clear();
        Start(c.option_word, c.axes);
        for (const std::uint16_t index : {0x1650, 0x1660}) {
            if (Dictionary().Find(index, 0) == nullptr) {
                Describe(index, index == 0x1650 ? std::vector<std::uint32_t>{MakePdoMappingValue(kBits, 0, 1)}
                                                : std::vector<std::uint32_t>{MakePdoMappingValue(kWordA, 0, 16),
                                                                             MakePdoMappingValue(kWordB, 0, 16)});
            }
        }
        EXPECT_EQ(Assign(Profile::PDO_RECEIVE, {0x1650, 0x1660}), STATUS_SUCCESS);
        ExpectLayout(Handler().GetRxLayout(), c.layout);
    }
}

TEST_F(PdoHandlerTest, TransmissionParameterWritesTakeTheTpdoSettings)
{
    Start();
    struct SCase
    {
        std::uint16_t pdo;
        std::uint32_t type;
        std::uint32_t event_time;
        EStatus status;
        CPdoHandler::SEventRecord event;
        CPdoHandler::SSyncRecord sync;
    };
    const SCase cases[] = {
        {1, 255, 10, STATUS_SUCCESS, {1, 1, 39, 40}, {}},
        {1, 254, 0, STATUS_SUCCESS, {1, 0, 0, 0}, {}},
        {1, 241, 0, STATUS_SUCCESS, {}, {1, 241, 241}},
        {1, 0, 0, STATUS_SUCCESS, {}, {}},
        // Neither SYNC nor event driven: the SYNC record goes, the event
        // record stays as it was.
        {1, 255, 5, STATUS_SUCCESS, {1, 1, 19, 20}, {}},
        {1, 250, 5, CmdStatus::UnknownFault, {1, 1, 19, 20}, {}},
        // PDO 2 is not valid on EtherCAT: nothing is kept for it.
        {2, 5, 0, STATUS_SUCCESS, {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "TPDO " << c.pdo << " type " << c.type << " event " << c.event_time);
        const auto index = static_cast<std::uint16_t>(0x1800 + c.pdo - 1);
        (void)WriteParameter(index, 5, c.event_time);
        EXPECT_EQ(WriteParameter(index, 2, c.type), c.status);
        const CPdoHandler::SEventRecord& event = Handler().GetTpdoEvent(c.pdo - 1U);
        const CPdoHandler::SSyncRecord& sync = Handler().GetTpdoSync(c.pdo - 1U);
        EXPECT_EQ(event.event_driven, c.event.event_driven);
        EXPECT_EQ(event.armed, c.event.armed);
        EXPECT_EQ(event.countdown, c.event.countdown);
        EXPECT_EQ(event.reload, c.event.reload);
        EXPECT_EQ(sync.active, c.sync.active);
        EXPECT_EQ(sync.count, c.sync.count);
        EXPECT_EQ(sync.reload, c.sync.reload);
    }
    EXPECT_EQ(m_log.Count("SYNC PDO 1 count 250 invalid"), 1U);
    EXPECT_EQ(Handler().TpdoSettings(1), CPdoHandler::RESULT_SYNC_COUNT_INVALID);
    EXPECT_EQ(m_log.Count("SYNC PDO 1 count 250 invalid"), 2U);
    // A changed event time counts too.
    EXPECT_EQ(WriteParameter(0x1800, 2, 255), STATUS_SUCCESS);
    EXPECT_EQ(WriteParameter(0x1800, 5, 100), STATUS_SUCCESS);
    EXPECT_EQ(Handler().GetTpdoEvent(0).reload, 400);
}

TEST_F(PdoHandlerTest, EventDrivenRpdoIsSelectedOnItsFirstReceptionAndOnChangesOnly)
{
    Start();
    Map(Profile::PDO_RECEIVE, 0x1600, {MakePdoMappingValue(kWordA, 0, 16)});
    ASSERT_EQ(Handler().BuildCanPdoLists(0x1600), 0);
    Handler().RefreshCanPdoCopies(0x1600);
    ASSERT_EQ(Handler().GetRxObjects(0).size(), 1U);
    EXPECT_EQ(Handler().GetRxObjects(0)[0].object, Dictionary().Find(kWordA, 0));
    EXPECT_EQ(WriteParameter(0x1400, 2, 255), STATUS_SUCCESS);
    EXPECT_EQ(Handler().GetRpdoEvent(0).event_driven, 1);
    Operational();

    struct SStep
    {
        const char* name;
        std::uint16_t value;
        bool selected;
    };
    // Before each frame the application has taken the selection.
    for (const SStep step : {SStep{"first reception, value unchanged", 0, true}, SStep{"the same value", 0, false},
                             SStep{"a new value", 0x1234, true}, SStep{"that value again", 0x1234, false}}) {
        SCOPED_TRACE(step.name);
        Handler().SyncHook(0);
        ReceiveRpdo1(step.value);
        EXPECT_EQ(Handler().IsRpdoSelected(), step.selected);
        EXPECT_EQ(Handler().GetSelectedRpdo(0), step.selected ? &Handler().GetRxObjects(0) : nullptr);
        EXPECT_EQ(Handler().GetPendingRpdoMask(), 0);
    }
}

TEST_F(PdoHandlerTest, OnTheCanBusAMappingCountWriteBuildsThePdoLists)
{
    Start();
    m_stack->m_comm_type = CCanOpenStack::COMM_TYPE_CAN;
    Map(Profile::PDO_TRANSMIT, 0x1A01, {MakePdoMappingValue(kWordB, 0, 16), MakePdoMappingValue(kWordA, 0, 16)});
    const CPdoHandler::ObjectList& objects = Handler().GetTxObjects(1);
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[0].object, Dictionary().Find(kWordB, 0));
    EXPECT_EQ(objects[1].object, Dictionary().Find(kWordA, 0));
    EXPECT_TRUE(Handler().GetTxObjects(0).empty());
    // Count 0 leaves the lists as they were.
    ASSERT_EQ(Communication().WriteMappingCount(Profile::PDO_TRANSMIT, 1, 0), STATUS_SUCCESS);
    EXPECT_EQ(Handler().GetTxObjects(1).size(), 2U);
}

TEST_F(PdoHandlerTest, SynchronousRpdoIsSelectedAtTheSync)
{
    Start();
    Map(Profile::PDO_RECEIVE, 0x1600, {MakePdoMappingValue(kWordA, 0, 16)});
    ASSERT_EQ(Handler().BuildCanPdoLists(0x1600), 0);
    EXPECT_EQ(WriteParameter(0x1400, 2, 1), STATUS_SUCCESS);
    EXPECT_EQ(Handler().GetRpdoEvent(0).event_driven, 0);
    Operational();
    ReceiveRpdo1(0x00AB);
    EXPECT_FALSE(Handler().IsRpdoSelected());
    const std::uint8_t none[1] = {};
    PostCanFrame(0x80, none, 0);
    CanCoreProcess();
    EXPECT_TRUE(Handler().IsRpdoSelected());
    EXPECT_EQ(Handler().GetSelectedRpdo(0), &Handler().GetRxObjects(0));
    EXPECT_EQ(Handler().GetSelectedRpdo(1), nullptr);
    // The mask went to the hook and was cleared.
    EXPECT_EQ(Handler().GetPendingRpdoMask(), 0);
    EXPECT_EQ(*reinterpret_cast<const std::uint16_t*>(Handler().GetRxObjects(0)[0].value), 0x00AB);
}

}  // namespace
}  // namespace CanOpen
