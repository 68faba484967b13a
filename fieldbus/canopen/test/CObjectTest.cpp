// The object base and the typed objects: access flags, the PDO-mapping
// checks of construction, byte sizes, and how the typed objects read, write,
// narrow and take their entry limits.
#include "CObjectT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "AssertException.h"

namespace CanOpen {
namespace {

template <typename F>
void ObjectTest_ExpectAssert(F&& action, const char* path, std::int32_t line)
{
    try {
        action();
        ADD_FAILURE() << "no assertion, expected " << path << ":" << line;
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), path);
        EXPECT_EQ(e.GetLine(), line);
    }
}

// A getter answering a settable value and status.
class CObjectTest_Getter : public CGetCommandData
{
public:
    EStatus Get(std::uint64_t& value) override
    {
        value = static_cast<std::uint64_t>(m_value);
        return m_status;
    }
    std::int64_t m_value = 0;
    EStatus m_status = STATUS_SUCCESS;
};

// A setter that records what reaches it and answers a settable status.
class CObjectTest_Setter : public CSetCommandData
{
public:
    EStatus Set(const CCommandRequest& request) override
    {
        m_requests.push_back(request);
        return m_status;
    }
    EStatus SetValue(std::uint64_t value) override
    {
        m_values.push_back(value);
        return m_status;
    }
    std::vector<CCommandRequest> m_requests;
    std::vector<std::uint64_t> m_values;
    EStatus m_status = STATUS_SUCCESS;
};

// Limits that have neither a minimum nor a maximum to give.
class CObjectTest_NoLimits : public CCommandLimitsT<std::int16_t>
{
public:
    EStatus Check(const std::uint64_t&) override { return STATUS_SUCCESS; }
    EStatus Query(CCommandRequest&) override { return CmdStatus::InvalidData; }
    void GetMax(std::uint64_t& value) override { value = 0; }
    void GetMin(std::uint64_t& value) override { value = 0; }
};

TEST(CanOpenObject, AccessFlagsByKindAccessAndMapping)
{
    struct SCase
    {
        const char* what;
        std::function<std::unique_ptr<CObject>()> make;
        std::uint8_t flags;
    };
    const SCase cases[] = {
        {"read-only UNSIGNED16",
         [] { return std::make_unique<CObjectT<std::uint16_t>>("o", 0x2000, 0, 7, 0, 5, 1, false, false); }, 0x30},
        {"read-only UNSIGNED16 TxPDO",
         [] { return std::make_unique<CObjectT<std::uint16_t>>("o", 0x2000, 0, 7, 0, 3, 1, false, false); }, 0xB0},
        {"constant UNSIGNED16",
         [] { return std::make_unique<CObjectT<std::uint16_t>>("o", 0x2000, 0, 7, 3, 5, 1, false, false); }, 0x38},
        {"write-only UNSIGNED32",
         [] { return std::make_unique<CObjectT<std::uint32_t>>("o", 0x2000, 0, 7, 1, 5, 1, false, false); }, 0x50},
        {"read-write INTEGER8 RxPDO",
         [] { return std::make_unique<CObjectT<std::int8_t>>("o", 0x2000, 0, 7, 2, 4, 1, false, false); }, 0xF0},
        {"read-write string",
         [] {
             return std::make_unique<CObjectReadWriteString>("o", 0x2000, 0, 7, 2, 5, 1, false, false, nullptr,
                                                             nullptr);
         },
         0x60},
        {"read-only string asked to be TxPDO-mapped",
         [] { return std::make_unique<CObjectT<const char*>>("o", 0x2000, 0, 7, 0, 3, 1, false, false); }, 0x20},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CObject> object = c.make();
        EXPECT_EQ(object->m_access_flags, c.flags);
        EXPECT_EQ(object->GetTypeCode(), 0);
    }
    // The entry's sub-entry carries the same byte.
    CObjectT<std::uint16_t> object("o", 0x2000, 0, 7, 0, 3, 1, false, false);
    object.InitEntry(0);
    EXPECT_EQ(object.m_entry.sub_entries[0].access_flags, 0xB0);
    EXPECT_EQ(object.m_entry.sub_entries[0].type_code, TYPE_UNSIGNED16);
}

