// The ARRAY/RECORD header: where it packs its sub-objects' values for the
// protocol core, how its arrays grow, the table errors it refuses, its
// count, and the PDO mapping header built on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "AssertException.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"

namespace CanOpen {
namespace {

void NumElementsTest_ExpectAssert(const std::function<void()>& action, std::int32_t line)
{
    try {
        action();
        ADD_FAILURE() << "no assertion, expected line " << line;
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "fieldbus/canopen/include/CObjectT");
        EXPECT_EQ(e.GetLine(), line);
    }
}

// A header and its sub-objects (kept by the test as the dictionary would).
struct SNumElementsTest_Index
{
    SNumElementsTest_Index(std::uint16_t index, std::uint8_t object_code, std::uint8_t access = 0)
        : header("index", CObjectNumElements::SUB_INDEX_0_NAME, index, object_code, access)
    {
        header.InitEntry(0);
    }
    // A sub-object of type code `type` whose default is `value`.
    CObject& Add(std::uint8_t type, std::uint32_t value)
    {
        const auto sub_index = static_cast<std::uint8_t>(objects.size() + 1);
        const std::uint16_t index = header.m_index;
        switch (type) {
        case TYPE_UNSIGNED8: objects.push_back(Make<std::uint8_t>(index, sub_index, value)); break;
        case TYPE_UNSIGNED16: objects.push_back(Make<std::uint16_t>(index, sub_index, value)); break;
        default: objects.push_back(Make<std::uint32_t>(index, sub_index, value)); break;
        }
        EXPECT_EQ(header.AddSubIndex(*objects.back(), sub_index), 0);
        return *objects.back();
    }
    template <typename T>
    static std::unique_ptr<CObject> Make(std::uint16_t index, std::uint8_t sub_index, std::uint32_t value)
    {
        auto object = std::make_unique<CObjectT<T>>("sub", index, sub_index, 7, 0, 5, 1, false, false);
        object->InitEntry(static_cast<T>(value));
        return object;
    }
    std::uint32_t ValueAt(std::size_t offset, std::size_t size) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, header.m_entry.values + offset, size);
        return value;
    }

    CObjectNumElements header;
    std::vector<std::unique_ptr<CObject>> objects;
};

// A value of `size` bytes that differs per sub-object.
std::uint32_t NumElementsTest_Pattern(std::size_t size, std::size_t k)
{
    return (0xA1B2C3D4U >> (8 * (4 - size))) ^ static_cast<std::uint32_t>(k);
}

TEST(CanOpenNumElements, ValuesArePackedWhereTheProtocolCoreReadsThem)
{
    struct SValue
    {
        std::uint8_t type;
        std::size_t size;
        std::uint32_t offset;
    };
    struct SCase
    {
        const char* what;
        std::uint16_t index;
        std::uint8_t object_code;
        std::vector<SValue> values;
        std::uint32_t used;
    };
    const std::vector<SCase> cases = {
        {"three UNSIGNED32", 0x1600, 8, {{5, 4, 4}, {5, 4, 8}, {5, 4, 12}}, 16},
        // Narrow elements follow each other, as the core reads them, in
        // room reserved as if each ended on a multiple of 4 bytes.
        {"two UNSIGNED16", 0x2000, 8, {{3, 2, 2}, {3, 2, 4}}, 8},
        {"four UNSIGNED8", 0x1C00, 8, {{2, 1, 1}, {2, 1, 2}, {2, 1, 3}, {2, 1, 4}}, 16},
        {"an UNSIGNED8 after the count", 0x2000, 9, {{2, 1, 1}, {5, 4, 4}}, 8},
        {"an UNSIGNED16 after an UNSIGNED32", 0x10F1, 9, {{5, 4, 4}, {3, 2, 8}}, 12},
        {"PDO communication record",
         0x1800,
         9,
         {{5, 4, 4}, {2, 1, 8}, {3, 2, 10}, {2, 1, 12}, {3, 2, 14}},
         24},
        {"receive PDO communication record", 0x1403, 9, {{5, 4, 4}, {2, 1, 8}, {3, 2, 10}}, 16},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SNumElementsTest_Index index(c.index, c.object_code);
        std::uint32_t total = 2;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            index.Add(c.values[k].type, NumElementsTest_Pattern(c.values[k].size, k));
            total += static_cast<std::uint32_t>(c.values[k].size);
        }
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            const SValue& v = c.values[k];
            EXPECT_EQ(index.ValueAt(v.offset, v.size), NumElementsTest_Pattern(v.size, k))
                << "sub-index " << k + 1;
            // The header's sub-entry is the sub-object's own.
            EXPECT_EQ(index.header.m_entry.sub_entries[k + 1].default_value,
                      index.objects[k]->m_entry.sub_entries[0].default_value);
        }
        const auto count = static_cast<std::uint8_t>(c.values.size());
        EXPECT_EQ(index.header.m_entry.values[0], count);
        EXPECT_EQ(*static_cast<std::uint8_t*>(index.header.m_entry.sub_entries[0].default_value), count);
        EXPECT_EQ(index.header.m_entry.count, count + 1);
        EXPECT_EQ(index.header.GetUsedBytes(), c.used);
        EXPECT_EQ(index.header.GetTotalSize(), total);
        EXPECT_GE(index.header.GetValueCapacity(), c.used);
        std::int64_t value = 0;
        EXPECT_EQ(index.header.ReadValue(value), 0);
        EXPECT_EQ(value, count);
    }
}

