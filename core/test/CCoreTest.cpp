#include "CDriveCore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CAnalogIoCfgGroup.h"
#include "CAnalogIoManager.h"
#include "CCommand.h"
#include "CControlFactoryParams.h"
#include "CDebugVariable.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CDigitalIoManager.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CLogPublisherISR.h"
#include "CLogPublisherThreadOffline.h"
#include "CMessageServiceObject.h"
#include "CNotifier.h"
#include "CPowerdown.h"
#include "CPushButton.h"
#include "CRecorder.h"
#include "CRecorderThread.h"
#include "CThreadTimeout.h"
#include "TimingStatistics.h"
#include "CService.h"
#include "CTcpIp.h"
#include "DriveOperational.h"
#include "IDirectoryFactory.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"
#include "UndescribedDrive.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's call that drains its quarantine and hands free
// memory back to the system.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

using namespace std::chrono_literals;

constexpr const char* POOL_LEAK = "Memory Pool freed with";

// Resident pages of this process. Under the address sanitizer the freed
// memory it holds in quarantine is returned first: a start frees blocks as
// large as the simulated memories, and where the quarantine happens to stand
// would otherwise decide the count.
long ResidentPages()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident;
}

}  // namespace

TEST(CCoreTest, ConstructionWithoutStartLeavesNothingBehind)
{
    ASSERT_EQ(CLogPublisherThreadOffline::GetGlobal(), nullptr);
    {
        auto core = std::make_unique<CDriveCore>();
        EXPECT_NE(CLogPublisherThreadOffline::GetGlobal(), nullptr);
        EXPECT_NE(CLogPublisherISR::GetGlobal(), nullptr);
        EXPECT_EQ(core->GetTcpIp(), nullptr);
        core->Shutdown();  // nothing started: nothing to end
    }
    EXPECT_EQ(CLogPublisherThreadOffline::GetGlobal(), nullptr);
    EXPECT_EQ(CLogPublisherISR::GetGlobal(), nullptr);
    EXPECT_EQ(CMessageServiceObject::GetPool(), nullptr);

    // A second core makes its own publishers again.
    auto second = std::make_unique<CDriveCore>();
    EXPECT_NE(CLogPublisherThreadOffline::GetGlobal(), nullptr);
}

TEST(CCoreTest, CapturedLogStaysWithItsOwner)
{
    ScopedLogCapture log;
    {
        auto core = std::make_unique<CDriveCore>();
        EXPECT_EQ(CLogPublisherThreadOffline::GetGlobal(), &log.Publisher());
    }
    EXPECT_EQ(CLogPublisherThreadOffline::GetGlobal(), &log.Publisher());
    EXPECT_FALSE(log.Contains(POOL_LEAK));
}

TEST(CCoreTest, OutstandingMessageIsReportedAtDestruction)
{
    ScopedLogCapture log;
    {
        auto core = std::make_unique<CDriveCore>();
        core->InitializeDataStorage();
        ASSERT_NE(CMessageServiceObject::Allocate(), nullptr);
    }
    EXPECT_TRUE(log.Contains("base/src/CMemoryPool:31: Error Memory Pool freed with 1 blocks not deallocated"));
    EXPECT_EQ(CMessageServiceObject::GetPool(), nullptr);
}

TEST(CCoreTest, StartMakesTheDriveOperational)
{
    ScopedLogCapture log;
    {
        StartedDriveCore drive;
        ASSERT_TRUE(drive.IsTelnetStarted());
        EXPECT_EQ(drive.Core().GetDriveInitDebug(), 1);
        EXPECT_TRUE(IsDriveOperational());
        EXPECT_TRUE(drive.Core().IsServiceThreadRunning());
        EXPECT_FALSE(drive.Core().IsServiceThreadFailed());
        // The FPGA was started.
        EXPECT_EQ(drive.Core().GetHwInterface().GetGeneralPurposeFake().Read32(CCore::FPGA_START_REGISTER) & 1u, 1u);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        EXPECT_TRUE(CDebugVariable::Find("CCore", "m_drive_init_debug", address, type));
        EXPECT_EQ(type, CDebugVariable::TYPE_U8);
    }
    EXPECT_TRUE(log.Contains("core/src/CCore"));
    EXPECT_TRUE(log.Contains("Starting Operational"));
    EXPECT_TRUE(log.Contains("VRX Operational"));
    EXPECT_FALSE(log.Contains(POOL_LEAK));

    // A new core starts from a drive that is not operational.
    auto core = std::make_unique<CDriveCore>();
    EXPECT_FALSE(IsDriveOperational());
}

