// The fault history on a simulated flash: the record layout, damaged records,
// loading the 20 newest records across a restart, the history keywords and a
// record cut off at the end of a sector.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "CCommand.h"
#include "CCommandHandler.h"
#include "CFlashDriver.h"
#include "CFlashFaultWriter.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

namespace {

using FlashFaultHistoryRecord = std::array<std::uint8_t, CFlashFaultManager::RECORD_BYTES>;

FlashFaultHistoryRecord Encode(std::uint64_t time, std::uint32_t number, std::uint8_t axis)
{
    FlashFaultHistoryRecord record{};
    CFlashFaultManager::EncodeRecord(CFlashFault(time, number, axis), record.data());
    return record;
}

class FaultHistoryTest : public ::testing::Test
{
protected:
    FaultHistoryTest() { Restart(); }

    // A new start: a new writer loads the history from the same flash.
    void Restart()
    {
        m_writer.reset();
        CFlashFaultWriter::ClearHistoryLoaded();
        m_writer = std::make_unique<CFlashFaultWriter>(m_flash.Driver(), 0);
        m_writer->Init();
    }
    CFlashFaultManager& Manager() { return m_writer->GetManager(); }
    void Store(const std::uint8_t* bytes, std::uint32_t length) { Manager().StoreRecord(bytes, length); }

    ScopedLogCapture m_log;
    SimulatedFlash m_flash;
    std::unique_ptr<CFlashFaultWriter> m_writer;
};

TEST_F(FaultHistoryTest, RecordLayout)
{
    const FlashFaultHistoryRecord expected{0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0xD6, 0x07, 0x00, 0x00, 0x01, 0x1F, 0xD2, 0x00};
    EXPECT_EQ(Encode(0, 2006, 1), expected);
    CFlashFault fault;
    const FlashFaultHistoryRecord other = Encode(0x0102030405060708ULL, 4530, 2);
    ASSERT_TRUE(CFlashFaultManager::DecodeRecord(other.data(), fault));
    EXPECT_EQ(fault.m_time, 0x0102030405060708ULL);
    EXPECT_EQ(fault.m_number, 4530u);
    EXPECT_EQ(fault.m_axis, 2);
}

TEST_F(FaultHistoryTest, DamagedRecordsAreSkipped)
{
    FlashFaultHistoryRecord last = Encode(1, 2006, 1);
    last[16] = 0x01;
    FlashFaultHistoryRecord swapped = Encode(2, 2007, 1);
    std::swap(swapped[14], swapped[15]);
    FlashFaultHistoryRecord good = Encode(3, 2008, 2);
    for (FlashFaultHistoryRecord* record : {&last, &swapped, &good}) {
        Store(record->data(), static_cast<std::uint32_t>(record->size()));
    }
    Restart();
    ASSERT_EQ(Manager().GetFaultCount(), 1u);
    EXPECT_EQ(Manager().GetFault(0)->m_number, 2008u);
}

TEST_F(FaultHistoryTest, TheNewestTwentyLoadNewestFirstAndTheArraysServeThem)
{
    for (std::uint32_t i = 0; i < 25; ++i) {
        ASSERT_TRUE(m_writer->Post(std::uint64_t{i} * 1000000000ULL + 999, 2000 + i, 1));
    }
    m_writer->Flush();
    Restart();
    ASSERT_EQ(Manager().GetFaultCount(), 20u);
    EXPECT_EQ(Manager().GetFault(0)->m_number, 2024u);
    EXPECT_EQ(Manager().GetFault(19)->m_number, 2005u);

    CCommandHandler list;
    m_writer->RegisterCommands(list);
    CCommand* numbers = list.GetCommandInstance(299, 1);
    CCommand* times = list.GetCommandInstance(300, 1);
    ASSERT_NE(numbers, nullptr);
    ASSERT_NE(times, nullptr);
    std::uint64_t value = 0;
    EXPECT_EQ(numbers->ReadElementDirect(0, value), 0);
    EXPECT_EQ(value, 0x107E8u);  // 2024 on axis 1
    EXPECT_EQ(times->ReadElementDirect(1, value), 0);
    EXPECT_EQ(value, 23u);

    // Clearing erases the file; the list in memory stays until the next start.
    CCommandRequest clear;
    clear.operation = CmdOperation::Write;
    EXPECT_EQ(list.GetCommandInstance(292, 1)->Execute(clear), 0);
    EXPECT_EQ(numbers->ReadElementDirect(0, value), 0);
    EXPECT_EQ(value, 0x107E8u);
    Restart();
    EXPECT_EQ(Manager().GetFaultCount(), 0u);
}

TEST_F(FaultHistoryTest, ArraysAnswerZeroPastTheListAndTheHistoryKeywordPrintsNothing)
{
    ASSERT_TRUE(m_writer->Post(0, 2006, 1));
    m_writer->Flush();
    CCommandHandler list;
    m_writer->RegisterCommands(list);
    std::uint64_t value = 0;
    EXPECT_EQ(list.GetCommandInstance(299, 1)->ReadElementDirect(0, value), 0);
    EXPECT_EQ(value, 0x107D6u);
    EXPECT_EQ(list.GetCommandInstance(299, 1)->ReadElementDirect(5, value), 0);
    EXPECT_EQ(value, 0u);

    CCommandRequest read;
    read.operation = CmdOperation::Read;
    EXPECT_EQ(list.GetCommandInstance(298, 1)->Execute(read), 0);
    CCommandRequest write;
    write.operation = CmdOperation::Write;
    EXPECT_EQ(list.GetCommandInstance(298, 1)->Execute(write), 3);
    CCommandRequest other;
    other.operation = CmdOperation::Maximum;
    EXPECT_EQ(list.GetCommandInstance(292, 1)->Execute(other), 1);
}

TEST_F(FaultHistoryTest, ARecordCutOffAtTheEndOfASectorIsNotRead)
{
    // A filler fills the data area up to its last 16 bytes; a valid record's
    // first 16 bytes follow, the terminator would lie past the sector.
    std::vector<std::uint8_t> filler(CFlashRecordManager::DATA_BYTES - 16, 0x00);
    filler[0] = 0x40;
    Store(filler.data(), static_cast<std::uint32_t>(filler.size()));
    const FlashFaultHistoryRecord cut = Encode(5, 2006, 1);
    Store(cut.data(), 16);
    const FlashFaultHistoryRecord next = Encode(6, 2007, 1);
    Store(next.data(), static_cast<std::uint32_t>(next.size()));
    Restart();
    ASSERT_EQ(Manager().GetFaultCount(), 1u);
    EXPECT_EQ(Manager().GetFault(0)->m_number, 2007u);
}

}  // namespace
