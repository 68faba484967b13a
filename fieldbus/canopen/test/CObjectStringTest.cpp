// The VISIBLE_STRING and action objects: a string is read as its whole
// fixed length and written through its setter; an action object runs its
// action on any write and cannot be read.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CObjectT.h"

namespace CanOpen {
namespace {

// A setter that keeps the text of every request.
class CObjectStringTest_Setter : public CSetCommandData
{
public:
    EStatus Set(const CCommandRequest& request) override
    {
        m_texts.emplace_back(request.GetText());
        m_requesters.push_back(request.requester);
        return m_status;
    }
    std::vector<std::string> m_texts;
    std::vector<std::uint16_t> m_requesters;
    EStatus m_status = STATUS_SUCCESS;
};

// An action that counts its runs and the elements run.
class CObjectStringTest_Action : public CActionCommandData
{
public:
    EStatus Run(std::uint16_t requester, std::uint32_t, std::uint32_t) override
    {
        m_requesters.push_back(requester);
        return m_status;
    }
    EStatus RunElement(std::uint16_t index, std::uint16_t requester, std::uint32_t, std::uint32_t) override
    {
        m_elements.push_back(index);
        m_requesters.push_back(requester);
        return m_status;
    }
    std::vector<std::uint16_t> m_requesters;
    std::vector<std::uint16_t> m_elements;
    EStatus m_status = STATUS_SUCCESS;
};

TEST(CanOpenStringObject, ReadCopiesTheWholeFixedLength)
{
    auto setter = std::make_shared<CObjectStringTest_Setter>();
    CObjectReadWriteString object("Device name", 0x1008, 0, 7, 2, 3, 1, false, false, MakeGetCmdDataString("ABC"),
                                  setter);
    object.InitEntry(16);
    EXPECT_TRUE(object.IsString());
    EXPECT_EQ(object.GetBitSize(), 128);
    EXPECT_EQ(object.m_access_flags, 0x60);
    EXPECT_EQ(object.m_pdo_mapping, PDO_MAPPING_NONE);
    const auto* record = static_cast<const CanCoreString*>(object.m_entry.sub_entries[0].default_value);
    EXPECT_EQ(record->max_length, 16U);
    EXPECT_EQ(record->length, 16U);
    const auto* limits = static_cast<const std::uint8_t*>(object.m_entry.sub_entries[0].limits);
    EXPECT_EQ(limits[0], 0);
    EXPECT_EQ(limits[1], 16);

    std::array<char, 20> destination;
    destination.fill('#');
    EXPECT_EQ(object.Read(destination.data()), 0);
    EXPECT_EQ(std::string(destination.data(), 3), "ABC");
    for (std::size_t k = 3; k < 16; ++k) {
        EXPECT_EQ(destination[k], '\0') << k;
    }
    EXPECT_EQ(destination[16], '#');

    // A longer text is cut at the fixed length.
    CObjectReadOnlyString longer("Version", 0x100A, 0, 7, 0, 5, 1, false, false,
                                 MakeGetCmdDataString("0123456789ABCDEF"));
    longer.InitEntry(4);
    destination.fill('#');
    EXPECT_EQ(longer.Read(destination.data()), 0);
    EXPECT_EQ(std::string(destination.data(), 5), "0123#");
}

TEST(CanOpenStringObject, WritesGoToTheSetterOfAReadWriteStringOnly)
{
    auto setter = std::make_shared<CObjectStringTest_Setter>();
    CObjectReadWriteString writable("Name", 0x2010, 0, 7, 2, 5, 1, false, false, MakeGetCmdDataString("x"), setter);
    writable.InitEntry(8);
    const char text[] = "NEW";
    EXPECT_EQ(writable.Write(text), 0);
    setter->m_status = 5;
    EXPECT_EQ(writable.Write("LONGER TEXT"), 5);
    EXPECT_EQ(setter->m_texts, (std::vector<std::string>{"NEW", "LONGER TEXT"}));
    EXPECT_EQ(setter->m_requesters, (std::vector<std::uint16_t>{1, 1}));
    EXPECT_EQ(writable.WriteValue(1), 7);
    const char* address = text;
    EXPECT_EQ(writable.WriteRaw(&address), 7);

    CObjectReadOnlyString fixed("Name", 0x2011, 0, 7, 0, 5, 1, false, false, MakeGetCmdDataString("x"));
    fixed.InitEntry(8);
    EXPECT_EQ(fixed.Write(text), 7);
    EXPECT_EQ(fixed.m_access_flags, 0x20);

    // A text travels as its whole address.
    std::uint8_t buffer[sizeof(const char*)];
    std::memcpy(buffer, &address, sizeof(address));
    EXPECT_EQ(fixed.ValueFromBuffer(buffer), static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(text)));
    std::int64_t value = 0;
    EXPECT_EQ(fixed.ReadValue(value), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value)), "x");

    // The plain string layer has no value of its own.
    CObjectT<const char*> plain("Name", 0x2012, 0, 7, 0, 5, 1, false, false);
    plain.InitEntry(8);
    EXPECT_FALSE(plain.IsString());
    EXPECT_EQ(plain.ReadValue(value), 273);
    EXPECT_EQ(plain.Read(buffer), 273);
}

TEST(CanOpenStringObject, NullTextsAreAssertions)
{
    try {
        (void)MakeGetCmdDataString(nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/include/CGetCommandData");
        EXPECT_EQ(e.GetLine(), 288);
    }
    CObjectReadOnlyString object("Name", 0x2011, 0, 7, 0, 5, 1, false, false,
                                 std::make_shared<CGetCmdDataString>(nullptr));
    object.InitEntry(8);
    char destination[8];
    try {
        (void)object.Read(destination);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/include/CmdHndlDataTypes");
        EXPECT_EQ(e.GetLine(), 453);
    }
}

TEST(CanOpenActionObject, AnyWriteRunsTheActionOnce)
{
    auto action = std::make_shared<CObjectStringTest_Action>();
    auto limits = std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFF);
    CObjectAction object("Store parameters", 0x1010, 1, 7, 1, 5, 1, false, false, action, limits);
    object.InitEntry(0);
    EXPECT_EQ(object.m_access_flags, 0x50);
    EXPECT_EQ(object.GetEntryMinimum(), 0U);
    EXPECT_EQ(object.GetEntryMaximum(), 0xFFFFFFFFU);
    const std::uint32_t save = 0x65766173;
    EXPECT_EQ(object.Write(&save), 0);
    EXPECT_EQ(action->m_requesters, std::vector<std::uint16_t>{2});
    action->m_status = 22;
    EXPECT_EQ(object.WriteValue(0), 22);
    EXPECT_EQ(action->m_requesters.size(), 2U);
    std::int64_t value = 0;
    EXPECT_EQ(object.ReadValue(value), 273);
    EXPECT_EQ(object.WriteRawValue(1), 7);
    EXPECT_EQ(action->m_requesters.size(), 2U);

    CObjectActionArray element("Reset 2", 0x2020, 3, 7, 1, 5, 1, false, false, action, limits, 2);
    element.InitEntry(0);
    action->m_status = 0;
    EXPECT_EQ(element.WriteValue(123), 0);
    EXPECT_EQ(action->m_elements, std::vector<std::uint16_t>{2});
    EXPECT_EQ(element.ReadValue(value), 273);
}

}  // namespace
}  // namespace CanOpen
