// The protocol core: its entries and values, the receive ring and its
// drain, NMT, initialisation, reset communication and default loading, and
// the emergency producer with its error history.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CanCoreTestBench.h"

namespace CanOpen {
namespace {

TEST(CanCore, InitialisesOverADictionaryAndHandsOverTheBootUp)
{
    CCanCoreTestBench bench;
    EXPECT_EQ(bench.Init(), 0);
    EXPECT_EQ(CanCoreGetNmtState(), 127U);
    EXPECT_EQ(bench.m_boot_ups, 1);
    // Every one of the sixteen communication objects is taken.
    EXPECT_EQ(CanCoreGetCobCount(), 16);
    EXPECT_EQ(AllocateCob(5, 0), nullptr);
    EXPECT_EQ(SetCob(nullptr, 1, 5), 7);
    // Defaults that depend on the node id.
    EXPECT_EQ(bench.Number(0x1014), 0x85U);
    EXPECT_EQ(bench.Number(0x1200, 1), 0x605U);
    EXPECT_EQ(bench.Number(0x1200, 2), 0x585U);
    EXPECT_EQ(bench.Number(0x1012), 0x80000100U);
}

TEST(CanCore, InitialisationWithoutANodeIdOrWithNodeZero)
{
    {
        CCanCoreTestBench bench;
        bench.m_node_id = 255;
        EXPECT_EQ(bench.Init(), 0);
        EXPECT_EQ(CanCoreGetNmtState(), 1U);
        EXPECT_EQ(bench.m_boot_ups, 0);
    }
    {
        CCanCoreTestBench bench;
        bench.m_node_id = 0;
        EXPECT_EQ(bench.Init(), 50);
    }
}

TEST(CanCore, InitialisationNeedsThePdoObjects)
{
    // Only the static entries: the PDO communication parameters are missing.
    CanCoreResetHooks();
    EXPECT_EQ(CanCoreInit(), 21);
}

TEST(CanCore, EntriesComeFromTheDictionaryFirstThenTheStaticTable)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(CanCoreLocateValue(0x1234, 0, address, size), 22);
    EXPECT_EQ(CanCoreLocateValue(0x1001, 1, address, size), 23);
    // Sub-index 0 of 0x1016 is one byte although its type is UNSIGNED32.
    ASSERT_EQ(CanCoreLocateValue(0x1016, 0, address, size), 0);
    EXPECT_EQ(size, 1U);
    EXPECT_EQ(*address, 1);
    EXPECT_EQ(CanCoreAccessFlags(0x1016, 0), 0x30);
    EXPECT_EQ(CanCoreAccessFlags(0x1016, 1), 0x70);
    EXPECT_EQ(CanCoreAccessFlags(0x1234, 0), 0);

    // A numeric value is copied, a string's address is handed out.
    std::uint32_t word = 0;
    ASSERT_EQ(CanCoreReadValue(CCanCoreTestBench::U32_OBJECT, 0, &word, size), 0);
    EXPECT_EQ(word, 0x11223344U);
    const char* text = nullptr;
    ASSERT_EQ(CanCoreReadValue(CCanCoreTestBench::TEXT5_OBJECT, 0, &text, size), 0);
    EXPECT_EQ(std::string(text, size), "HELLO");

    // The PDO communication record: COB-ID, type, inhibit time, event timer.
    EXPECT_EQ(bench.Number(0x1800, 1), 0x185U);
    EXPECT_EQ(bench.Number(0x1800, 2), 0xFFU);

