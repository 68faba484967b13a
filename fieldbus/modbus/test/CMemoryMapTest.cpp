// The Modbus register map: register reads by width, word order and IEEE
// rounding, the read cache of a pair, the default mapping, the mappability
// rule, MODBUS.MAP's text form and the deferred-write log entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "AssertException.h"
#include "CCommandHandler.h"
#include "ModbusTestDrive.h"

namespace Modbus {

namespace {

constexpr std::uint16_t kMemoryMapTestId = 2001;

std::uint64_t MemoryMapTestFloat(float value)
{
    return CCommandValue::From(value);
}

std::uint64_t MemoryMapTestDouble(double value)
{
    return CCommandValue::From(value);
}

}  // namespace

TEST(CMemoryMapTest, RegisterValuesFollowWidthWordOrderAndRounding)
{
    const struct
    {
        const char* what;
        std::uint64_t flags;
        std::uint64_t value;
        bool pair;
        Endian endian;
        std::uint16_t first;
        std::uint16_t second;
    } cases[] = {
        {"32-bit pair, high word first", ATT_INT32, 0x00012345, true, HighWordFirst, 0x0001, 0x2345},
        {"32-bit pair, low word first", ATT_INT32, 0x00012345, true, LowWordFirst, 0x2345, 0x0001},
        {"32-bit single", ATT_INT32, 0x00012345, false, HighWordFirst, 0x2345, 0},
        {"64-bit single keeps the low word", ATT_INT64, 0x1234567800005678ULL, false, HighWordFirst, 0x5678, 0},
        {"float 1.5", ATT_FLOAT_IEEE, MemoryMapTestFloat(1.5F), false, HighWordFirst, 1500, 0},
        {"float 0.0625 rounds half away", ATT_FLOAT_IEEE, MemoryMapTestFloat(0.0625F), false, HighWordFirst, 63, 0},
        {"float -0.0625 on a pair", ATT_FLOAT_IEEE, MemoryMapTestFloat(-0.0625F), true, HighWordFirst, 0xFFFF, 0xFFC1},
        {"double 2.5", ATT_DOUBLE_IEEE, MemoryMapTestDouble(2.5), false, HighWordFirst, 2500, 0},
        // Products outside the signed 32-bit range saturate, as the keyword
        // framework's 32-bit conversions do.
        {"double above 32 bits", ATT_DOUBLE_IEEE, MemoryMapTestDouble(1e7), true, HighWordFirst, 0x7FFF, 0xFFFF},
        {"double below 32 bits", ATT_DOUBLE_IEEE, MemoryMapTestDouble(-1e7), true, HighWordFirst, 0x8000, 0x0000},
        {"float NaN", ATT_FLOAT_IEEE, MemoryMapTestFloat(std::numeric_limits<float>::quiet_NaN()), false, HighWordFirst,
         0, 0},
        {"signed 8-bit -1", ATT_INT8 | ATT_SIGNED, static_cast<std::uint64_t>(-1), false, HighWordFirst, 0xFFFF, 0},
        {"unsigned 8-bit 255", ATT_INT8, 0x12FF, false, HighWordFirst, 0x00FF, 0},
        {"16-bit pair: the value on both", ATT_INT16, 0x8001, true, HighWordFirst, 0x0000, 0x8001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModbusTestDrive drive;
        ModbusTestKeyword* keyword = drive.Add(new ModbusTestKeyword(kMemoryMapTestId, "TEST.VALUE", c.flags));
        keyword->value = c.value;
        CMemoryMap& map = drive.modbus.GetMemoryMap();
        map.SetEndian(c.endian);
        map.SetEntry(0, kMemoryMapTestId, 1, 0);
        if (c.pair) {
            map.SetEntry(1, kMemoryMapTestId, 1, 0);
        }
        CMemoryMap::SReadCache cache;
        std::uint16_t value = 0xAAAA;
        EStatus status = 1;
        EXPECT_EQ(map.ReadRegister(0, value, status, cache), Ok);
        EXPECT_EQ(status, STATUS_SUCCESS);
        EXPECT_EQ(value, c.first);
        if (c.pair) {
            EXPECT_EQ(map.ReadRegister(1, value, status, cache), Ok);
            EXPECT_EQ(value, c.second);
            EXPECT_EQ(keyword->reads, 1) << "a pair reads its keyword once";
        }
    }
}

TEST(CMemoryMapTest, FailedReadsAnswerStatusAndLeaveTheCache)
{
    ModbusTestDrive drive;
    ModbusTestKeyword* keyword = drive.Add(new ModbusTestKeyword(kMemoryMapTestId, "TEST.VALUE", ATT_INT32));
    ModbusTestKeyword* text = drive.Add(new ModbusTestKeyword(kMemoryMapTestId + 1, "TEST.NOWIDTH", 0));
    drive.Generate();
    CMemoryMap& map = drive.modbus.GetMemoryMap();
    map.SetEntry(0, kMemoryMapTestId, 1, 0);
    map.SetEntry(1, kMemoryMapTestId, 1, 0);
    map.SetEntry(5, text->GetId(), 1, 0);
    keyword->value = 0x00010002;

    // A failing keyword: MODBUS.DATA answers 113 and the cache keeps the
    // register it held, so the continuation reads the keyword again.
    CMemoryMap::SReadCache cache;
    std::uint16_t value = 0;
    EStatus status = 0;
    ASSERT_EQ(map.ReadRegister(0, value, status, cache), Ok);
    keyword->fail = CmdStatus::AboveMaximum;
    EXPECT_EQ(map.ReadRegister(0, value, status, cache), IllegalDataValue);
    EXPECT_EQ(status, CmdStatus::AboveMaximum);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cache.index, 0);
    keyword->fail = CmdStatus::InvalidData;
    EXPECT_EQ(map.ReadRegister(0, value, status, cache), CommandError);
    EXPECT_EQ(drive.Reply("MODBUS.DATA 40001"), "Error: [0113] Invalid access");
    keyword->fail = STATUS_SUCCESS;
    keyword->reads = 0;
    EXPECT_EQ(drive.Reply("MODBUS.DATA 40002"), "2");
    EXPECT_EQ(keyword->reads, 1);

    // No usable width: 113; unmapped: 0; outside the registers: index error.
    EXPECT_EQ(map.ReadRegister(5, value, status, cache), SlaveDeviceFailure);
    EXPECT_EQ(drive.Reply("MODBUS.DATA 40006"), "Error: [0113] Invalid access");
    EXPECT_EQ(drive.Reply("MODBUS.DATA 40007"), "0");
    EXPECT_EQ(map.ReadRegister(300, value, status, cache), IllegalDataAddress);
    EXPECT_EQ(drive.Reply("MODBUS.DATA 40301"), "Error: [0060] Invalid index (out-of-range)!");
    EXPECT_EQ(map.GetRegister(40301).GetStatus(), CmdStatus::InvalidAddress);
}

TEST(CMemoryMapTest, DefaultEntriesByAxisCountAndDigitalInputs)
{
    ModbusTestDrive drive;
    CMemoryMap& map = drive.modbus.GetMemoryMap();
    const struct
    {
        std::uint8_t axes;
        std::uint8_t inputs;
        std::uint16_t index;
        std::uint16_t id;
        std::uint16_t instance;
    } cases[] = {
        {2, 1, 0, 783, 1},    {2, 1, 1, 783, 1},    {2, 1, 12, 0, 1},   {2, 1, 19, 0, 1},
        {2, 1, 20, 1337, 1},  {2, 1, 22, 637, 1},   {2, 1, 33, 622, 1}, {2, 1, 34, 0, 1},
        {2, 1, 50, 783, 2},   {2, 1, 83, 622, 2},   {2, 1, 84, 0, 1},   {2, 1, 100, 239, 1},
        {2, 1, 101, 239, 1},  {2, 1, 102, 0, 1},    {2, 0, 100, 0, 1},  {3, 1, 100, 783, 3},
        {3, 0, 101, 783, 3},  {0, 1, 0, 0, 1},      {6, 0, 299, 0, 1},  {6, 0, 283, 622, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.axes) << " axes, index " << c.index);
        map.SetAxisCount(c.axes);
        map.SetDigitalInputCount(c.inputs);
        CMemoryMap::SEntry entry;
        ASSERT_EQ(map.GetDefaultEntry(c.index, entry), STATUS_SUCCESS);
        EXPECT_EQ(entry.id, c.id);
        EXPECT_EQ(entry.instance, c.instance);
        EXPECT_EQ(entry.element, 0);
    }
    CMemoryMap::SEntry entry{1, 2, 3, 4};
    EXPECT_EQ(map.GetDefaultEntry(300, entry), CmdStatus::InvalidIndex);
    EXPECT_EQ(entry.id, 0);
    EXPECT_THROW((void)map.GetAxisDefaultEntry(256, 0), CIdAssertException);
}

