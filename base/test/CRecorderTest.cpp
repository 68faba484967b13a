// The recorder given a sample buffer: arming, point limits, the shaping
// setters while busy, and the three text forms of the retrieved points.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCommandDataAddress.h"
#include "CMemoryAccess.h"
#include "CCommandList.h"
#include "CRecorder.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CCommandLimits.h"
#include "CConvertCommandData.h"
#include "CSetCommandData.h"
#include "CGetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"

namespace {

// A memory cell of the given type code standing in for a recordable keyword.
std::unique_ptr<CCommandDataAddress> Cell(std::uint8_t type, void* address, std::uint64_t extra_flags = 0)
{
    auto cell = std::make_unique<CCommandDataAddress>();
    cell->SetCell(reinterpret_cast<std::uintptr_t>(address), type, "CELL");
    cell->AddFlags(extra_flags);
    return cell;
}

class CRecorderTest : public ::testing::Test
{
protected:
    CRecorderTest() : m_recorder("REC", 1, *std::pmr::new_delete_resource(), 12, 480000)
    {
        m_recorder.AllocateBuffer();
    }
    std::uint64_t m_cell = 0;
    CRecorder m_recorder;
};

TEST_F(CRecorderTest, ArmWithImmediateTriggerRecordsAndOffStopsIt)
{
    CCommandList list;
    m_recorder.RegisterCommands(list, nullptr, 0, 0);
    const auto read = [&list](const char* name) {
        std::uint64_t value = 99;
        EXPECT_EQ(list.FindCommand(name).Value()->GetValue(value), 0) << name;
        return value;
    };
    auto s32 = Cell(5, &m_cell);
    ASSERT_EQ(m_recorder.SetChannel(1, s32.get(), 0), 0);
    ASSERT_EQ(m_recorder.Arm(), 0);
    EXPECT_EQ(m_recorder.GetState(), CRecorder::RECORDING);
    EXPECT_EQ(read("REC.ACTIVE"), 1U);
    EXPECT_EQ(read("REC.DONE"), 0U);
    EXPECT_EQ(m_recorder.SetGap(2), 25);
    EXPECT_EQ(m_recorder.SetNumPoints(10), 25);
    EXPECT_EQ(m_recorder.Arm(), 25);
    EXPECT_EQ(m_recorder.Off(), 0);
    EXPECT_EQ(m_recorder.GetState(), CRecorder::OFF);
    EXPECT_EQ(read("REC.ACTIVE"), 0U);
    EXPECT_EQ(read("REC.DONE"), 1U);
}

TEST_F(CRecorderTest, EmptyRecorderAndRecorderWithoutBufferRefuseToArm)
{
    EXPECT_EQ(m_recorder.Arm(), 24);
    CRecorder bare("REC", 1, *std::pmr::new_delete_resource(), 12, 480000);
    auto s32 = Cell(5, &m_cell);
    ASSERT_EQ(bare.SetChannel(1, s32.get(), 0), 0);
    EXPECT_EQ(bare.Arm(), 32);
    CRecorder::RecordingInfo info;
    EXPECT_EQ(bare.GetRecordingInfo(info), 32);
    EXPECT_EQ(bare.GetRetrieveInfo(info, nullptr), 32);
}

TEST_F(CRecorderTest, PointLimitFollowsBufferAndWidthsWithFeaturesOn)
{
    auto s64 = Cell(7, &m_cell);
    auto u32 = Cell(6, &m_cell);
    auto s16 = Cell(3, &m_cell);
    EXPECT_EQ(m_recorder.GetMaxPoints(), 10000U);
    EXPECT_EQ(m_recorder.SetNumPoints(10001), 4);
    EXPECT_EQ(m_recorder.SetChannel(7, s64.get(), 0), 60);
    m_recorder.SetFeaturesEnabled(true);
    ASSERT_EQ(m_recorder.SetChannel(1, s64.get(), 0), 0);
    ASSERT_EQ(m_recorder.SetChannel(2, u32.get(), 0), 0);
    ASSERT_EQ(m_recorder.SetChannel(7, s16.get(), 0), 0);
    EXPECT_EQ(m_recorder.GetMaxPoints(), 34285U);
    ASSERT_EQ(m_recorder.ClearChannel(1), 0);
    ASSERT_EQ(m_recorder.ClearChannel(2), 0);
    ASSERT_EQ(m_recorder.ClearChannel(7), 0);
    auto u8 = Cell(2, &m_cell);
    ASSERT_EQ(m_recorder.SetChannel(1, u8.get(), 0), 0);
    EXPECT_EQ(m_recorder.GetMaxPoints(), 65535U);
    // Switching the features off empties the extended channels.
    ASSERT_EQ(m_recorder.SetChannel(7, s16.get(), 0), 0);
    m_recorder.SetFeaturesEnabled(false);
    EXPECT_EQ(m_recorder.GetChannel(6).name, "Empty");
    EXPECT_EQ(m_recorder.GetState(), CRecorder::IDLE);
}

TEST_F(CRecorderTest, TriggerValueWrittenWhileArmedIsKeptButRefused)
{
    auto s32 = Cell(5, &m_cell);
    ASSERT_EQ(m_recorder.SetChannel(1, s32.get(), 0), 0);
    ASSERT_EQ(m_recorder.SetChannel(13, s32.get(), 0), 0);  // trigger channel
    ASSERT_EQ(m_recorder.SetTriggerType(2), 0);
    ASSERT_EQ(m_recorder.Arm(), 0);
    EXPECT_EQ(m_recorder.GetState(), CRecorder::ARMED);
    EXPECT_EQ(m_recorder.SetTriggerValue(12.5), 25);
    EXPECT_EQ(m_recorder.GetTriggerValue(), 12.5);
}

TEST_F(CRecorderTest, RetrieveTimestampAcceptsOnlyZero)
{
    CCommandList list;
    m_recorder.RegisterCommands(list, nullptr, 0, 0);
    EXPECT_EQ(list.FindCommand("REC.RETRIEVETIMESTAMP").Value()->SetValue(1), 3);
}

// Each channel keyword binds from the command list it was registered in: the
// keywords of a recorder registered in two lists find a keyword, and
// DRV.TICKCOUNT, only in their own list.
TEST_F(CRecorderTest, ChannelKeywordsBindFromTheirOwnList)
{
    std::int32_t value = 0;
    CCommandList first;
    CCommandList second;
    first.RegisterCommand(new CReadOnlyCommand<std::int32_t>(
        900, "TEST.ONLYFIRST", 1, 0, ATT_RECORDABLE, 0, 1, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&value)));
    first.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
        901, "DRV.TICKCOUNT", 1, 0, ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdDataDirect<std::uint32_t>>(reinterpret_cast<std::uint32_t*>(&value))));
    m_recorder.RegisterCommands(first, nullptr, 0, 0);
    m_recorder.RegisterCommands(second, nullptr, 0, 0);
    const auto write = [](CCommandList& list, const char* name, std::uint64_t written) {
        return list.FindCommand(name).Value()->SetValue(written);
    };
    const char* text = "TEST.ONLYFIRST";
    EXPECT_EQ(write(first, "REC.CH1", CCommandValue::From(text)), 0);
    EXPECT_EQ(m_recorder.GetChannel(0).name, "TEST.ONLYFIRST");
    EXPECT_EQ(write(first, "REC.TRIGPARAM", CCommandValue::From(text)), 0);
    EXPECT_EQ(write(first, "REC.RETRIEVETIMESTAMP", 0), 0);
    EXPECT_EQ(m_recorder.GetChannel(13).name, "DRV.TICKCOUNT");
    EXPECT_NE(write(second, "REC.CH2", CCommandValue::From(text)), 0);
    EXPECT_EQ(write(second, "REC.RETRIEVETIMESTAMP", 0), 3);
}

