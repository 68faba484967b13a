#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "ScopedLogCapture.h"

namespace {

class CDebugVariableTest : public ::testing::Test
{
protected:
    void SetUp() override { CDebugVariable::EnableRegistration(); }
    void TearDown() override { CDebugVariable::Reset(); }

    static std::vector<std::string> Listing()
    {
        std::vector<std::string> lines;
        CDebugVariable::ForEachListLine([&](const std::string& line) { lines.push_back(line); });
        return lines;
    }
};

// Collects everything the listing writes, across threshold flushes.
class CollectingBuffer : public CCharBufWithExternalBuffer
{
public:
    CollectingBuffer() : CCharBufWithExternalBuffer(m_storage, sizeof(m_storage)) {}
    std::uint8_t ChannelCode() const override { return 0; }
    void OnFull() override
    {
        text += GetText();
        Clear();
    }
    std::string text;

private:
    char m_storage[32];
};

std::uintptr_t Addr(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

}  // namespace

TEST_F(CDebugVariableTest, RegistrationOnlyWhileSwitchedOn)
{
    CDebugVariable::Reset();
    std::uint32_t seconds = 0;
    CDebugVariable::Register("CRunTime", "m_seconds_run_time", &seconds, CDebugVariable::TYPE_U32);
    EXPECT_TRUE(Listing().empty());
    CDebugVariable::EnableRegistration();
    CDebugVariable::Register("CRunTime", "m_seconds_run_time", &seconds, CDebugVariable::TYPE_U32);
    EXPECT_EQ(Listing(), std::vector<std::string>{"CRunTime.m_seconds_run_time.U32\r\n"});
    CDebugVariable::Reset();
    EXPECT_TRUE(Listing().empty());
}

TEST_F(CDebugVariableTest, DuplicateKeepsTheFirstEntry)
{
    ScopedLogCapture log;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    CDebugVariable::Register("CWatchdog", "m_crash_source", &first, CDebugVariable::TYPE_U8);
    CDebugVariable::Register("CWatchdog", "m_crash_source", &second, CDebugVariable::TYPE_U16);
    int duplicates = 0;
    for (const auto& line : log.Lines()) {
        duplicates += line == "platform/zynq/zynq_lib/src/CDebugVariable:99: Error "
                              "Duplicate registered variables: CWatchdog.m_crash_source";
    }
    EXPECT_EQ(duplicates, 1);
    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    ASSERT_TRUE(CDebugVariable::Find("CWatchdog", "m_crash_source", address, type));
    EXPECT_EQ(address, Addr(&first));
    EXPECT_EQ(type, CDebugVariable::TYPE_U8);
}

TEST_F(CDebugVariableTest, IndexedNamesAndListingOrder)
{
    std::int32_t x1 = 0;
    std::int32_t x2 = 0;
    bool flag = false;
    std::uint16_t counter = 0;
    double value = 0;
    CDebugVariable::RegisterIndexed("CAxis", 2, "x", &x2);
    CDebugVariable::RegisterIndexed("CAxis", 1, "x", &x1);
    CDebugVariable::RegisterIndexed("CThreadWatchdog", 0, "m_flag", &flag);
    CDebugVariable::RegisterIndexed("CAxis", 1, "counter", &counter);
    CDebugVariable::Register("CAxis", "value", &value, CDebugVariable::TYPE_DBL);
    CDebugVariable::Register("Other", "odd", &value, 10);

    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    ASSERT_TRUE(CDebugVariable::Find("CAxis2", "x", address, type));
    EXPECT_EQ(address, Addr(&x2));
    EXPECT_EQ(type, CDebugVariable::TYPE_S32);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"CAxis.counter.U16\r\n", "CAxis.value.DBL\r\n",
                                                   "CAxis.x.S32\r\n", "CAxis2.x.S32\r\n",
                                                   "CThreadWatchdog0.m_flag.U8\r\n", "Other.odd.?\r\n"}));
    CollectingBuffer buffer;
    CDebugVariable::PrintList(buffer);
    buffer.OnFull();
    EXPECT_EQ(buffer.text,
              "CAxis.counter.U16\r\nCAxis.value.DBL\r\nCAxis.x.S32\r\nCAxis2.x.S32\r\n"
              "CThreadWatchdog0.m_flag.U8\r\nOther.odd.?\r\n");
}

TEST_F(CDebugVariableTest, UnknownNamesAreLoggedAndLeaveTheOutputs)
{
    ScopedLogCapture log;
    std::uint8_t v = 0;
    CDebugVariable::Register("CWatchdog", "m_crash_source", &v, CDebugVariable::TYPE_U8);
    std::uintptr_t address = 7;
    std::uint8_t type = 9;
    EXPECT_FALSE(CDebugVariable::Find("CNothing", "m_crash_source", address, type));
    EXPECT_FALSE(CDebugVariable::Find("CWatchdog", "m_nothing", address, type));
    EXPECT_EQ(address, 7u);
    EXPECT_EQ(type, 9u);
    EXPECT_TRUE(log.Contains("CDebugVariable:134: Error Invalid class name: CNothing"));
    EXPECT_TRUE(log.Contains("CDebugVariable:51: Error Invalid variable name: m_nothing"));
}