TEST(CMemoryMapTest, MappabilityByIdAttributesAndTimeOut)
{
    ModbusTestDrive drive;
    const struct
    {
        std::uint16_t id;
        std::uint64_t flags;
        std::uint8_t timeout;
        bool mappable;
    } cases[] = {
        {2001, ATT_INT32, 0, true},
        {2002, ATT_INT16 | ATT_READONLY, 0, true},
        {2003, ATT_FLOAT_IEEE, 0, true},
        {2004, ATT_INT32 | ATT_STRING, 0, false},
        {2005, ATT_INT32 | ATT_INFO, 0, false},
        {2006, ATT_INT32 | ATT_WRITEONLY, 0, false},
        {2007, ATT_INT32 | ATT_IPADDRESS, 0, false},
        {2008, ATT_INT32 | ATT_NOT_SAVED, 0, false},
        {2009, ATT_INT32 | ATT_CUSTOM_HELP, 0, false},
        {2010, ATT_INT32 | ATT_REGISTER, 0, false},
        {2011, ATT_INT32 | ATT_NOLIST, 0, false},
        {2012, ATT_INT32 | ATT_MAINTAINER, 0, false},
        {2013, ATT_INT32 | ATT_ADMIN_ONLY, 0, false},
        {2014, ATT_INT32, 5, false},
        {2015, ATT_ACTION, 5, true},
        {221, ATT_INT32, 0, false},
        {231, ATT_INT32, 0, false},
        {1290, ATT_INT8, 0, false},
    };
    for (const auto& c : cases) {
        const std::string name = "TEST.M" + std::to_string(c.id);
        auto* keyword = new ModbusTestKeyword(c.id, name.c_str(), c.flags);
        keyword->SetExtendedTimeout(c.timeout);
        drive.Add(keyword);
    }
    for (const auto& c : cases) {
        EXPECT_EQ(drive.modbus.GetMemoryMap().IsMappable(c.id, 1), c.mappable) << c.id;
    }
    // An instance that is not registered is not mappable (and no lookup
    // asserts).
    EXPECT_FALSE(drive.modbus.GetMemoryMap().IsMappable(2001, 2));
}

