// The module-master link, its register windows, the power board's simulated
// flash and the named files over it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AssertException.h"
#include "CExternalModuleMaster.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaModuleMasterModule.h"
#include "CFpga_offline.h"
#include "CHwInterface.h"
#include "CModuleMasterFiles.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CRmmFlashSimulation.h"
#include "CStringCharBuf.h"
#include "PowerBoardAccess.h"

namespace {

// ---- the simulation behind the flash command interface ----

class CRmmFlashSimulationTest : public ::testing::Test
{
protected:
    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    std::unique_ptr<CRmmFlashSimulation> m_sim = std::make_unique<CRmmFlashSimulation>(*m_fpga);
    CFpgaGeneralPurposeFake& Bank() { return m_fpga->GeneralPurpose(); }
    void Command(std::uint32_t command, std::uint32_t argument)
    {
        Bank().Write32(0x2E00, argument);
        Bank().Write32(0x2C2C, command);
    }
    std::uint32_t Status() { return Bank().Read32(0x2C28); }
    std::uint32_t Identifier()
    {
        std::uint32_t value = 0;
        m_fpga->RmmFake().EnableLink();
        EXPECT_EQ(m_fpga->RmmFake().Read(0x400, value), 0);
        return value;
    }
};

TEST_F(CRmmFlashSimulationTest, UnlockEraseAndLockedErase)
{
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(Identifier(), 0xB01Cu);
    Command(3, 0x55);
    Command(3, 0xAA);
    Command(4, 1);
    EXPECT_EQ(m_sim->Memory(), std::vector<std::uint8_t>(0x100000, 0xFF));
    EXPECT_EQ(m_sim->GetUnlockState(), 2u);

    Command(3, 0x55);
    Command(3, 0x55);
    Command(3, 0xAA);
    Command(4, 12);
    EXPECT_EQ(Status(), 0x2000000u);
}

TEST_F(CRmmFlashSimulationTest, UnknownCommandsAndOutOfMemoryAddresses)
{
    for (std::uint32_t command : {0u, 9u}) {
        Command(command, 0);
        EXPECT_EQ(Status(), 0x800000u);
    }
    Command(3, 0x55);
    Command(3, 0xAA);
    Command(4, 16 * 2);  // sector 16 lies beyond the 1 MiB
    EXPECT_EQ(Status(), 0x800000u);
    Command(7, 0x100000 - 255);
    EXPECT_EQ(Status(), 0x800000u);
    Command(5, 0x100000);
    EXPECT_EQ(Status(), 0x800000u);
    EXPECT_EQ(m_sim->Memory(), std::vector<std::uint8_t>(0x100000, 0));
}

TEST_F(CRmmFlashSimulationTest, IdentificationProgramReadAndReconfigure)
{
    Command(2, 0);
    EXPECT_EQ(Bank().Read32(0x2F00), 19u);
    for (std::uint32_t i = 0; i < 64; ++i) {
        Bank().Write32(0x2E00 + 4 * i, 0x01020304u + i);
    }
    Command(8, 0);
    Command(7, 0x10000);
    Command(5, 0x10000);
    Command(6, 0);
    EXPECT_EQ(Bank().Read32(0x2F04), 0x01020305u);
    EXPECT_EQ(Bank().Read32(0x2FFC), 0x01020304u + 63);

    Command(3, 0x55);
    Command(3, 0xAA);
    Command(1, 3);
    EXPECT_FALSE(m_fpga->RmmFake().IsLinkUp());
    EXPECT_EQ(m_sim->GetUnlockState(), 0u);
    EXPECT_EQ(Identifier(), 0x1Cu);
}

TEST_F(CRmmFlashSimulationTest, DeletedSimulationLeavesTheNotifier)
{
    const std::size_t attached = Bank().ObserverCount();
    m_sim.reset();
    EXPECT_EQ(Bank().ObserverCount(), attached - 1);
    Bank().Write32(0x2C2C, 9);  // no observer left behind
}

TEST(CStringCharBufTest, CollectsAtHalfCapacityAndClears)
{
    CStringCharBuf buffer(2048);
    const std::string text(1500, 'x');
    buffer.Write(text.c_str());
    EXPECT_EQ(buffer.GetCollected().size(), 1024u);
    EXPECT_EQ(buffer.GetLength(), 476u);
    buffer.Clear();
    EXPECT_TRUE(buffer.GetCollected().empty());
    EXPECT_TRUE(buffer.IsEmpty());
}

// ---- the service channel and the windows ----

// An external module master whose Process runs are counted.
class CountingChannel : public CModuleMasterServiceChannel
{
public:
    using CModuleMasterServiceChannel::CModuleMasterServiceChannel;
    void Process() override
    {
        ++processed;
        CModuleMasterServiceChannel::Process();
    }
    int processed = 0;
};

TEST(CModuleMasterServiceChannelTest, StuckBusyFaultsAfterTheRetryLimit)
{
    auto fpga = std::make_unique<vrx_offline::CFpga>();
    CFpgaExternalModuleMaster emm(1, 0, fpga->GeneralPurpose());
    CountingChannel channel(emm);
    channel.SetMaxErrorRetry(16);
    fpga->GeneralPurpose().SimWrite32(0x5C00, 1u << 24);  // link up
    fpga->GeneralPurpose().SimWrite32(0x5C04, 1u << 4);   // busy stuck
    EXPECT_EQ(channel.Request(0x10, nullptr, 5, false, 0xF), 143);
    EXPECT_EQ(channel.processed, 16);
    EXPECT_TRUE(channel.IsFaulted());
    fpga->GeneralPurpose().SimWrite32(0x5C04, 0);
    std::uint32_t value = 0;
    EXPECT_EQ(channel.Request(0x10, &value, 0, false, 0), 143);
    channel.ClearFaults();
    // Nothing answers on the far side: the request is sent, then stays busy.
    EXPECT_EQ(channel.Request(0x10, nullptr, 5, false, 0xF), 143);
    EXPECT_EQ(fpga->GeneralPurpose().SimRead32(0x5C08), 0x10u);
    EXPECT_EQ(fpga->GeneralPurpose().SimRead32(0x5E00), 5u);
}

// The platform selects the queued mode for the life of one test.
class QueuedModeSelection
{
public:
    QueuedModeSelection() { CHwInterface::SetGainTableWriteFlag(1); }
    ~QueuedModeSelection() { CHwInterface::SetGainTableWriteFlag(0); }
    QueuedModeSelection(const QueuedModeSelection&) = delete;
    QueuedModeSelection& operator=(const QueuedModeSelection&) = delete;
};

TEST(CModuleMasterServiceChannelTest, QueuedModeLeavesRequestsToThePeriodicStep)
{
    auto fpga = std::make_unique<vrx_offline::CFpga>();
    CFpgaGeneralPurposeFake& bank = fpga->GeneralPurpose();
    CFpgaExternalModuleMaster emm(1, 0, bank);
    CExternalModuleMaster master(emm);
    CModuleMasterServiceChannel& channel = master.GetServiceChannel();
    bank.SimWrite32(0x5C00, 1u << 24);  // link up
    const QueuedModeSelection queued;

    // A request from interrupt context is only queued; the periodic step
    // sends it, and its next run completes it once the far side is done.
    EXPECT_EQ(master.WriteFromIsr(0x10, 5), 0);
    EXPECT_EQ(bank.SimRead32(0x5C08), 0u);
    EXPECT_TRUE(channel.HasPendingRequests());
    master.Service();
    EXPECT_EQ(bank.SimRead32(0x5C08), 0x10u);
    EXPECT_EQ(bank.SimRead32(0x5E00), 5u);
    bank.SimWrite32(0x5C04, 0);  // the transfer is done
    master.Service();
    EXPECT_EQ(channel.GetWriteCount(), 1u);
    EXPECT_FALSE(channel.HasPendingRequests());

    // The channel's own synchronous setting overrides the platform's choice.
    channel.SetSynchronous(true);
    EXPECT_EQ(master.WriteFromIsr(0x20, 6), 143);  // sent; nothing answers
    EXPECT_EQ(bank.SimRead32(0x5C08), 0x20u);
    channel.ClearFaults();
    bank.SimWrite32(0x5C04, 0);
    channel.SetSynchronous(false);
    master.Service();  // the aborted request left the channel idle
    EXPECT_FALSE(channel.HasPendingRequests());

    // A sixteenth queued request overflows the queue and latches the fault.
    for (std::uint32_t i = 0; i < 15; ++i) {
        ASSERT_EQ(master.WriteFromIsr(0x30 + 4 * i, i), 0) << i;
    }
    EXPECT_EQ(master.WriteFromIsr(0x70, 16), 34);
    EXPECT_TRUE(master.IsFaulted());
    EXPECT_EQ(master.WriteFromIsr(0x74, 17), 143);

    // With the link down the periodic step drops every pending request; its
    // first pass, with none current, counts as well.
    const std::uint32_t aborted = channel.GetAbortedCount();
    bank.SimWrite32(0x5C00, 0);
    master.Service();
    EXPECT_EQ(channel.GetAbortedCount(), aborted + 16);
    EXPECT_FALSE(channel.HasPendingRequests());
}

TEST(CFpgaModuleMasterModuleTest, EmmWindowRulesAndRmmByteLanes)
{
    auto fpga = std::make_unique<vrx_offline::CFpga>();
    CFpgaExternalModuleMaster emm(1, 0, fpga->GeneralPurpose());
    CExternalModuleMaster master(emm);
    EXPECT_THROW(CFpgaEmmModule(master, 0x20000, 0), AssertException);
    EXPECT_NO_THROW(CFpgaEmmModule(master, 0x40000, 0));
    CFpgaEmmModule window(master, 0, 0x100);
    fpga->GeneralPurpose().SimWrite32(0x5C00, 1u << 24);
    const std::uint32_t writes_before = fpga->GeneralPurpose().SimRead32(0x5C08);
    EXPECT_EQ(window.Write16(3, 0x1234), 3);
    EXPECT_EQ(fpga->GeneralPurpose().SimRead32(0x5C08), writes_before);  // nothing sent
    std::uint64_t wide = 0;
    EXPECT_EQ(window.Read64(0, wide), 1);

    CFpgaRmmFake& rmm = fpga->RmmFake();
    ASSERT_EQ(rmm.Connect(0), 0);
    CFpgaRmmModule remote(rmm, 0, 0x1000);
    ASSERT_EQ(remote.Write32(0, 0x11223344), 0);
    EXPECT_EQ(remote.Write8(1, 0xAB), 0);
    EXPECT_EQ(remote.Write16(2, 0xCDEF), 0);
    std::uint8_t byte = 0;
    std::uint16_t half = 0;
    std::uint32_t word = 0;
    EXPECT_EQ(remote.Read8(1, byte), 0);
    EXPECT_EQ(byte, 0xABu);
    EXPECT_EQ(remote.Read16(2, half), 0);
    EXPECT_EQ(half, 0xCDEFu);
    EXPECT_EQ(remote.Read8To32(1, word), 0);
    EXPECT_EQ(word, 0xABu);
    EXPECT_EQ(remote.Read32(0, word), 0);
    EXPECT_EQ(word, 0xCDEFAB44u);

    // A block read over a remote window is one register read per word.
    ASSERT_EQ(remote.Write32(4, 0x55667788), 0);
    std::uint8_t block[7] = {};
    EXPECT_EQ(remote.ReadBlock32(0, block, sizeof block), 0);
    const std::uint8_t expected[7] = {0x44, 0xAB, 0xEF, 0xCD, 0x88, 0x77, 0x66};
    EXPECT_EQ(0, std::memcmp(block, expected, sizeof block));
    // A window whose reads fail answers the failure and reads as 0.
    std::uint32_t failed = 0;
    const EStatus read_status = window.Read32(0, failed);
    ASSERT_NE(read_status, 0);
    std::uint8_t refused[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(window.ReadBlock32(0, refused, sizeof refused), read_status);
    EXPECT_EQ(std::vector<std::uint8_t>(refused, refused + 6), std::vector<std::uint8_t>(6, 0));
}

// ---- the named files and the reconfiguration over the simulated flash ----

class CModuleMasterFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_flash.SetFpgaIdentifier(0xB01C);
        ASSERT_EQ(m_flash.BeginFlashAccess(), 0);
        ASSERT_EQ(m_flash.InitializeFlashDriver(), 0);
        m_flash.GetFileTable() = {{"Param", 0x10000, 0x60000, 0}, {"Image", 0x20000, 0x80000, 0}};
    }
    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
    CRmmFlashSimulation m_sim{m_hw->GetFpga()};
    CModuleMasterFlash& m_flash = m_hw->GetPowerBoard().GetFlash();
    CModuleMasterFiles m_files{m_flash};
};