    // Checked writes: the limits in the value's own type, the length.
    const std::uint16_t high = 1001;
    EXPECT_EQ(CanCoreWriteValue(CCanCoreTestBench::U16_OBJECT, 0, &high, 2, false), 26);
    EXPECT_EQ(CanCoreWriteValue(CCanCoreTestBench::U16_OBJECT, 0, &high, 2, true), 0);
    EXPECT_EQ(bench.Number(CCanCoreTestBench::U16_OBJECT), 1001U);
    EXPECT_EQ(CanCoreWriteValue(CCanCoreTestBench::RO_U32_OBJECT, 0, &word, 4, false), 25);
    EXPECT_EQ(CanCoreWriteValue(CCanCoreTestBench::U16_OBJECT, 0, &word, 4, true), 28);
    EXPECT_EQ(CanCoreWriteValue(0x0003, 0, &word, 2, true), 62);
}

TEST(CanCore, TheRingTakesTenFramesAndDrainsTenACall)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    for (int i = 0; i < 11; ++i) {
        bench.Post(0, {0x01, 0x00});
    }
    EXPECT_NE(CanCoreGetPendingFlags() & 0x10, 0);
    EXPECT_NE(CanCoreGetCanStatus(0) & 0x40, 0);
    EXPECT_NE(CanCoreGetCanStatus(1) & 0x40, 0);
    CanCoreProcess();
    EXPECT_EQ(bench.m_nmt_requests.size(), 10U);
    EXPECT_EQ(CanCoreGetPendingFlags() & 0x10, 0);
    EXPECT_EQ(CanCoreGetCanStatus(0) & 0x40, 0);
    // Posting works again and clears the second status byte's indication.
    PostNmtCommand(0x80);
    EXPECT_EQ(CanCoreGetCanStatus(1) & 0x40, 0);
    CanCoreProcess();
    ASSERT_EQ(bench.m_nmt_requests.size(), 11U);
    // The posted NMT frame addresses every node and asks for pre-operational.
    EXPECT_EQ(bench.m_nmt_requests.back(), 127U);
}

TEST(CanCore, ASyncIsActedOnInsideTheDrain)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    bench.Post(0, {0x80, 0x00});
    bench.Post(0x80, {});
    bench.Post(0, {0x80, 0x00});
    CanCoreProcess();
    EXPECT_EQ(bench.m_syncs_after_nmt, std::vector<std::size_t>{1});
    EXPECT_EQ(bench.m_nmt_requests.size(), 2U);
}

TEST(CanCore, NmtCommandsMoveTheState)
{
    struct SCase
    {
        std::uint8_t command;
        std::uint8_t node;
        std::uint32_t state;
    };
    const SCase cases[] = {{0x01, CCanCoreTestBench::NODE, 5}, {0x80, 0, 127},   {0x01, 0, 5},
                           {0x02, 0, 4},                        {0x01, 9, 4},     {0x80, CCanCoreTestBench::NODE, 127},
                           {0x55, CCanCoreTestBench::NODE, 4}};
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    for (const SCase& row : cases) {
        SCOPED_TRACE(testing::Message() << "command " << int(row.command) << " node " << int(row.node));
        bench.Nmt(row.command, row.node);
        EXPECT_EQ(CanCoreGetNmtState(), row.state);
    }
    EXPECT_EQ(bench.m_notified, (std::vector<std::uint32_t>{5, 127, 5, 4, 127, 4}));
    CanCoreWriteValue(0x1006, 0, std::vector<std::uint8_t>{0x88, 0x13, 0, 0}.data(), 4, false);

    // Reset application: 127 without a notification.
    bench.m_notified.clear();
    const int boot_ups = bench.m_boot_ups;
    bench.Nmt(0x81);
    EXPECT_EQ(CanCoreGetNmtState(), 127U);
    EXPECT_TRUE(bench.m_notified.empty());
    EXPECT_EQ(bench.m_boot_ups, boot_ups + 1);
    EXPECT_EQ(bench.Number(0x1006), 0U);

    // Reset communication: 127 with one.
    bench.Nmt(0x01);
    bench.m_notified.clear();
    bench.Nmt(0x82);
    EXPECT_EQ(CanCoreGetNmtState(), 127U);
    EXPECT_EQ(bench.m_notified, std::vector<std::uint32_t>{127});
    EXPECT_EQ(bench.m_boot_ups, boot_ups + 2);
    // The SDO server is served again after the reset.
    bench.Sdo({0x40, 0x04, 0x20, 0x00});
    EXPECT_EQ(bench.TakeSent().size(), 1U);
}