TEST(CanOpenObject, PdoMappingIsCheckedAtConstruction)
{
    struct SCase
    {
        std::uint16_t index;
        std::uint8_t access;
        std::uint8_t mapping;
        std::int32_t line;  // 0: accepted
    };
    const SCase cases[] = {
        {0x6610, 0, 4, 0},  {0x6E10, 0, 4, 0},  {0x2063, 0, 4, 0},  {0x2163, 0, 4, 0},  {0x6700, 0, 4, 37},
        {0x2064, 3, 4, 37}, {0x2000, 2, 4, 0},  {0x2000, 1, 4, 0},  {0x2000, 1, 3, 43}, {0x2000, 0, 3, 0},
        {0x2000, 2, 3, 0},  {0x2000, 0, 1, 25}, {0x2000, 2, 2, 25}, {0x2000, 2, 0, 28}, {0x2000, 1, 5, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.index << " access " << int{c.access} << " mapping "
                                        << int{c.mapping});
        const auto make = [&] { CObjectT<std::uint16_t>("o", c.index, 0, 7, c.access, c.mapping, 1, false, false); };
        if (c.line == 0) {
            EXPECT_NO_THROW(make());
        } else {
            ObjectTest_ExpectAssert(make, "fieldbus/canopen/src/CObject", c.line);
        }
    }
}