TEST_F(CRecorderTest, EveryDataAreaLiesInsideTheBuffer)
{
    std::vector<std::unique_ptr<CCommandDataAddress>> cells;
    m_recorder.SetFeaturesEnabled(true);
    for (std::uint16_t ch = 1; ch <= 12; ++ch) {
        cells.push_back(Cell(7, &m_cell));
        ASSERT_EQ(m_recorder.SetChannel(ch, cells.back().get(), 0), 0);
    }
    // The timestamp channel bound but not counted: it gets no area.
    cells.push_back(Cell(6, &m_cell));
    ASSERT_EQ(m_recorder.SetChannel(14, cells.back().get(), 0), 0);
    ASSERT_EQ(m_recorder.Arm(), 0);
    const std::uint8_t* begin = m_recorder.Buffer();
    const std::uint8_t* end = begin + m_recorder.GetBufferSize();
    const std::uint32_t points = m_recorder.GetMaxPoints();
    for (std::uint16_t i = 0; i < 12; ++i) {
        const std::uint8_t* area = m_recorder.GetArmedChannel(i).data;
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area >= begin && area + points * 8U <= end);
    }
    EXPECT_EQ(m_recorder.GetArmedChannel(13).data, nullptr);
    // Counted timestamps shrink the limit so that their area fits too.
    EXPECT_EQ(m_recorder.Off(), 0);
    m_recorder.SetTimestampsOn(true);
    ASSERT_EQ(m_recorder.Arm(), 0);
    const std::uint8_t* stamp = m_recorder.GetArmedChannel(13).data;
    ASSERT_NE(stamp, nullptr);
    EXPECT_LE(stamp + m_recorder.GetMaxPoints() * 4U, end);
    // Without the features the fixed limit of 10000 points of 12 wide channels
    // would not fit: arming refuses instead of overrunning the buffer.
    EXPECT_EQ(m_recorder.Off(), 0);
    m_recorder.SetFeaturesEnabled(true);
    CRecorder small("REC", 1, *std::pmr::new_delete_resource(), 12, 480000);
    small.AllocateBuffer();
    auto wide = Cell(7, &m_cell);
    for (std::uint16_t ch = 1; ch <= 6; ++ch) {
        ASSERT_EQ(small.SetChannel(ch, wide.get(), 0), 0);
    }
    small.SetTimestampsOn(true);
    ASSERT_EQ(small.SetChannel(14, wide.get(), 0), 0);
    EXPECT_EQ(small.Arm(), 32);
}