TEST(CanCore, ARefusedChangeToOperationalKeepsTheState)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    CanCoreHooks hooks;
    hooks.node_state_change = [](std::uint32_t) { return false; };
    CanCoreSetHooks(hooks);
    CanCoreSetNmtState(5);
    EXPECT_EQ(CanCoreGetNmtState(), 127U);
    CanCoreSetNmtState(4);
    EXPECT_EQ(CanCoreGetNmtState(), 4U);
}

TEST(CanCore, DefaultLoadingRanges)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    EXPECT_EQ(CanCoreLoadDefaults(0), 12);
    EXPECT_EQ(CanCoreLoadDefaults(4), 12);
    EXPECT_EQ(CanCoreLoadDefaults(3), 0);
    EXPECT_EQ(CanCoreLoadDefaults(2), 0);
}

TEST(CanCore, TheErrorHistoryKeepsTheTenNewestAndIsClearedByZero)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    const std::uint8_t data[5] = {0xA5, 1, 2, 3, 4};
    for (std::uint16_t code = 0x1001; code <= 0x100B; ++code) {
        EXPECT_EQ(CanCoreEmergency(code, data), 0);
    }
    EXPECT_EQ(bench.Number(0x1003, 0), 10U);
    EXPECT_EQ(bench.Number(0x1003, 1), 0xA501100BU);
    EXPECT_EQ(bench.Number(0x1003, 10), 0xA5011002U);
    EXPECT_EQ(bench.Number(0x1001), 0x01U);
    // A code of 0xFF or less is sent but neither sets the register nor
    // enters the history.
    EXPECT_EQ(CanCoreEmergency(0x00FF, data), 0);
    EXPECT_EQ(bench.Number(0x1003, 1), 0xA501100BU);

    // Only 0 can be written to the count; it deletes the history.
    EXPECT_EQ(bench.Write(0x1003, 0, 1), 26);
    bench.TakeSent();
    EXPECT_EQ(bench.Write(0x1003, 0, 0), 0);
    for (std::uint8_t sub = 0; sub <= 10; ++sub) {
        EXPECT_EQ(bench.Number(0x1003, sub), 0U) << int(sub);
    }
    EXPECT_EQ(bench.Number(0x1001), 0U);
    const std::vector<SCanCoreTestFrame> sent = bench.TakeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].cob_id, 0x85);
    EXPECT_EQ(sent[0].data, (std::array<std::uint8_t, 8>{}));

    CanCoreTest_ExpectDecoded(bench.WriteCapture("emergencies"),
                              {"EMCY node=5 code=0x1001 register=0x01 data=a501020304",
                               "EMCY node=5 code=0x100b register=0x01 data=a501020304",
                               "EMCY node=5 code=0x00ff register=0x01 data=a501020304",
                               "EMCY node=5 code=0x0000 register=0x00 data=0000000000"});
}

TEST(CanCore, EmergenciesNeedAValidObjectAStateAndNoRunningInhibit)
{
    CCanCoreTestBench bench(100);
    ASSERT_EQ(bench.Init(), 0);
    const std::uint8_t data[5] = {};
    EXPECT_EQ(CanCoreEmergency(0x2310, data), 0);
    EXPECT_EQ(CanCoreEmergency(0x2320, data), 6);
    EXPECT_EQ(bench.TakeSent().size(), 1U);
    EXPECT_EQ(bench.Number(0x1003, 0), 1U);
    // A new inhibit time stops the running one.
    EXPECT_EQ(bench.Write(0x1015, 0, 0), 0);
    EXPECT_EQ(CanCoreEmergency(0x2320, data), 0);
    // Stopped: nothing is sent.
    bench.Nmt(0x02);
    EXPECT_EQ(CanCoreEmergency(0x2330, data), 4);
    // An invalid COB-ID disables the emergency.
    bench.Nmt(0x80);
    EXPECT_EQ(bench.Write(0x1014, 0, 0x80000085), 0);
    EXPECT_EQ(CanCoreEmergency(0x2330, data), 16);
}

}  // namespace
}  // namespace CanOpen