TEST(CMemoryMapTest, MapKeywordTextsAndElements)
{
    ModbusTestDrive drive;
    drive.Add(new ModbusTestKeyword(kMemoryMapTestId, "TEST.VALUE", ATT_INT32));
    drive.Add(new ModbusTestKeyword(kMemoryMapTestId + 1, "TEST.ARRAY", ATT_INT32 | ATT_ARRAY));
    drive.Generate();
    const struct
    {
        const char* text;
        const char* reply;
        const char* reads;
    } cases[] = {
        {"TEST.VALUE", "", "TEST.VALUE"},
        {"test.value", "", "TEST.VALUE"},
        {"TEST.ARRAY#2", "", "TEST.ARRAY#2"},
        {"TEST.ARRAY#0x3", "", "TEST.ARRAY#3"},
        {"TEST.ARRAY#01", "", "TEST.ARRAY#1"},
        {"TEST.ARRAY#010", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#08", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#2x", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#0x", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#-1", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#4294967297", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY#65537", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.ARRAY", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.VALUE#1", "Error: [0060] Invalid index (out-of-range)!", nullptr},
        {"TEST.NOSUCH", "Error: [0003] Data value is invalid.", nullptr},
        {"empty", "Error: [0003] Data value is invalid.", nullptr},
        {"MODBUS.INFO", "Error: [0137] Parameter is not mappable.", nullptr},
        {"Empty", "", "Empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(drive.Reply(std::string("MODBUS.MAP 40010 ") + "TEST.VALUE"), "");
        EXPECT_EQ(drive.Reply(std::string("MODBUS.MAP 40010 ") + c.text), c.reply);
        EXPECT_EQ(drive.Reply("MODBUS.MAP 40010"), c.reads != nullptr ? c.reads : "TEST.VALUE");
    }
    // Only the first 63 characters count: a name cut there is looked up.
    EXPECT_EQ(drive.Reply("MODBUS.MAP 40010 TEST.VALUE" + std::string(60, 'X')), "Error: [0003] Data value is invalid.");
    EXPECT_EQ(drive.Reply("MODBUS.MAP 40010 TEST.ARRAY#" + std::string(70, '1')),
              "Error: [0060] Invalid index (out-of-range)!");
    EXPECT_EQ(drive.Reply("MODBUS.MAP 40000"), "Error: [0060] Invalid index (out-of-range)!");
    EXPECT_EQ(drive.Reply("MODBUS.MAP 105537"), "Error: [0060] Invalid index (out-of-range)!");
}

TEST(CMemoryMapTest, DeferredWriteFailuresAreLoggedAsDeferredErrors)
{
    ModbusTestDrive drive;
    drive.Generate();
    CCommandJobCompletion& completion = drive.modbus.GetMemoryMap().GetDeferredWriteCompletion();
    ASSERT_NE(completion.first, nullptr);
    CCommandJobResult ok{STATUS_SUCCESS, 0};
    completion.first(completion.user, &ok, 0, 0x10009);
    EXPECT_EQ(drive.Reply("MODBUS.ERRORCOUNT"), "0");
    CCommandJobResult failed{CmdStatus::InvalidData, 0};
    completion.first(completion.user, &failed, 0, 0x10009);
    completion.first(completion.user, &failed, 0, 0x00001);
    EXPECT_EQ(drive.Reply("MODBUS.ERRORS"),
              "(00d:00h:00m:00s) Write 40010: Modbus error code 36 (Deferred Error), Error 3 (Data value is invalid.)\r\n"
              "(00d:00h:00m:00s) Read 40002: Modbus error code 36 (Deferred Error), Error 3 (Data value is invalid.)\r\n");
    EXPECT_THROW(completion.first(nullptr, &failed, 0, 0), AssertException);
    EXPECT_THROW(completion.first(completion.user, nullptr, 0, 0), AssertException);
}

TEST(CMemoryMapTest, StatusToErrorCode)
{
    const struct
    {
        EStatus status;
        ErrorCode code;
    } cases[] = {{0, Ok},           {4, IllegalDataValue}, {5, IllegalDataValue}, {6, IllegalDataValue},
                 {14, IllegalDataValue}, {3, CommandError}, {7, CommandError},   {113, CommandError}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatusToErrorCode(c.status), c.code) << c.status;
    }
}

}  // namespace Modbus
