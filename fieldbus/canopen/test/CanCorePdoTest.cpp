// The protocol core's PDO, SYNC, guarding and heartbeat services, driven
// by frames: parameter and mapping writes over SDO with the aborts a client
// sees, PDO reception and transmission, node guarding answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CanCoreTestBench.h"

namespace CanOpen {
namespace {

constexpr std::uint16_t kCanCorePdoTest_Request = 0x600 + CCanCoreTestBench::NODE;

// An expedited download of a 1-, 2- or 4-byte value; answers the response.
std::vector<std::uint8_t> CanCorePdoTest_Download(CCanCoreTestBench& bench, std::uint16_t index,
                                                  std::uint8_t sub_index, std::uint32_t value, std::uint8_t size)
{
    const auto command = static_cast<std::uint8_t>(0x23 | ((4 - size) << 2));
    bench.Sdo({command, static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8), sub_index,
               static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
    const std::vector<SCanCoreTestFrame> sent = bench.TakeSent();
    if (sent.size() != 1) {
        ADD_FAILURE() << "responses: " << sent.size();
        return {};
    }
    return std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.end());
}

// The abort code of a response, 0 for a download response.
std::uint32_t CanCorePdoTest_Abort(const std::vector<std::uint8_t>& response)
{
    if (response.size() != 8 || response[0] != 0x80) {
        EXPECT_EQ(response.empty() ? 0 : response[0], 0x60);
        return 0;
    }
    return response[4] | (response[5] << 8) | (response[6] << 16) | (static_cast<std::uint32_t>(response[7]) << 24);
}

std::uint32_t CanCorePdoTest_Write(CCanCoreTestBench& bench, std::uint16_t index, std::uint8_t sub_index,
                                   std::uint32_t value, std::uint8_t size)
{
    return CanCorePdoTest_Abort(CanCorePdoTest_Download(bench, index, sub_index, value, size));
}

void CanCorePdoTest_SetU16(std::uint16_t index, std::uint16_t value)
{
    ASSERT_EQ(CanCoreWriteValue(index, 0, &value, 2, true), 0);
}

TEST(CanCorePdo, ParameterWritesAreCheckedByThePdoRules)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    struct SCase
    {
        const char* name;
        std::uint16_t index;
        std::uint8_t sub_index;
        std::uint32_t value;
        std::uint8_t size;
        std::uint32_t abort;
    };
    const SCase cases[] = {
        {"type 0xFC on a receive PDO", 0x1400, 2, 0xFC, 1, 0x06090030},
        {"type 0xF5 is reserved", 0x1800, 2, 0xF5, 1, 0x06090030},
        {"a new COB-ID on a valid PDO", 0x1800, 1, 0x186, 4, 0x06090030},
        {"a mapping entry of a valid PDO", 0x1A00, 1, 0x60410010, 4, 0x08000022},
        {"the inhibit time of a valid PDO", 0x1800, 3, 10, 2, 0x06090030},
        {"bit 31 first", 0x1800, 1, 0x80000185, 4, 0},
        {"then the new COB-ID", 0x1800, 1, 0x80000186, 4, 0},
        {"a mapping entry while sub-index 0 is not 0", 0x1A00, 1, 0x60410010, 4, 0x08000022},
        {"sub-index 0 cleared", 0x1A00, 0, 0, 1, 0},
        {"a receive-only object in a transmit PDO", 0x1A00, 1, 0x60400010, 4, 0x06040041},
        {"a dummy in a transmit PDO", 0x1A00, 1, 0x00050008, 4, 0x06040041},
        {"a mapping longer than the object", 0x1A00, 1, 0x60410011, 4, 0x06040041},
        {"a transmit object", 0x1A00, 1, 0x60410010, 4, 0},
        {"the count", 0x1A00, 0, 1, 1, 0},
        {"the PDO valid again", 0x1800, 1, 0x186, 4, 0},
        {"type 0xFC on a transmit PDO", 0x1800, 2, 0xFC, 1, 0},
        {"an event timer on a synchronous PDO", 0x1800, 5, 10, 2, 0x06090030},
        {"a dummy in a receive PDO", 0x1601, 1, 0x00050008, 4, 0},
        {"a dummy longer than its type", 0x1601, 2, 0x00050009, 4, 0x06040041},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CanCorePdoTest_Write(bench, row.index, row.sub_index, row.value, row.size), row.abort);
    }
    // Refused writes kept the old values.
    EXPECT_EQ(bench.Number(0x1400, 2), 0xFFU);
    EXPECT_EQ(bench.Number(0x1800, 1), 0x186U);
    EXPECT_EQ(bench.Number(0x1800, 5), 0U);
}