struct FormatCase
{
    const char* what;
    std::uint8_t type;
    std::uint64_t raw;
    std::uint64_t flags;
    const char* decimal;
    const char* hex;
    const char* compact;
};

TEST(CRecorderFormatTest, OneValueInTheThreeForms)
{
    const FormatCase cases[] = {
        {"S32 -1", 5, 0xFFFFFFFFU, 0, "-1", "-0x1", "3"},
        {"U32 max", 6, 0xFFFFFFFFU, 0, "4294967295", "0xFFFFFFFF", "+////7"},
        {"Float 1250", 5, 1250, ATT_FLOAT, "1.250", "F30x4E2", "F30x4E2"},
        {"double 1.5", 14, 0x3FF8000000000000ULL, 0, "1.500000", "F60x16E360", "U"},
        {"S64 32", 7, 32, 0, "32", "0x20", "01"},
        {"U32 small", 6, 31, 0, "31", "0x1F", "+"},
        {"U16 max", 4, 0xFFFFU, 0, "65535", "0xFFFF", "+/V"},
        {"S64 -1", 7, 0xFFFFFFFFFFFFFFFFULL, 0, "-1", "-0x1", "3"},
        // Scaled doubles past 64 bits are held at the nearest end.
        {"double 1e19", 14, 0x43E158E460913D00ULL, 0, "10000000000000000000.000000", "F60x7FFFFFFFFFFFFFFF", "+/////////F"},
        {"double -1e13", 14, 0xC2A2309CE5400000ULL, 0, "-10000000000000.000000", "F6-0x8000000000000000", "108zWOUj"},
    };
    for (const FormatCase& c : cases) {
        alignas(8) std::uint64_t sample = c.raw;
        auto cell = Cell(c.type, &sample, c.flags);
        CRecorder::RecordingInfo info;
        info.points = 1;
        info.samples = 1;
        info.channels.push_back({cell.get(), reinterpret_cast<const std::uint8_t*>(&sample), "CELL"});
        const char* expected[] = {c.decimal, c.hex, c.compact};
        const char* ends[] = {"\r\n", "\r\n", ";"};
        for (std::uint8_t format = 0; format < 3; ++format) {
            CollectingReply text(32);
            CRecorder::WriteSamples(info, format, text);
            EXPECT_EQ(text.Text(), std::string(expected[format]) + ends[format]) << c.what << " form " << int(format);
        }
    }
}

