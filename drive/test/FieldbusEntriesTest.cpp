// The fieldbus entries of the user models: offsets 0 to 999, one keyword per
// offset, the three access kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CTessaformDrive.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"

namespace {

class FieldbusEntriesTest : public ::testing::Test
{
protected:
    FieldbusEntriesTest()
    {
        for (std::uint8_t slot : {5, 6}) {
            m_drive.Model(slot) = std::make_shared<Tessaform::CModel>(slot, &m_drive);
            m_drive.Model(slot)->m_loaded = 1;
        }
    }

    ScopedLogCapture m_log;
    CTessaformDrive m_drive;
};

TEST_F(FieldbusEntriesTest, EntersOffsetsUpTo999AndFaultsTheOthersOnEveryAxis)
{
    const struct
    {
        const char* offset;
        std::uint16_t entered;
        const char* fault;
    } cases[] = {
        {"999", 999, nullptr},
        {"0", 0, nullptr},
        {"1000", 0, "Invalid offset 1000 assigned to keyword K. Offset must be between 0 and 999."},
        // The offset is kept in 16 bits before it is checked.
        {"65537", 1, nullptr},
        {"66536", 0, "Invalid offset 1000 assigned to keyword K. Offset must be between 0 and 999."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        CTessaformDrive drive;
        drive.Model(5) = std::make_shared<Tessaform::CModel>(5, &drive);
        drive.Model(5)->m_loaded = 1;
        drive.AddFieldbusTableEntry(5, {"K", "Read/Write", c.offset});
        drive.RegisterFieldbusEntries(5);
        if (c.fault == nullptr) {
            ASSERT_EQ(drive.GetFieldbusEntries().size(), 1u);
            EXPECT_EQ(drive.GetFieldbusEntries().begin()->first, c.entered);
            EXPECT_EQ(drive.GetFieldbusEntries().begin()->second.slot, 5u);
            EXPECT_TRUE(drive.GetFaultTexts().empty());
            EXPECT_EQ(drive.Model(5)->m_loaded, 1);
            continue;
        }
        EXPECT_TRUE(drive.GetFieldbusEntries().empty());
        EXPECT_EQ(drive.GetFaultTexts(), (std::vector<std::string>{c.fault}));
        for (std::size_t axis = 0; axis < 4; ++axis) {
            EXPECT_EQ(drive.GetFaultBits(axis), 0x1u);
        }
        EXPECT_EQ(drive.Model(5)->m_loaded, 0);
    }
}

TEST_F(FieldbusEntriesTest, ASecondModelMappingAnOffsetNamesTheFirstModelsFile)
{
    m_drive.AddFieldbusTableEntry(5, {"A", "Cyclic Read", "5"});
    m_drive.AddFieldbusTableEntry(6, {"B", "Cyclic Write", "5"});
    m_drive.AddFieldbusTableEntry(6, {"C", "Cyclic Write", "6"});
    m_drive.RegisterFieldbusEntries(5);
    m_drive.RegisterFieldbusEntries(6);
    EXPECT_EQ(m_drive.GetFaultTexts(),
              (std::vector<std::string>{
                  "Offset 5 assigned to keyword B was already assigned to keyword A in model ModelLoopsUser1."}));
    EXPECT_EQ(m_drive.Model(5)->m_loaded, 1);
    EXPECT_EQ(m_drive.Model(6)->m_loaded, 0);
    ASSERT_EQ(m_drive.GetFieldbusEntries().size(), 2u);
    EXPECT_EQ(m_drive.GetFieldbusEntries().at(5).keyword, "A");
    EXPECT_EQ(m_drive.GetFieldbusEntries().at(6).access, 2);
}

TEST_F(FieldbusEntriesTest, AnUnknownAccessTextIsLoggedAndDroppedWithoutAFault)
{
    m_drive.AddFieldbusTableEntry(5, {"K", "read/write", "7"});
    m_drive.RegisterFieldbusEntries(5);
    EXPECT_TRUE(m_drive.GetFieldbusEntries().empty());
    EXPECT_TRUE(m_drive.GetFaultTexts().empty());
    EXPECT_TRUE(
        m_log.Contains("Invalid fieldbus access 'read/write' specified in Tessaform model 5 for keyword K at offset 7"));
}

}  // namespace