TEST(CanOpenNumElements, SubEntriesGrowByEight)
{
    SNumElementsTest_Index index(0x1A00, 8);
    EXPECT_EQ(index.header.GetSubEntryCapacity(), 1);
    const std::vector<std::uint16_t> capacities = {9, 9, 9, 9, 9, 9, 9, 9, 17};
    for (std::size_t k = 0; k < capacities.size(); ++k) {
        index.Add(TYPE_UNSIGNED32, static_cast<std::uint32_t>(k + 1));
        EXPECT_EQ(index.header.GetSubEntryCapacity(), capacities[k]) << "sub-index " << k + 1;
    }
    // Earlier sub-entries survive the move.
    for (std::size_t k = 0; k < capacities.size(); ++k) {
        EXPECT_EQ(index.header.m_entry.sub_entries[k + 1].type_code, TYPE_UNSIGNED32);
        EXPECT_EQ(index.ValueAt(4 + 4 * k, 4), k + 1);
    }
    EXPECT_EQ(index.header.GetTotalSize(), 2 + 9 * 4);
}

TEST(CanOpenNumElements, WrongTablesAreAssertions)
{
    // An ARRAY keeps one element type; a RECORD takes any.
    SNumElementsTest_Index array(0x2000, 8);
    array.Add(TYPE_UNSIGNED32, 1);
    auto other = SNumElementsTest_Index::Make<std::uint16_t>(0x2000, 2, 0);
    NumElementsTest_ExpectAssert([&] { (void)array.header.AddSubIndex(*other, 2); }, 494);
    EXPECT_EQ(array.header.m_entry.count, 2);
    EXPECT_EQ(array.header.GetCount(), 1);
    SNumElementsTest_Index record(0x2000, 9);
    record.Add(TYPE_UNSIGNED32, 1);
    record.Add(TYPE_UNSIGNED16, 2);
    EXPECT_EQ(record.header.m_entry.count, 3);

    // Sub-indices follow without gaps.
    SNumElementsTest_Index lone(0x2000, 9);
    auto gap = SNumElementsTest_Index::Make<std::uint8_t>(0x2000, 2, 0);
    NumElementsTest_ExpectAssert([&] { (void)lone.header.AddSubIndex(*gap, 2); }, 382);
    NumElementsTest_ExpectAssert([&] { (void)lone.header.AddSubIndex(*gap, 0); }, 382);

    // A header without an entry counts no sub-entries: only sub-index 0
    // continues it, and there is no array to put it in.
    CObjectNumElements bare("index", CObjectNumElements::SUB_INDEX_0_NAME, 0x2000, 9, 0);
    NumElementsTest_ExpectAssert([&] { (void)bare.AddSubIndex(*gap, 1); }, 382);
    NumElementsTest_ExpectAssert([&] { (void)bare.AddSubIndex(*gap, 0); }, 397);
}