TEST(CDebugVariableTypes, NamesAndSizes)
{
    struct Case
    {
        std::uint8_t code;
        const char* name;
        std::uint32_t size;
    };
    const Case cases[] = {{1, "S8", 1},  {2, "U8", 1},  {3, "S16", 2}, {4, "U16", 2},
                          {5, "S32", 4}, {6, "U32", 4}, {7, "S64", 8}, {8, "U64", 8},
                          {9, "STR", sizeof(char*)},    {13, "FLT", 4}, {14, "DBL", 8},
                          {0, "?", 0},   {10, "?", 0},  {15, "?", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_STREQ(CDebugVariable::TypeName(c.code), c.name);
        EXPECT_EQ(CDebugVariable::TypeSize(c.code), c.size);
        const std::uint8_t parsed = c.code <= 9 ? c.code : 0;
        EXPECT_EQ(CDebugVariable::ParseTypeName(c.name), parsed);
    }
    EXPECT_EQ(CDebugVariable::ParseTypeName("u16"), 4u);
    EXPECT_EQ(CDebugVariable::ParseTypeName("U1"), 0u);
    EXPECT_EQ(CDebugVariable::ParseTypeName("U160"), 0u);
    EXPECT_EQ(CDebugVariable::ParseTypeName(nullptr), 0u);
}

TEST_F(CDebugVariableTest, ResolveAddress)
{
    std::uint16_t counter[4] = {};
    CDebugVariable::Register("CWatchdog", "watchdog_4kHz_counter", counter, CDebugVariable::TYPE_U16);
    const std::uintptr_t base = Addr(counter);

    struct Case
    {
        std::uint32_t count;
        const char* a1;
        const char* a2;
        const char* a3;
        const char* a4;
        EStatus status;
        std::uintptr_t address;
        std::uint8_t type;
        bool readable;
    };
    const Case cases[] = {
        {2, "CWatchdog", "watchdog_4kHz_counter", nullptr, nullptr, 0, base, 4, true},
        {3, "CWatchdog", "watchdog_4kHz_counter", "0", nullptr, 0, base, 4, true},
        {4, "CWatchdog", "watchdog_4kHz_counter", "1", "u8", 0, base + 1, 2, true},
        // Elements of the named variable only, never its neighbours.
        {3, "CWatchdog", "watchdog_4kHz_counter", "1", nullptr, 145, 0, 0, false},
        {3, "CWatchdog", "watchdog_4kHz_counter", "-1", nullptr, 145, 0, 0, false},
        {3, "CWatchdog", "watchdog_4kHz_counter", "65535", nullptr, 145, 0, 0, false},
        {4, "CWatchdog", "watchdog_4kHz_counter", "2", "u8", 145, 0, 0, false},
        {4, "CWatchdog", "watchdog_4kHz_counter", "0", "u32", 145, 0, 0, false},
        {2, "0x1000", "U16", nullptr, nullptr, 0, 0x1000, 4, false},
        {2, "010", "s8", nullptr, nullptr, 0, 8, 1, false},
        {1, "0x1000", nullptr, nullptr, nullptr, 145, 0, 0, false},
        {2, "0x1000", "FLT", nullptr, nullptr, 145, 0, 0, false},
        {2, "0x1FFFFFFFFFFFFFFFF", "U8", nullptr, nullptr, 145, 0, 0, false},
        {0, "CWatchdog", "watchdog_4kHz_counter", nullptr, nullptr, 91, 0, 0, false},
        {1, "CWatchdog", nullptr, nullptr, nullptr, 145, 0, 0, false},
        {2, "CAxis", "x", nullptr, nullptr, 145, 0, 0, false},
        {2, "CWatchdog", "unknown", nullptr, nullptr, 145, 0, 0, false},
        {5, "CWatchdog", "watchdog_4kHz_counter", "1", "U8", 145, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a1) + " n=" + std::to_string(c.count));
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        bool readable = false;
        const EStatus status =
            CDebugVariable::ResolveAddress(c.count, c.a1, c.a2, c.a3, c.a4, address, type, readable);
        EXPECT_EQ(status, c.status);
        if (status == 0) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(readable, c.readable);
        }
    }
}

TEST_F(CDebugVariableTest, ListPrintsTheRegistry)
{
    std::uint16_t counter = 0;
    std::uint32_t seconds = 0;
    std::int64_t position = 0;
    CDebugVariable::Register("CWatchdog", "watchdog_4kHz_counter", &counter, CDebugVariable::TYPE_U16);
    CDebugVariable::Register("CRunTime", "m_seconds_run_time", &seconds, CDebugVariable::TYPE_U32);
    CDebugVariable::RegisterIndexed("CAxis", 2, "m_position", &position);

    const auto run = [&]() {
        CollectingBuffer buffer;
        CDebugVariable::PrintList(buffer);
        buffer.OnFull();
        return buffer.text;
    };
    // Small buffer: the listing crosses several flushes.
    EXPECT_EQ(run(),
              "CAxis2.m_position.S64\r\nCRunTime.m_seconds_run_time.U32\r\n"
              "CWatchdog.watchdog_4kHz_counter.U16\r\n");
    CDebugVariable::Reset();
    EXPECT_EQ(run(), "");
}