TEST(CanCorePdo, TransmitPdoAnswersARemoteRequestInOperational)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    CanCorePdoTest_SetU16(CCanCoreTestBench::TX_U16_OBJECT, 0xABCD);
    const std::int32_t position = -2;
    ASSERT_EQ(CanCoreWriteValue(CCanCoreTestBench::TX_I32_OBJECT, 0, &position, 4, true), 0);
    // Pre-operational: no PDO.
    bench.Run(0x185, {}, true);
    EXPECT_TRUE(bench.TakeSent().empty());
    bench.Nmt(0x01);
    bench.Run(0x185, {}, true);
    std::vector<SCanCoreTestFrame> sent = bench.TakeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].cob_id, 0x185);
    EXPECT_EQ(sent[0].length, 6);
    EXPECT_EQ(sent[0].data, (std::array<std::uint8_t, 8>{0xCD, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0}));

    // A 12-bit mapping of a 16-bit object takes two bytes.
    bench.Nmt(0x80);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1800, 1, 0x80000185, 4), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1A00, 0, 0, 1), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1A00, 1, 0x6041000C, 4), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1A00, 2, 0x60640020, 4), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1A00, 0, 2, 1), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1800, 1, 0x185, 4), 0U);
    bench.Nmt(0x01);
    bench.Run(0x185, {}, true);
    sent = bench.TakeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].length, 6);
    EXPECT_EQ(sent[0].data, (std::array<std::uint8_t, 8>{0xCD, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0}));

    // Synchronous on every SYNC.
    bench.Nmt(0x80);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1800, 2, 1, 1), 0U);
    bench.Nmt(0x01);
    CanCorePdoTest_SetU16(CCanCoreTestBench::TX_U16_OBJECT, 0x0102);
    bench.Run(0x80, {});
    bench.Run(0x80, {});
    sent = bench.TakeSent();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[1].data[0], 0x02);
    EXPECT_EQ(sent[1].data[1], 0x01);

    CanCoreTest_ExpectDecoded(bench.WriteCapture("tpdo"),
                              {"RTR cob=0x185", "FRAME cob=0x185 data=cdabfeffffff", "FRAME cob=0x185 data=0201feffffff"});
}

TEST(CanCorePdo, ReceivePdoLengthsAndMappings)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    bench.Nmt(0x01);
    // One byte short: emergency 0x8210 and nothing is written.
    bench.Run(0x205, {1, 2, 3, 4, 5});
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U16_OBJECT), 0U);
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U32_OBJECT), 0U);
    EXPECT_EQ(bench.m_emergency_codes, std::vector<std::uint16_t>{0x8210});
    EXPECT_TRUE(bench.m_rpdos.empty());
    std::vector<SCanCoreTestFrame> sent = bench.TakeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].cob_id, 0x85);

    // The right length is taken; a longer frame raises 0x8220 and is used.
    bench.Run(0x205, {0x34, 0x12, 0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U16_OBJECT), 0x1234U);
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U32_OBJECT), 0x12345678U);
    EXPECT_EQ(bench.m_rpdos, std::vector<std::uint16_t>{1});
    bench.Run(0x205, {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF});
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U16_OBJECT), 1U);
    EXPECT_EQ(bench.m_emergency_codes, (std::vector<std::uint16_t>{0x8210, 0x8220}));
    EXPECT_EQ(bench.TakeSent().size(), 1U);

    // A 12-bit mapping of a 16-bit object copies one byte on reception.
    bench.Nmt(0x80);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1400, 1, 0x80000205, 4), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1600, 0, 0, 1), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1600, 1, 0x6040000C, 4), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1600, 0, 1, 1), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1400, 1, 0x205, 4), 0U);
    bench.Nmt(0x01);
    bench.Run(0x205, {0xAA, 0xBB});
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U16_OBJECT), 0x00AAU);

    // Synchronous: held until the next SYNC.
    bench.Nmt(0x80);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1400, 2, 0, 1), 0U);
    bench.Nmt(0x01);
    bench.Run(0x205, {0x55, 0x66});
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U16_OBJECT), 0x00AAU);
    bench.Run(0x80, {});
    EXPECT_EQ(bench.Number(CCanCoreTestBench::RX_U16_OBJECT), 0x0055U);

    CanCoreTest_ExpectDecoded(bench.WriteCapture("rpdo"),
                              {"FRAME cob=0x205 data=0102030405", "EMCY node=5 code=0x8210 register=0x01 data=0000000000",
                               "EMCY node=5 code=0x8220 register=0x01 data=0000000000"});
}