TEST(CCoreTest, ShutdownWithoutTelnetServerEndsTheServiceThread)
{
    ScopedLogCapture log;
    auto core = std::make_unique<CDriveCore>();
    core->InitializeDataStorage();
    CountFeedbackModulesOfAnUndescribedDrive(*core);
    core->BuildSystemObjects();
    core->StartOperational();
    ASSERT_TRUE(core->IsServiceThreadRunning());
    core->Shutdown();
    EXPECT_FALSE(core->IsServiceThreadRunning());
    core->Shutdown();  // a second shutdown finds nothing to end
    core.reset();
    EXPECT_FALSE(log.Contains(POOL_LEAK));
}

TEST(CCoreTest, DeletingARunningDriveEndsItsThreadsFirst)
{
    const std::uint16_t port = TelnetClient::FindFreePort();
    auto core = std::make_unique<CDriveCore>();
    core->InitializeDataStorage();
    CountFeedbackModulesOfAnUndescribedDrive(*core);
    core->BuildSystemObjects();
    ASSERT_TRUE(core->GetTcpIp()->GetTelnet().SetPort(port));
    core->StartOperational();
    ASSERT_EQ(core->GetTcpIp()->InitStack(), 0);
    ASSERT_EQ(core->GetTcpIp()->GetTelnet().Start(), 0);
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    core.reset();
    EXPECT_TRUE(client.WaitForClose());
}

TEST(CCoreTest, ClientGetsNothingBeforeItsFirstLineThenTheListing)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    EXPECT_EQ(client.ReadFor(100ms), "");

    ASSERT_TRUE(client.Send("DRV.LIST\r\n"));
    const std::string listing = client.ReadUntil();
    EXPECT_NE(listing.find("DRV.LIST"), std::string::npos) << listing;
    EXPECT_NE(listing.find("IP.ADDRESS"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("PERF.L1CACHEMETRIC"), std::string::npos) << "not listed";
    ASSERT_GE(listing.size(), 5u);
    EXPECT_EQ(listing.substr(listing.size() - 5), "\r\n-->");
}

TEST(CCoreTest, NetworkKeywordsOverTelnet)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    struct SExchange
    {
        const char* line;
        const char* reply;
    };
    const SExchange exchanges[] = {
        {"IP.RESET", "Error: [0052] Access denied.\r\n-->"},
        {"IP.MODE 3", "Error: [0004] Argument greater than maximum.\r\n-->"},
        {"IP.ADDRESS", "192.168.0.1\r\n-->"},
        {"IP.ADDRESS 10.0.0.5", "\r\n-->"},
        {"IP.ADDRESS", "10.0.0.5\r\n-->"},
        {"DRV.NAME", "no-name\r\n-->"},
    };
    for (const SExchange& exchange : exchanges) {
        SCOPED_TRACE(exchange.line);
        ASSERT_TRUE(client.Send(std::string(exchange.line) + "\r\n"));
        EXPECT_EQ(client.ReadUntil(), exchange.reply);
    }
}

TEST(CCoreTest, ShutdownWithAConnectedClientAndRestartOnTheSamePort)
{
    ScopedLogCapture log;
    auto drive = std::make_unique<StartedDriveCore>();
    ASSERT_TRUE(drive->IsTelnetStarted());
    const std::uint16_t port = drive->Port();
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Send("DRV.LIST\r\n"));

    drive->Stop();
    EXPECT_TRUE(client.WaitForClose());

    StartedDriveCore again(port);
    EXPECT_TRUE(again.IsTelnetStarted());
    TelnetClient second;
    EXPECT_TRUE(second.Connect(port));
    EXPECT_FALSE(log.Contains(POOL_LEAK));
}