TEST(CanOpenNumElements, CountWritesFollowAccessAndRange)
{
    struct SCase
    {
        std::uint8_t access;
        std::int64_t value;
        EStatus status;
        std::uint8_t count;
    };
    for (const SCase& c : {SCase{2, 256, 4, 1}, SCase{2, -1, 4, 1}, SCase{0, 0, 7, 1}, SCase{2, 0, 0, 0},
                           SCase{2, 255, 0, 255}}) {
        SCOPED_TRACE(testing::Message() << "access " << int{c.access} << " value " << c.value);
        SNumElementsTest_Index index(0x2000, 9, c.access);
        index.Add(TYPE_UNSIGNED8, 0);
        EXPECT_EQ(index.header.WriteValue(c.value), c.status);
        EXPECT_EQ(index.header.GetCount(), c.count);
        // The packed count is the protocol core's to write.
        EXPECT_EQ(index.header.m_entry.values[0], 1);
    }
}

// A settable 8-bit count seen through getter, setter and limits.
class CNumElementsTest_Count
{
public:
    std::uint8_t Get() const { return m_count; }
    EStatus Set(std::uint8_t count)
    {
        if (count > 8) {
            return CmdStatus::InvalidIndex;
        }
        m_count = count;
        return STATUS_SUCCESS;
    }
    std::uint8_t m_count = 2;
};

TEST(CanOpenNumElements, PdoMappingHeaderGoesThroughItsSetterAndLimits)
{
    using C = CNumElementsTest_Count;
    C count;
    CObjectDictionary dictionary;
    EXPECT_EQ(AddPdoMappingObject(0x1A00,
                                  std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(&count, &C::Get),
                                  std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(&count, &C::Set),
                                  std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 8), 0, dictionary,
                                  "TxPDO 1 mapping"),
              0);
    EXPECT_EQ(AddArrayHeader(dictionary, "Allowed values", 0x2500), 0);
    auto* mapping = dynamic_cast<CPdoMappingObject*>(dictionary.Find(0x1A00, 0));
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->m_write_state, 0);
    EXPECT_EQ(mapping->m_object_code, OBJECT_CODE_ARRAY);
    EXPECT_EQ(mapping->m_access_flags, 0x70);
    EXPECT_EQ(mapping->GetEntryMinimum(), 0);
    EXPECT_EQ(mapping->GetEntryMaximum(), 8);
    EXPECT_EQ(dictionary.GetIndexName(0x1A00), "TxPDO 1 mapping");
    std::int64_t value = 0;
    EXPECT_EQ(mapping->ReadValue(value), 0);
    EXPECT_EQ(value, 2);
    // The setter's refusal comes back and nothing changes.
    EXPECT_EQ(mapping->WriteValue(9), 60);
    EXPECT_EQ(count.m_count, 2);
    EXPECT_EQ(mapping->GetCount(), 0);
    EXPECT_EQ(mapping->WriteValue(4), 0);
    EXPECT_EQ(count.m_count, 4);
    EXPECT_EQ(mapping->GetCount(), 4);

    const CObject* header = dictionary.Find(0x2500, 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->m_object_code, OBJECT_CODE_ARRAY);
    EXPECT_EQ(header->m_access, ACCESS_READ_ONLY);
    EXPECT_EQ(header->m_name, "Highest sub-index supported");

    EXPECT_EQ(MakePdoMappingValue(0x6040, 0, 16), 0x60400010U);
    EXPECT_EQ(MakePdoMappingValue(0x1C32, 0x20, 1), 0x1C322001U);
    EXPECT_EQ(MakeAllowedValueName(3), "Allowed value 3");
    EXPECT_EQ(MakeAllowedValueName(255), "Allowed value 255");
}

}  // namespace
}  // namespace CanOpen