TEST(CanCorePdo, GuardingAnswersWithTheToggleUnlessAHeartbeatIsProduced)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    auto guard = [&bench] {
        bench.Run(0x705, {}, true);
        const std::vector<SCanCoreTestFrame> sent = bench.TakeSent();
        EXPECT_EQ(sent.size(), 1U);
        return sent.empty() ? -1 : int(sent[0].data[0]);
    };
    EXPECT_EQ(guard(), 0x7F);
    EXPECT_EQ(guard(), 0xFF);
    EXPECT_EQ(guard(), 0x7F);
    bench.Nmt(0x01);
    EXPECT_EQ(guard(), 0x85);

    // Guard time and life time factor set: no heartbeat producer.
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x100C, 0, 100, 2), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x100D, 0, 3, 1), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1017, 0, 1000, 2), 0x0800000AU);
    EXPECT_EQ(bench.Number(0x1017), 0U);
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x100D, 0, 0, 1), 0U);

    // With a heartbeat time every answer is the plain state.
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1017, 0, 1000, 2), 0U);
    bench.Nmt(0x80);
    EXPECT_EQ(guard(), 0x7F);
    EXPECT_EQ(guard(), 0x7F);
    // ... and guarding cannot be configured beside it.
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x100D, 0, 3, 1), 0x0800000AU);

    CanCoreTest_ExpectDecoded(bench.WriteCapture("guarding"),
                              {"RTR cob=0x705", "NMT-EC node=5 state=0x7f", "NMT-EC node=5 state=0xff",
                               "NMT-EC node=5 state=0x7f"});
}

TEST(CanCorePdo, HeartbeatConsumerEntries)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    struct SCase
    {
        const char* name;
        std::uint32_t value;
        std::uint32_t abort;
    };
    const SCase cases[] = {
        {"the own node", (CCanCoreTestBench::NODE << 16) | 100, 0x06040043},
        {"a node above 127", (0x80U << 16) | 100, 0x06040043},
        {"another node", (7U << 16) | 100, 0},
        {"disabled", 0, 0},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1016, 1, row.value, 4), row.abort);
    }
    EXPECT_EQ(bench.Number(0x1016, 1), 0U);
    // Sub-index 0 is fixed at one consumer.
    EXPECT_EQ(CanCorePdoTest_Write(bench, 0x1016, 0, 2, 1), 0x06010002U);
}

TEST(CanCorePdo, MappingEntryCheck)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    struct SCase
    {
        std::uint32_t value;
        std::uint8_t direction;
        std::uint8_t result;
    };
    const SCase cases[] = {
        {0x60400010, 1, 0},  {0x60400010, 0, 20}, {0x60410010, 0, 0},  {0x60410010, 1, 20}, {0x00010001, 1, 0},
        {0x00010002, 1, 20}, {0x00070020, 1, 0},  {0x00070020, 0, 20}, {0x00000008, 1, 20}, {0x20000008, 1, 20},
        {0x60400000, 1, 20}, {0x12340010, 1, 20},
    };
    for (const SCase& row : cases) {
        EXPECT_EQ(CanCoreCheckMappingEntry(row.value, row.direction), row.result)
            << std::hex << row.value << " direction " << int(row.direction);
    }
}

}  // namespace
}  // namespace CanOpen