TEST(CanOpenObject, ByteSizeFollowsTheTypeAndRefusesNoSize)
{
    CObjectT<bool> flag("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    flag.InitEntry(false);
    CObjectT<std::int16_t> word("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    word.InitEntry(0);
    CObjectT<const char*> text("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    text.InitEntry(10);
    EXPECT_EQ(flag.GetBitSize(), 1);
    EXPECT_EQ(flag.GetByteSize(), 1);
    EXPECT_EQ(word.GetByteSize(), 2);
    EXPECT_EQ(text.GetBitSize(), 80);
    EXPECT_EQ(text.GetByteSize(), 10);
    // No entry yet: no size.
    CObjectT<std::uint32_t> bare("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    ObjectTest_ExpectAssert([&] { (void)bare.GetByteSize(); }, "fieldbus/canopen/include/CObject", 374);
}

TEST(CanOpenObject, PlainTypedObjectRefusesItsOwnReadsAndWrites)
{
    CObjectT<std::uint16_t> object("o", 0x2000, 0, 7, 2, 5, 1, false, false);
    object.InitEntry(5);
    std::int64_t value = 0;
    EXPECT_EQ(object.ReadValue(value), 273);
    EXPECT_EQ(object.WriteValue(1), 7);
    EXPECT_EQ(object.WriteRawValue(1), 7);
    std::uint16_t destination = 0xBEEF;
    EXPECT_EQ(object.Read(&destination), 273);
    EXPECT_EQ(destination, 0xBEEF);
    const std::uint16_t written = 9;
    EXPECT_EQ(object.Write(&written), 7);
    // The entry keeps the default for the protocol core.
    std::uint16_t stored = 0;
    std::memcpy(&stored, object.m_entry.values, 2);
    EXPECT_EQ(stored, 5);
    // So the protocol core serves it from that entry; objects that read or
    // write their value themselves are handed their accesses.
    EXPECT_TRUE(object.IsValueInEntryOnly());
    EXPECT_TRUE((CObjectT<const char*>("t", 0x2001, 0, 7, 2, 5, 1, false, false).IsValueInEntryOnly()));
    EXPECT_FALSE((CObjectReadOnlyT<std::uint16_t>("o", 0x2002, 0, 7, 0, 5, 1, false, false,
                                                  std::make_shared<CObjectTest_Getter>())
                      .IsValueInEntryOnly()));
    EXPECT_FALSE((CObjectNumElements("i", "s", 0x2003, 9, 2).IsValueInEntryOnly()));
}

TEST(CanOpenObject, ReadWriteObjectChecksLimitsBeforeTheSetterAndWritesRawThroughTheSecond)
{
    auto getter = std::make_shared<CObjectTest_Getter>();
    auto setter = std::make_shared<CObjectTest_Setter>();
    auto raw_setter = std::make_shared<CObjectTest_Setter>();
    CObjectReadWriteT<std::uint8_t> object("o", 0x2000, 0, 7, 2, 5, 1, false, false, getter, setter, raw_setter,
                                           std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 100));
    object.InitEntry(0);
    EXPECT_EQ(object.GetEntryMinimum(), 0);
    EXPECT_EQ(object.GetEntryMaximum(), 100);
    EXPECT_EQ(object.m_entry.sub_entries[0].limits_supplied, 0);

    EXPECT_EQ(object.WriteValue(101), 4);
    EXPECT_TRUE(setter->m_requests.empty());
    setter->m_status = 22;
    const std::uint8_t fifty = 50;
    EXPECT_EQ(object.Write(&fifty), 22);
    ASSERT_EQ(setter->m_requests.size(), 1U);
    EXPECT_EQ(setter->m_requests[0].value, 50U);
    EXPECT_EQ(setter->m_requests[0].operation, 0);
    EXPECT_EQ(setter->m_requests[0].requester, 2);
    EXPECT_EQ(object.WriteRawValue(101), 0);
    EXPECT_EQ(raw_setter->m_values, std::vector<std::uint64_t>{101});
    EXPECT_EQ(setter->m_requests.size(), 1U);

    // Limits handed in by the creator are kept as given.
    CObjectReadWriteT<std::uint8_t> supplied("o", 0x2000, 0, 7, 2, 5, 1, false, false, getter, setter, raw_setter,
                                             std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 100));
    const std::uint8_t bounds[2] = {10, 20};
    supplied.InitEntry(15, bounds);
    EXPECT_EQ(supplied.GetEntryMinimum(), 10);
    EXPECT_EQ(supplied.GetEntryMaximum(), 20);
    EXPECT_EQ(supplied.m_entry.sub_entries[0].limits_supplied, 1);
}

TEST(CanOpenObject, EntryLimitsFallBackToTheTypeWhenTheLimitsObjectHasNone)
{
    auto getter = std::make_shared<CObjectTest_Getter>();
    auto setter = std::make_shared<CObjectTest_Setter>();
    CObjectReadWriteT<std::int16_t> object("o", 0x2000, 0, 7, 2, 5, 1, false, false, getter, setter, setter,
                                           std::make_shared<CObjectTest_NoLimits>());
    object.InitEntry(0);
    EXPECT_EQ(object.GetEntryMinimum(), -32768);
    EXPECT_EQ(object.GetEntryMaximum(), 32767);
    // A limits object whose bounds do not fit the type is an assertion.
    CObjectReadWriteT<std::uint8_t> narrow("o", 0x2000, 0, 7, 2, 5, 1, false, false, getter, setter, setter,
                                           std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 300));
    ObjectTest_ExpectAssert([&] { narrow.InitEntry(0); }, "base/include/CmdHndlDataTypes", 453);
}

TEST(CanOpenObject, ReadNarrowsTheGettersValueAndKeepsTheDestinationOnAFailure)
{
    auto getter = std::make_shared<CObjectTest_Getter>();
    CObjectReadOnlyT<std::int8_t> object("o", 0x2000, 0, 7, 0, 5, 1, false, false, getter);
    object.InitEntry(0);
    std::int8_t destination = 7;
    getter->m_value = -128;
    EXPECT_EQ(object.Read(&destination), 0);
    EXPECT_EQ(destination, -128);
    getter->m_value = 5;
    getter->m_status = 2;
    destination = 7;
    EXPECT_EQ(object.Read(&destination), 2);
    EXPECT_EQ(destination, 7);
    std::int64_t value = 0;
    EXPECT_EQ(object.ReadValue(value), 2);
    EXPECT_EQ(object.WriteValue(1), 7);
    // A value outside the type is an assertion, not a silent truncation.
    getter->m_status = 0;
    getter->m_value = 128;
    ObjectTest_ExpectAssert([&] { (void)object.Read(&destination); }, "base/include/CmdHndlDataTypes", 453);
    EXPECT_EQ(destination, 7);
}

TEST(CanOpenObject, ValueFromBufferWidensByTheSignOfTheType)
{
    const std::uint8_t bytes[] = {0xFE, 0xFF, 0xFF, 0xFF};
    CObjectT<std::int16_t> signed16("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    CObjectT<std::uint16_t> unsigned16("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    CObjectT<std::int32_t> signed32("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    CObjectT<std::uint32_t> unsigned32("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    CObjectT<std::int8_t> signed8("o", 0x2000, 0, 7, 0, 5, 1, false, false);
    EXPECT_EQ(signed16.ValueFromBuffer(bytes), -2);
    EXPECT_EQ(unsigned16.ValueFromBuffer(bytes), 65534);
    EXPECT_EQ(signed32.ValueFromBuffer(bytes), -2);
    EXPECT_EQ(unsigned32.ValueFromBuffer(bytes), 0xFFFFFFFE);
    EXPECT_EQ(signed8.ValueFromBuffer(bytes), -2);
}

}  // namespace
}  // namespace CanOpen