TEST(CCoreTest, RepeatedStartsKeepMemoryFlat)
{
    ScopedLogCapture log;
    const std::uint16_t port = TelnetClient::FindFreePort();
    auto cycle = [port] {
        StartedDriveCore drive(port);
        ASSERT_TRUE(drive.IsTelnetStarted());
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("DRV.LIST\r\n"));
        EXPECT_NE(client.ReadUntil().find("-->"), std::string::npos);
    };
    // The first starts fill what stays for the whole process (and, under the
    // address sanitizer, its quarantine of freed memory).
    for (int i = 0; i < 6; ++i) {
        cycle();
    }
    const long before = ResidentPages();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        cycle();
    }
    const long after = ResidentPages();
    // Generous: 64 MiB of 4 KiB pages, about one core's simulated memories
    // (ResidentPages drains the address sanitizer's quarantine first).
    EXPECT_LT(after - before, 16384);
    EXPECT_FALSE(log.Contains(POOL_LEAK));
}

namespace {
class CTextBuf : public CCharBufWithAllocatedBuffer
{
public:
    CTextBuf() : CCharBufWithAllocatedBuffer(1024) {}
    std::uint8_t ChannelCode() const override { return 0; }
};
}  // namespace

TEST(CCoreTest, CacheMetricKeywordListsItsEvents)
{
    StartedDriveCore drive;
    CCommandList& list = drive.Core().GetCommandList();
    auto found = list.FindCommand("PERF.L1CACHEMETRIC");
    ASSERT_TRUE(found.HasValue());
    CCommand& keyword = *found.Value();

    CTextBuf out;
    CCommandRequest request;
    request.operation = CmdOperation::EnumTexts;
    request.output = &out;
    ASSERT_EQ(keyword.Execute(request), 0);
    EXPECT_EQ(std::string(out.GetView()),
              "0 (None), 1 (Instruction Cache Miss), 3 (Data Cache Miss), 4 (Data Cache Access), 6 (Data Read), "
              "7 (Data Write), 80 (Coherent Linefill Miss), 81 (Coherent Linefill Hit), "
              "96 (Instruction Stall Cycles), 97 (Data Stall Cycles)");

    const std::uint64_t events[] = {0x01, 0x03, 0x50, 0x51, 0x60, 0x61};
    for (std::uint16_t index = 0; index < 6; ++index) {
        std::uint64_t value = 0;
        EXPECT_EQ(list.GetValue(keyword.GetId(), value, index, 1), 0);
        EXPECT_EQ(value, events[index]) << index;
    }
    std::uint64_t value = 0;
    EXPECT_EQ(list.GetValue(keyword.GetId(), value, 6, 1), 60);
}

// A crash test the user asks for ends only the service thread: the drive
// reports the failure and still shuts down.
TEST(CCoreTest, ServiceThreadEndedByACrashTestStillShutsDown)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    CService* service = drive.Core().GetService();
    ASSERT_NE(service, nullptr);
    service->SetRoleSource([] { return std::uint8_t{1}; }, [] { return false; });

    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    ASSERT_TRUE(client.Send(std::string("DRV.CRASH 15 ") + CService::DEFAULT_CRASH_WORD + "\r\n"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!drive.Core().IsServiceThreadFailed() && std::chrono::steady_clock::now() < deadline) {
        client.ReadFor(20ms);
    }
    EXPECT_TRUE(drive.Core().IsServiceThreadFailed());
    drive.Stop();
    EXPECT_TRUE(client.WaitForClose(std::chrono::seconds(5)));
}

// What the start joins to the core's components: the interpreter's thread
// monitor in the collection, the digital-input state word in the timing
// statistics, the power-down handler and
// the recorder's command-activity flag, raised by every keyword line.
TEST(CCoreTest, StartJoinsTheCoreComponents)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    CDriveCore& core = drive.Core();
    ASSERT_EQ(core.GetThreadMonitors().GetCount(), 1u);
    EXPECT_EQ(core.GetThreadMonitors().GetMonitor(0)->Id(), 7u);
    ASSERT_NE(core.GetTimingStatistics(), nullptr);
    EXPECT_EQ(core.GetTimingStatistics()->digital_input_state,
              core.GetDigitalIoManager()->GetRearrangers().inputs.GetWordAddress());
    EXPECT_NE(core.GetPowerdown(), nullptr);
    // The recorder's streaming thread would send through the core's sockets.
    EXPECT_EQ(&core.GetRecorderThread().GetSocketProvider(), &CCore::GetSocketProvider());

    bool& activity = core.GetRecorder().GetEventFlag();
    activity = false;
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    ASSERT_TRUE(client.Send("DRV.NAME\r\n"));
    EXPECT_EQ(client.ReadUntil(), "no-name\r\n-->");
    EXPECT_TRUE(activity);
}