TEST(CRecorderFormatTest, DoubleChannelsShowTheirUserValue)
{
    // A double keyword whose user value is twice the recorded one.
    alignas(8) double sample = 0.75;
    double held = 0.0;
    CReadWriteScaledCommand<double, double> keyword(
        900, "TEST.DOUBLE", 1, 0.0, ATT_RECORDABLE, 0, 1, std::make_shared<CGetCmdDataDirect<double>>(&held),
        std::make_shared<CSetCmdDataDirect<double>>(&held),
        std::make_shared<CConvertCommandDataReturnsValue<double, double>>([](double u) { return u / 2.0; },
                                                                          [](double i) { return i * 2.0; }),
        std::make_shared<CCommandLimitsMinMax<double>>(-1.0e9, 1.0e9));
    ASSERT_EQ(keyword.GetDataType(), 14);
    CRecorder::RecordingInfo info;
    info.points = 1;
    info.samples = 1;
    info.channels.push_back({&keyword, reinterpret_cast<const std::uint8_t*>(&sample), "TEST.DOUBLE"});
    const char* expected[] = {"1.500000\r\n", "F60x16E360\r\n", "U;"};
    for (std::uint8_t format = 0; format < 3; ++format) {
        CollectingReply text(32);
        CRecorder::WriteSamples(info, format, text);
        EXPECT_EQ(text.Text(), expected[format]) << "form " << int(format);
    }
}

TEST(CRecorderFormatTest, CountsAndZeroPoints)
{
    const char* counts[] = {"1000\r\n", "0x3E8\r\n", "GV;"};
    for (std::uint8_t format = 0; format < 3; ++format) {
        CollectingReply text(32);
        CRecorder::WriteCount(1000, format, text);
        EXPECT_EQ(text.Text(), counts[format]);
    }
    CollectingReply empty(32);
    CRecorder::WriteCount(0, 2, empty);
    EXPECT_EQ(empty.Text(), ";");

    alignas(8) std::int32_t zeros[2] = {0, 0};
    auto cell = Cell(5, zeros);
    CRecorder::RecordingInfo info;
    info.points = 2;
    info.samples = 2;
    info.start = 1;
    for (int i = 0; i < 3; ++i) {
        info.channels.push_back({cell.get(), reinterpret_cast<const std::uint8_t*>(zeros), "CELL"});
    }
    CollectingReply text(32);
    CRecorder::WriteSamples(info, 2, text);
    EXPECT_EQ(text.Text(), ",,;,,;");
}

TEST(CRecorderFormatTest, DecimalIntegersFollowTheReplyNumberFormat)
{
    alignas(8) std::int32_t samples[2] = {-1, 26};
    auto cell = Cell(5, samples);
    CRecorder::RecordingInfo info;
    info.points = 2;
    info.samples = 2;
    info.gap = 1;
    info.channels.push_back({cell.get(), reinterpret_cast<const std::uint8_t*>(samples), "CELL"});
    CollectingReply text(32);
    text.SetNumberFormat(CCharBuf::kModeHex);
    CRecorder::WriteRecordingHeader(info, text);
    CRecorder::WriteCount(1000, CRecorder::FORMAT_DECIMAL, text);
    CRecorder::WriteSamples(info, CRecorder::FORMAT_DECIMAL, text);
    EXPECT_EQ(text.Text(), "Recording\r\n0x2,0x1\r\nCELL\r\n0x3E8\r\n-0x1\r\n0x1A\r\n");
}