TEST_F(CModuleMasterFilesTest, ParameterFileEndsAtItsChecksumAndEmptyImageIsRefused)
{
    const std::vector<std::uint8_t> file = {'A', 0, 6, 1, 0, 7, 0xFF, 0x12, 0x34};
    ASSERT_EQ(m_files.WriteFile("Param", file.data(), static_cast<std::uint32_t>(file.size()), nullptr), 0);
    std::vector<std::uint8_t> read;
    EXPECT_EQ(m_files.ReadFile("Param", read, nullptr, false), 0);
    EXPECT_EQ(read, file);

    std::vector<std::uint8_t> erased(0x20000, 0xFF);
    ASSERT_EQ(m_files.WriteFile("Image", erased.data(), 0x20000, nullptr), 0);
    EXPECT_EQ(m_files.ReadFile("Image", read, nullptr, true), 1);
    EXPECT_EQ(m_files.ReadFile("Nothing", read, nullptr, true), 2);
}

TEST_F(CModuleMasterFilesTest, ParameterFileWrittenOverALongerOneReadsBackWhole)
{
    const auto write = [&](int records) {
        CParameterFileWriter writer;
        EXPECT_EQ(writer.WriteHeader(1), 0);
        for (int i = 0; i < records; ++i) {
            EXPECT_EQ(writer.WriteValue32(("Value" + std::to_string(i)).c_str(), 6, 0x1000U + i), 0);
        }
        return writer.WriteToModuleFlash(m_files, "Param");
    };
    ASSERT_EQ(write(5), 0);
    ASSERT_EQ(write(1), 0);

    std::vector<std::uint8_t> read;
    ASSERT_EQ(m_files.ReadFile("Param", read, nullptr, false), 0);
    // Head, one record of "Value0", end byte and checksum: nothing of the
    // longer file stays behind the new end.
    EXPECT_EQ(read.size(), 4U + 7U + 1U + 2U + 4U + 3U);
    std::vector<std::string> names;
    struct Collect : CParameterFileReader::CCallbackBase
    {
        std::vector<std::string>& names;
        explicit Collect(std::vector<std::string>& n) : names(n) {}
        EStatus OnParameter(const char* name, std::uint8_t, std::uint32_t, const std::uint8_t*) override
        {
            names.emplace_back(name);
            return 0;
        }
    } collect(names);
    CParameterFileReader reader;
    EXPECT_EQ(reader.ParseBuffer(read.data(), static_cast<std::uint32_t>(read.size()), collect), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Value0"}));

    // A file that does not fit its area is reported, and the access bracket
    // is closed all the same.
    m_flash.GetFileTable() = {{"Param", 0x10, 0x60000, 0}};
    EXPECT_EQ(write(5), 3);
    EXPECT_EQ(write(1), 3);
}

// What the system information uses of the power board's files: a parameter
// file stored and read back whole, and an image marked present in the table.
TEST_F(CModuleMasterFilesTest, PowerBoardFilesOverTheModuleFlash)
{
    CPowerBoardFiles files(m_flash);
    CParameterFileWriter writer;
    ASSERT_EQ(writer.WriteHeader(1), 0);
    ASSERT_EQ(writer.WriteValue32("Features", 6, 2), 0);
    ASSERT_EQ(files.WriteParameterFile("Param", writer), 0);
    const std::vector<std::uint8_t> written(writer.GetData(), writer.GetData() + writer.GetSize());
    std::vector<std::uint8_t> read;
    ASSERT_EQ(files.BeginFileAccess(), 0);
    EXPECT_EQ(files.ReadFile("Param", read), 0);
    EXPECT_EQ(read, written);
    EXPECT_EQ(files.ReadFile("Other", read), 2);
    EXPECT_EQ(files.EndFileAccess(), 0);

    files.MarkImagePresent("Image");
    EXPECT_EQ(m_flash.GetFileTable()[1].valid, 1);
}

TEST_F(CModuleMasterFilesTest, WriteErasesTheSectorsItNeeds)
{
    std::vector<std::uint8_t> data(0x20001, 0x5A);
    EXPECT_EQ(m_files.WriteFile("Image", data.data(), 0x20001, nullptr), 3);
    // Mark both sectors, then a write of 0x10001 bytes erases exactly two.
    std::vector<std::uint8_t> zeros(0x20000, 0);
    ASSERT_EQ(m_files.WriteFile("Image", zeros.data(), 0x20000, nullptr), 0);
    ASSERT_EQ(m_files.WriteFile("Image", data.data(), 0x10001, nullptr), 0);
    const auto& memory = m_sim.Memory();
    EXPECT_EQ(memory[0x80000 + 0x10000], 0x5A);
    EXPECT_EQ(memory[0x80000 + 0x10001], 0xFF);
    EXPECT_EQ(memory[0x80000 + 0x1FFFF], 0xFF);
    EXPECT_EQ(memory[0xA0000], 0);  // the sector after the area stays
}

TEST_F(CModuleMasterFilesTest, OperationalReconfigureJudgedByTheIdentifier)
{
    // The hardware interface's observer comes first; this one, after it,
    // leaves the identifier unknown as a module that answers nothing would.
    ASSERT_TRUE(m_flash.RegisterReconfigureObserver(
        [this](CModuleMasterFlash::ReconfigureType) { m_flash.SetFpgaIdentifier(0); }));
    m_flash.SetFpgaIdentifier(0);
    EXPECT_EQ(m_flash.ReconfigureOperational(), 10);
    EXPECT_NE(m_flash.GetStatusFlags() & CModuleMasterFlash::FLAG_OPERATIONAL_FAILED, 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(m_flash.RegisterReconfigureObserver([](CModuleMasterFlash::ReconfigureType) {}));
    }
    EXPECT_FALSE(m_flash.RegisterReconfigureObserver([](CModuleMasterFlash::ReconfigureType) {}));
}

TEST_F(CModuleMasterFilesTest, FailedDumpRestoresTheFlashAccess)
{
    CPowerBoard& board = m_hw->GetPowerBoard();
    m_flash.EndFlashAccess();
    board.SetFlashAccessCheck([] { return EStatus{0}; });
    CStringCharBuf out(2048);
    // Sector 15 with the driver made too small: the dump fails inside.
    m_flash.GetFileTable().clear();
    board.SetFlashLayout(1);  // 2 MiB layout on a 1 MiB device
    EXPECT_NE(board.DumpFlash(out, 31), 0);
    EXPECT_FALSE(m_flash.IsAccessActive());
    EXPECT_TRUE(m_hw->GetRmmFake().IsRequestEnabled());
}

}  // namespace