TEST(CCoreTest, FullThreadMonitorCollectionStillMakesTheDriveOperational)
{
    ScopedLogCapture log;
    std::vector<std::unique_ptr<CThreadTimeout>> monitors;
    {
        StartedDriveCore drive([](CDriveCore&) {}, [](CDriveCore&) {}, [&monitors](CDriveCore& core) {
            while (core.GetThreadMonitors().GetCount() < CThreadMonitorCollection::CAPACITY) {
                monitors.push_back(std::make_unique<CThreadTimeout>(5000, 2, 1));
                ASSERT_EQ(core.GetThreadMonitors().Register(*monitors.back()), 0);
            }
        });
        EXPECT_EQ(drive.Core().GetDriveInitDebug(), 1);
    }
    EXPECT_TRUE(log.Contains("core/src/CCore"));
    EXPECT_TRUE(log.Contains("Registering CService thread monitor failed"));
    EXPECT_TRUE(log.Contains("Failed to Initialize System Objects"));
}

// The network stack's record ends with the drive and takes every object of
// the process-wide object list with it.
TEST(CCoreTest, StoppedDriveEmptiesTheProcessWideObjectList)
{
    // The object's function holds the token: the token goes when the object
    // is deleted.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    {
        StartedDriveCore drive;
        GlobalObjectList().AppendObserver(
            new CGlobalObjectList::CCustomisedObserverStdFunction([held = std::move(token)](bool) {}));
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(GlobalObjectList().GetCount(), 0u);
}

// The memory file system offers its handle as a debug variable; the entry
// takes effect on a core constructed while registration is on.
TEST(CCoreTest, MemoryFileSystemHandleIsADebugVariable)
{
    CDebugVariable::EnableRegistration();
    auto core = std::make_unique<CDriveCore>();
    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    ASSERT_TRUE(CDebugVariable::Find("CMemoryFileSystem", "m_mfs_ptr", address, type));
    EXPECT_EQ(type, CDebugVariable::TYPE_U32);
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(address), 0u);
    core.reset();
    EXPECT_FALSE(CDebugVariable::IsRegistrationEnabled());
}

// A client that ends its connection ends its stream: the next client finds
// the recorder back in its normal retrieve mode.
TEST(CCoreTest, EndedConnectionEndsTheRecorderStream)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    // The recorder's keywords want a role above the default.
    drive.Core().GetService()->SetRoleSource([] { return std::uint8_t{1}; }, [] { return false; });
    {
        TelnetClient streaming;
        ASSERT_TRUE(streaming.Connect(drive.Port()));
        for (const char* line : {"REC.RETRIEVEURL udp://127.0.0.1:5000\r\n", "REC.RETRIEVEMODE 1\r\n"}) {
            ASSERT_TRUE(streaming.Send(line));
            EXPECT_EQ(streaming.ReadUntil(), "\r\n-->") << line;
        }
        ASSERT_TRUE(streaming.Send("REC.RETRIEVEMODE\r\n"));
        EXPECT_EQ(streaming.ReadUntil(), "1\r\n-->");
    }
    std::string mode;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mode != "0\r\n-->" && std::chrono::steady_clock::now() < deadline) {
        TelnetClient next;
        if (next.Connect(drive.Port()) && next.Send("REC.RETRIEVEMODE\r\n")) {
            mode = next.ReadUntil();
        }
    }
    EXPECT_EQ(mode, "0\r\n-->");
}

