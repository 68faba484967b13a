// The object dictionary: sub-indices continue their index without gaps, a
// refused object is logged and destroyed, the walk runs in index order,
// there is one dictionary at a time, and index names come from headers.
#include "CObjectDictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CObjectT.h"
#include "ScopedLogCapture.h"

namespace CanOpen {
namespace {

// A read-only UNSIGNED8 object; the getter's use count tells whether the
// object still exists.
std::unique_ptr<CObject> ObjectDictionaryTest_Object(std::uint16_t index, std::uint8_t sub_index,
                                                     const std::shared_ptr<CGetCommandData>& getter)
{
    auto object = std::make_unique<CObjectReadOnlyT<std::uint8_t>>("o", index, sub_index, 7, 0, 5, 1, false, false,
                                                                    getter);
    object->InitEntry(0);
    return object;
}

std::unique_ptr<CObjectNumElements> ObjectDictionaryTest_Header(std::uint16_t index, const std::string& name)
{
    auto header = std::make_unique<CObjectNumElements>(name, CObjectNumElements::SUB_INDEX_0_NAME, index, 9, 0);
    header->InitEntry(0);
    return header;
}

TEST(CanOpenObjectDictionary, SubIndicesContinueTheirIndexAndRefusalsAreLoggedAndDestroyed)
{
    ScopedLogCapture log;
    CObjectDictionary dictionary;
    auto getter = std::make_shared<CGetCommandDataNull>();
    EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Header(0x3000, "record")), 0);
    EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Object(0x3000, 1, getter)), 0);
    EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Object(0x3000, 2, getter)), 0);
    EXPECT_EQ(dictionary.GetTable().at(0x3000).size(), 3U);
    ASSERT_NE(dictionary.Find(0x3000, 2), nullptr);
    EXPECT_EQ(dictionary.Find(0x3000, 2), dictionary.GetTable().at(0x3000)[2].get());
    EXPECT_EQ(dictionary.Find(0x3000, 3), nullptr);
    EXPECT_EQ(dictionary.Find(0x3001, 0), nullptr);

    struct SCase
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* line;
    };
    EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Header(0x2000, "lone")), 0);
    const SCase refused[] = {
        {0x2000, 2, "Failed to insert 0x2000 sub-index 2 - vector size 1"},
        {0x3000, 2, "Failed to insert 0x3000 sub-index 2 - vector size 3"},
        {0x3000, 0, "Failed to insert 0x3000 sub-index 0 - vector size 3"},
    };
    for (const SCase& c : refused) {
        SCOPED_TRACE(c.line);
        auto tracked = std::make_shared<CGetCommandDataNull>();
        EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Object(c.index, c.sub_index, tracked)), 1);
        EXPECT_EQ(tracked.use_count(), 1);
        EXPECT_EQ(log.Count(c.line), 1U);
    }
    EXPECT_EQ(dictionary.Insert(nullptr), 1);
    EXPECT_EQ(log.Count("null object"), 1U);
    EXPECT_EQ(dictionary.GetTable().at(0x2000).size(), 1U);
    EXPECT_EQ(dictionary.GetTable().at(0x3000).size(), 3U);
}

TEST(CanOpenObjectDictionary, WalkRunsInIndexOrder)
{
    CObjectDictionary dictionary;
    auto getter = std::make_shared<CGetCommandDataNull>();
    for (const std::uint16_t index : {0x6040, 0x1000, 0x2000}) {
        EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Object(index, 0, getter)), 0);
    }
    std::vector<std::uint16_t> walked;
    for (const auto& [index, objects] : dictionary.GetTable()) {
        walked.push_back(index);
        EXPECT_EQ(objects.front()->m_index, index);
    }
    EXPECT_EQ(walked, (std::vector<std::uint16_t>{0x1000, 0x2000, 0x6040}));
}

TEST(CanOpenObjectDictionary, OneDictionaryAtATime)
{
    EXPECT_EQ(CObjectDictionary::GetInstance(), nullptr);
    {
        auto first = std::make_unique<CObjectDictionary>();
        EXPECT_EQ(CObjectDictionary::GetInstance(), first.get());
        try {
            CObjectDictionary second;
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "fieldbus/canopen/src/CObjectDictionary");
            EXPECT_EQ(e.GetLine(), 24);
        }
        // The refused second one leaves the first reachable.
        EXPECT_EQ(CObjectDictionary::GetInstance(), first.get());
    }
    EXPECT_EQ(CObjectDictionary::GetInstance(), nullptr);
    CObjectDictionary again;
    EXPECT_EQ(CObjectDictionary::GetInstance(), &again);
}

TEST(CanOpenObjectDictionary, IndexNamesComeFromTheHeader)
{
    CObjectDictionary dictionary;
    EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Header(0x1C32, "Output SyncManager Parameter")), 0);
    EXPECT_EQ(dictionary.Insert(ObjectDictionaryTest_Object(0x6041, 0, std::make_shared<CGetCommandDataNull>())), 0);
    EXPECT_EQ(dictionary.GetIndexName(0x1C32), "Output SyncManager Parameter");
    EXPECT_EQ(dictionary.Find(0x1C32, 0)->m_name, "Highest sub-index supported");
    EXPECT_EQ(dictionary.GetIndexName(0x1C33), "");
    try {
        (void)dictionary.GetIndexName(0x6041);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "fieldbus/canopen/src/CObjectDictionary");
        EXPECT_EQ(e.GetLine(), 93);
    }
}

}  // namespace
}  // namespace CanOpen