TEST_F(CRecorderTest, RetrieveChunksWrapAroundTheRing)
{
    auto s32 = Cell(5, &m_cell);
    s32->SetId(2);  // a keyword, not an address object hidden from retrieval
    ASSERT_EQ(m_recorder.SetChannel(1, s32.get(), 0), 0);
    ASSERT_EQ(m_recorder.SetNumPoints(4), 0);
    ASSERT_EQ(m_recorder.SetRetrieveSize(3), 0);
    ASSERT_EQ(m_recorder.SetRetrieveFormat(0), 0);
    ASSERT_EQ(m_recorder.Arm(), 0);
    auto* area = reinterpret_cast<std::int32_t*>(const_cast<std::uint8_t*>(m_recorder.GetArmedChannel(0).data));
    for (int i = 0; i < 4; ++i) {
        area[i] = 10 + i;
    }
    m_recorder.SetRecorded(4, 2, CRecorder::DONE);
    CRecorder::RecordingInfo info;
    const std::uint32_t start = 1;
    ASSERT_EQ(m_recorder.GetRetrieveInfo(info, &start), 0);
    CollectingReply text(32);
    CRecorder::WriteCount(info.samples, 0, text);
    CRecorder::WriteSamples(info, 0, text);
    EXPECT_EQ(text.Text(), "3\r\n13\r\n10\r\n11\r\n");
}

TEST(CMemoryAccessElementTest, ElementsAreExtendedByTheirTypeCode)
{
    const std::int8_t s8[] = {0, -2};
    const std::int16_t s16[] = {0, -3};
    const std::int32_t s32[] = {0, -4};
    const std::uint32_t u32[] = {0, 0xFFFFFFFFU};
    const auto at = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    EXPECT_EQ(CMemoryAccess::ReadElement(17, at(s8), 1), static_cast<std::uint64_t>(-2));
    EXPECT_EQ(CMemoryAccess::ReadElement(18, at(s8), 1), 0xFEU);
    EXPECT_EQ(CMemoryAccess::ReadElement(19, at(s16), 1), static_cast<std::uint64_t>(-3));
    EXPECT_EQ(CMemoryAccess::ReadElement(21, at(s32), 1), static_cast<std::uint64_t>(-4));
    EXPECT_EQ(CMemoryAccess::ReadElement(13, at(u32), 1), ~std::uint64_t{0});
    EXPECT_EQ(CMemoryAccess::ReadElement(22, at(u32), 1), 0xFFFFFFFFU);
    // Single values: a float's bits are sign-extended like a signed 32-bit value.
    EXPECT_EQ(CMemoryAccess::Read(13, at(&u32[1])), ~std::uint64_t{0});
    EXPECT_EQ(CMemoryAccess::Read(6, at(&u32[1])), 0xFFFFFFFFU);
    EXPECT_THROW(CMemoryAccess::ReadElement(9, at(s8), 0), AssertException);
    EXPECT_THROW(CMemoryAccess::ReadElement(0, at(s8), 0), AssertException);
}

TEST_F(CRecorderTest, DefaultChannelsThatAreNotRegisteredStayEmptyAndAreLogged)
{
    CCommandList list;
    std::uint32_t ticks = 0;
    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(1000, "DRV.TICKCOUNT", 1, 0, ATT_RECORDABLE, 0, 1,
                                                             std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&ticks)));
    m_recorder.RegisterCommands(list, nullptr, 0, 0);
    ScopedLogCapture log;
    m_recorder.SetDefaultChannels(list, false);
    EXPECT_EQ(m_recorder.GetChannel(0).name, "Empty");
    EXPECT_EQ(m_recorder.GetChannel(12).name, "Empty");
    EXPECT_EQ(m_recorder.GetChannel(13).name, "DRV.TICKCOUNT");
    EXPECT_TRUE(log.Contains("AXIS1.IL.FB"));
}

}  // namespace