// The analog inputs and outputs are created with the digital I/O before the
// threads start; the built system holds an empty analog I/O manager.
TEST(CCoreTest, AnalogChannelsAreCreatedBeforeTheThreadsStart)
{
    std::size_t built_inputs = 0;
    std::size_t built_outputs = 0;
    const auto describe_two_channels = [](CDriveCore& core) {
        CControlFactoryParams& board = core.GetHwInterface().GetSystemInfo().GetControlFactoryParams();
        const std::uint8_t count = 2;
        const std::uint8_t ids[] = {1, 2};
        const std::uint8_t fpga[] = {0, 1};
        for (CAnalogIoCfgGroup* group : {&board.AnalogInputs(), &board.AnalogOutputs()}) {
            ASSERT_EQ(group->SetFromRecord("Count", ParamType::U8, 1, &count), STATUS_SUCCESS);
            ASSERT_EQ(group->SetFromRecord("Id", ParamType::U8, 2, ids), STATUS_SUCCESS);
            ASSERT_EQ(group->SetFromRecord("FpgaIndex", ParamType::U8, 2, fpga), STATUS_SUCCESS);
        }
    };
    StartedDriveCore drive([](CDriveCore&) {}, describe_two_channels, [&](CDriveCore& core) {
        built_inputs = core.GetAnalogIoManager()->GetInputs().size();
        built_outputs = core.GetAnalogIoManager()->GetOutputs().size();
    });
    EXPECT_EQ(built_inputs, 0u);
    EXPECT_EQ(built_outputs, 0u);
    EXPECT_EQ(drive.Core().GetAnalogIoManager()->GetInputs().size(), 2u);
    EXPECT_EQ(drive.Core().GetAnalogIoManager()->GetOutputs().size(), 2u);
}

// Button 1 is the drive's only button when the board's description lists
// exactly one; a board with two buttons logs no count.
TEST(CCoreTest, BoardWithOneButtonMakesButtonOneTheOnlyButton)
{
    const struct {
        std::uint8_t count;
        bool single;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(+entry.count);
        ScopedLogCapture log;
        StartedDriveCore drive([](CDriveCore&) {}, [count = entry.count](CDriveCore& core) {
            CControlFactoryParams& board = core.GetHwInterface().GetSystemInfo().GetControlFactoryParams();
            ASSERT_EQ(board.SetFromRecord("PushbuttonCount", ParamType::U8, 1, &count), STATUS_SUCCESS);
        });
        EXPECT_EQ(log.Contains("Pushbutton Count"), entry.single);
        EXPECT_EQ(log.Contains("Pushbutton Count " + std::to_string(entry.count) + " "), entry.single);
        EXPECT_EQ(drive.Core().GetPushButton(1).IsEnabled(), entry.single);
        EXPECT_FALSE(drive.Core().GetPushButton(2).IsEnabled());
    }
}

namespace {

// A directory entry of an unknown protocol is reported by the repair; the
// core marks the drive's warning word, which its fault cycle hands to every
// axis.
TEST(CCoreFlashDirectoryTest, RepairMarksTheDriveWarningWord)
{
    constexpr std::uint32_t CORE_TEST_DIRECTORY = 0xFE0000;
    constexpr std::uint32_t WARNING_DIRECTORY_REPAIRED = 4;
    ResetDriveFaults();
    SimulatedFlash flash;
    ASSERT_EQ(flash.WriteFile("Cfg", std::vector<std::uint8_t>(50, 1)), 0);
    {
        auto intact = IDirectoryFactory::CreateDirectory(flash.Driver());
        ASSERT_NE(intact, nullptr);
        CCore::RepairFlashDirectory(*intact);
        EXPECT_EQ(GetDriveWarningWord(), 0u);
    }
    // The entry's protocol word becomes one this drive does not know.
    flash.Memory()[CORE_TEST_DIRECTORY + 2] = 3;
    CFlashDirectory::ResetSharedState();
    ScopedLogCapture log;
    auto directory = IDirectoryFactory::CreateDirectory(flash.Driver());
    ASSERT_NE(directory, nullptr);
    CCore::RepairFlashDirectory(*directory);
    EXPECT_TRUE(log.Contains("Entry 0 has an unknown protocol"));
    EXPECT_EQ(GetDriveWarningWord(), WARNING_DIRECTORY_REPAIRED);
    ResetDriveFaults();
}

}  // namespace
