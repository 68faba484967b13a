// The serial-link card base: parameter numbers, parameter write and read
// against the link state and the argument checks, the module reboot, the
// firmware verification credentials, the image writer and reader, the
// parameter cache, the worker's queue and the UART lines reader. Reads are
// answered by a module played on a std::thread (SafetyModulePlayer).
#include <gtest/gtest.h>

#include "ProcessTempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "Safety/CSafetyDevice.h"
#include "SafetyModulePlayer.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CCyclicDataHandler;
using Safety::CDataLinkLayer;
using Safety::CParameterEntry;
using Safety::CSafetyDevice;

using SafetyTest::Bytes;

class DeviceDouble : public CSafetyDevice
{
public:
    DeviceDouble() : CSafetyDevice(CARD_SAFE_MOTION_MONITOR, 2)
    {
        // A wait long enough for a loaded machine: the test thread plays the module.
        m_cyclic_handler = std::make_unique<CCyclicDataHandler>(m_parameters, m_cyclic_data, m_drive_values, nullptr, 1000);
        handler = m_cyclic_handler.get();
        m_parameter_handler = std::make_unique<Safety::CSafetyParametersDataHandler>();
        m_firmware_handler = std::make_unique<Safety::CFirmwareUpdateDataHandler>(m_verify_firmware_information);
        m_link = std::make_unique<CDataLinkLayer>(nullptr, m_cyclic_handler.get(), m_parameter_handler.get(),
                                                  m_firmware_handler.get(), &m_parameters, 10);
    }
    void RegisterCommands(CCommandList& /*list*/) override {}
    EStatus PrintInfo(CCharBuf& /*output*/) override { return STATUS_SUCCESS; }
    std::uint16_t ReadSafeId(std::uint8_t& /*safe_id*/) override { return 0; }
    void CheckSafeIdSwitch() override {}
    void RegisterStateCommands(CCommandList& /*list*/) override {}
    void RegisterAxisCommands(CCommandList& /*list*/) override {}
    void OnModuleStateChanged(std::uint8_t /*state*/) override {}
    CExpected<const char*> GetHardwareRevision() override { return CExpected<const char*>(""); }
    std::uint32_t GetErrorInstance(std::uint16_t& /*status*/) override { return 0; }
    bool HasErrorInstance() override { return false; }
    std::uint16_t UpgradeFirmware(const char* image, std::uint32_t /*value*/) override
    {
        upgrades.emplace_back(image);
        return transfer_status;
    }
    std::uint16_t DownloadParameters(const char* file, std::uint32_t /*argument*/) override
    {
        downloads.emplace_back(file);
        return transfer_status;
    }
    // Blocks while `hold_upload` is set; answers three bytes.
    std::uint16_t UploadParameters(std::uint8_t* buffer, std::uint32_t /*size*/, std::uint32_t& length) override
    {
        uploading.store(true);
        while (hold_upload.load()) {
            std::this_thread::yield();
        }
        buffer[0] = 1;
        buffer[1] = 2;
        buffer[2] = 3;
        length = 3;
        return transfer_status;
    }
    EStatus PrintValidationLog(CCharBuf& /*output*/) override { return STATUS_SUCCESS; }
    // The module's values by parameter number; a missing one cannot be read.
    std::uint16_t ReadValue(std::uint16_t number, void* buffer, std::uint8_t /*type*/, std::uint8_t length) override
    {
        const auto it = values.find(number);
        if (it == values.end()) {
            return 1;
        }
        std::memset(buffer, 0, length);
        std::memcpy(buffer, &it->second, std::min<std::size_t>(length, sizeof(it->second)));
        return 0;
    }
    CFpgaCyclicDouble* GetIoRegisters() override { return nullptr; }
    void BuildKeywordNameMap() override {}
    void CreateFunctionGraphs(CCommandList& /*list*/) override {}
    void UpdateFunctionState(CId /*axis*/) override {}
    std::uint16_t ReadValueFromModule(std::uint16_t /*number*/, void* /*buffer*/, std::uint8_t /*type*/,
                                      std::uint8_t /*length*/) override
    {
        return 1;
    }

    CCyclicDataHandler* handler = nullptr;
    std::map<std::uint16_t, std::int32_t> values;
    std::vector<std::string> upgrades;
    std::vector<std::string> downloads;
    std::uint16_t transfer_status = 0;
    std::atomic<bool> hold_upload{false};
    std::atomic<bool> uploading{false};

private:
    // Built before the constructor's body hands it to the handler and the
    // link; neither touches it while they go.
    Safety::CDriveParameters m_parameters{2, {}};
};

class SafetyDeviceTest : public ::testing::Test
{
protected:
    // The request block of the next cyclic payload; the test thread plays
    // the link.
    Bytes NextRequest()
    {
        std::uint8_t payload[255] = {};
        std::uint8_t length = 0;
        (void)m_device.handler->BuildTransmitFrame(payload, 255, length);
        return SafetyTest::CyclicRequest(Bytes(payload, payload + length));
    }

    ScopedLogCapture m_log;
    DeviceDouble m_device;
};

TEST(SafetyDeviceNumbersTest, ComposesParameterNumbers)
{
    struct Case
    {
        std::uint16_t value;
        std::uint8_t instance;
        std::uint8_t sub;
        std::uint16_t expected;
    };
    const Case cases[] = {{0x60, 1, 0, 0x1060}, {0x60, 0, 0, 0x3060}, {0x4E, 0, 0, 0x304E},
                          {5, 2, 0, 5},         {0x60, 2, 1, 0x2160}, {5, 0, 3, 0x305}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CSafetyDevice::ComposeParameterNumber(c.value, c.instance, c.sub), c.expected);
    }
    EXPECT_THROW(CSafetyDevice::ComposeParameterNumber(0x60, 3, 0), AssertException);
    EXPECT_THROW(CSafetyDevice::ComposeParameterNumber(0x4010, 1, 0), AssertException);
    EXPECT_EQ(CSafetyDevice::ComposeParameterNumber(0x4005, 1, 0), 0x5005);
}

TEST_F(SafetyDeviceTest, InitialCyclicImage)
{
    const auto& data = m_device.GetCyclicData();
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xC0);
    EXPECT_EQ(data[2], 0x40);
    EXPECT_EQ(data[3], 0);
    EXPECT_EQ(m_device.GetCardCount(), 4U);
}

TEST_F(SafetyDeviceTest, WriteParameterNeedsTheCyclicStateAndMatchingArguments)
{
    const std::uint32_t value = 0x01020304;
    EXPECT_EQ(m_device.WriteParameter(0x1060, &value, CParameterEntry::TYPE_U32, 4), 52);
    EXPECT_TRUE(m_log.Contains("The cyclic data handler cannot handle request when the data link layer is not in "
                               "Cyclic state (0, Write parameter: 0x1060)"));
    EXPECT_TRUE(NextRequest().empty());

    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    EXPECT_EQ(m_device.WriteParameter(0x1060, &value, CParameterEntry::TYPE_U16, 4), 3);
    EXPECT_TRUE(m_log.Contains("Invalid parameters (4192, "));
    EXPECT_EQ(m_device.WriteParameter(0x1060, nullptr, CParameterEntry::TYPE_BOOL, 1), 3);
    EXPECT_TRUE(m_log.Contains("Invalid parameters (4192, 0000000000000000, 1, 1)"));
    EXPECT_TRUE(NextRequest().empty());

    // Not waited for: the request goes out with the next frame.
    EXPECT_EQ(m_device.WriteParameter(0x1060, &value, CParameterEntry::TYPE_U32, 4), 0);
    EXPECT_EQ(NextRequest(), (Bytes{2, 0x10, 0x60, 1, 2, 3, 4}));
}

TEST_F(SafetyDeviceTest, ReadParameterConvertsTheBigEndianAnswer)
{
    std::uint16_t value = 0;
    EXPECT_EQ(m_device.ReadParameter(0x1060, &value, CParameterEntry::TYPE_U16, 2), 52);
    EXPECT_TRUE(NextRequest().empty());
    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    EXPECT_EQ(m_device.ReadParameter(0x1060, &value, CParameterEntry::TYPE_U32, 2), 3);
    SafetyTest::SafetyModulePlayer module(*m_device.handler,
                                          SafetyTest::CyclicModule([](const Bytes&) { return Bytes{0x13, 1, 2}; }));
    EXPECT_EQ(m_device.ReadParameter(0x1060, &value, CParameterEntry::TYPE_U16, 2), 0);
    EXPECT_EQ(value, 0x0102);
    EXPECT_EQ(SafetyTest::FirstCyclicRequest(module.Sent()), (Bytes{1, 0x10, 0x60}));
}

TEST_F(SafetyDeviceTest, RebootNeedsALinkedStateAndStopStopsTheLink)
{
    m_device.GetLink()->SetState(CDataLinkLayer::Restore);
    EXPECT_EQ(m_device.RebootModule(), 52);
    EXPECT_TRUE(m_log.Contains("The cyclic data handler cannot handle the smm reboot request when the data link "
                               "layer is not in Cyclic or StartUp state (7)"));
    m_device.GetLink()->SetState(CDataLinkLayer::StartUp);
    {
        SafetyTest::SafetyModulePlayer module(*m_device.handler,
                                              SafetyTest::CyclicModule([](const Bytes&) { return Bytes{0x1A}; }));
        EXPECT_EQ(m_device.RebootModule(), 0);
        EXPECT_EQ(SafetyTest::FirstCyclicRequest(module.Sent()), Bytes{15});
    }
    // Without a module the reboot times out; the link is failed all the same.
    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    EXPECT_EQ(m_device.RestartModule(), 125);
    EXPECT_EQ(m_device.GetLink()->GetState(), CDataLinkLayer::Error);

    m_device.StopLink();
    EXPECT_TRUE(m_device.GetLink()->m_stop_request);
}

TEST_F(SafetyDeviceTest, SafeValueGettersFollowTheEncoderSettings)
{
    std::uint32_t value = 99;
    // Nothing readable: the read status comes back with value 0.
    EXPECT_EQ(m_device.GetSafePosition(1, value), 1);
    EXPECT_EQ(value, 0U);
    m_device.values[0x1051] = 0;  // axis 1 has no encoder source
    m_device.values[0x1005 + 0x4000] = -5;
    value = 99;
    EXPECT_EQ(m_device.GetSafePosition(1, value), 0);
    EXPECT_EQ(value, 0U);
    m_device.values[0x1051] = 1;
    EXPECT_EQ(m_device.GetSafePosition(1, value), 0);
    EXPECT_EQ(value, static_cast<std::uint32_t>(-5));
    // The absolute position needs its enable as well.
    m_device.values[0x5006] = 77;
    m_device.values[0x10D6] = 0;
    EXPECT_EQ(m_device.GetSafeAbsolutePosition(1, value), 0);
    EXPECT_EQ(value, 0U);
    m_device.values[0x10D6] = 1;
    EXPECT_EQ(m_device.GetSafeAbsolutePosition(1, value), 0);
    EXPECT_EQ(value, 77U);
    // The checksum keeps the module's byte order.
    m_device.values[5] = 0x11223344;
    EXPECT_EQ(m_device.GetParameterCrc(value), 0);
    EXPECT_EQ(value, 0x11223344U);
    EXPECT_THROW(m_device.GetSafeVelocity(3, value), AssertException);
}

TEST_F(SafetyDeviceTest, VerifyFirmwareCredentials)
{
    struct Case
    {
        const char* user;
        const char* password;
        std::uint16_t status;
        const char* line;
    };
    const Case cases[] = {
        {"admin", "1234567", 3, "Length of password must be min 8 bytes and max 25 bytes"},
        {"admin", "12345678901234567890123456", 3, "Password contains non visible ASCII characters"},
        {"123456789", "12345678", 3, "User name contains non visible ASCII characters"},
        {"adm in", "12345678", 3, "User name contains non visible ASCII characters"},
        {"admin", "1234\x7F" "5678", 3, "Password contains non visible ASCII characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t before = m_log.Count(c.line);
        EXPECT_EQ(m_device.SetVerifyFirmwareInformation(c.user, c.password, 7), c.status);
        EXPECT_EQ(m_log.Count(c.line), before + 1);
        EXPECT_EQ(m_device.GetVerifyFirmwareInformation().state, Safety::CVerifyFirmwareInformation::EMPTY);
    }
    EXPECT_EQ(m_device.SetVerifyFirmwareInformation("12345678", "1234567890123456789012345", 7), 0);
    EXPECT_EQ(m_device.GetVerifyFirmwareInformation().state, Safety::CVerifyFirmwareInformation::READY);
    EXPECT_EQ(std::string(m_device.GetVerifyFirmwareInformation().user_name.data(), 8), "12345678");
    EXPECT_EQ(m_device.GetVerifyFirmwareInformation().checksum, 7U);
}

// ---- image writer and reader ----

TEST_F(SafetyDeviceTest, ImageWriterHandsItsTwoImagesToTheCardAndAlwaysRemovesTheHostFile)
{
    Safety::CSafetyImageWriter writer(m_device);
    struct Case
    {
        const char* name;
        bool mine;
        EStatus status;
    };
    const Case cases[] = {{"FwSmmOperational", true, 0}, {"ParamSmmUser", true, 0}, {"FwCtrlOperational", false, 1}};
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ProcessTempDir() + c.name;
        paths.push_back(path);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("image", file);
        std::fclose(file);
        EXPECT_EQ(writer.IsMyImage(c.name), c.mine);
        Safety::CSafetyImageWriter::SImage image;
        image.name = c.name;
        image.size = 400;
        EXPECT_EQ(writer.GetProgressTotal(image), c.mine ? 400U : 0U);
        EXPECT_EQ(writer.Begin(c.name), 0);
        EXPECT_EQ(writer.Finish(path, ::open(path.c_str(), O_RDONLY)), c.status);
        EXPECT_NE(::access(path.c_str(), F_OK), 0);
    }
    EXPECT_EQ(m_device.upgrades, std::vector<std::string>{paths[0]});
    EXPECT_EQ(m_device.downloads, std::vector<std::string>{paths[1]});
    EXPECT_TRUE(m_log.Contains("Unknown safety file saved: FwCtrlOperational"));
    // The card's failure is the writer's answer; the file goes all the same.
    m_device.transfer_status = 260;
    const std::string path = ProcessTempDir() + "ParamSmmUser";
    std::fclose(std::fopen(path.c_str(), "wb"));
    EXPECT_EQ(writer.Begin("ParamSmmUser"), 0);
    EXPECT_EQ(writer.Finish(path, ::open(path.c_str(), O_RDONLY)), 260);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

TEST_F(SafetyDeviceTest, ImageNamesAreComparedWithTheirTerminator)
{
    Safety::CSafetyImageWriter writer(m_device);
    Safety::CSafetyImageReader reader(m_device);
    const struct
    {
        const char* name;
        bool written;
        bool read;
    } cases[] = {
        {"ParamSmmUser", true, true},        {"FwSmmOperational", true, false}, {"FwCtrlOperational", false, false},
        {"ParamSmmUserX", false, false},     {"ParamSmmUse", false, false},     {"FwSmmOperationalX", false, false},
        {"FwSmmOperationa", false, false},   {"paramSmmUser", false, false},    {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writer.IsMyImage(c.name), c.written);
        Safety::CSafetyImageWriter::SImage image;
        image.name = c.name;
        image.size = 77;
        EXPECT_EQ(writer.GetProgressTotal(image), c.written ? 77U : 0U);
        EXPECT_EQ(reader.IsValidImage(c.name), c.read);
    }
}

TEST_F(SafetyDeviceTest, ImageReaderServesTheParameterFileOneReadAtATime)
{
    Safety::CSafetyImageReader reader(m_device);
    std::uint8_t buffer[16] = {};
    std::uint32_t read = 9;
    EXPECT_EQ(reader.ReadImage("FwSmmOperational", buffer, sizeof(buffer), read), 52);
    EXPECT_TRUE(m_log.Contains("Image FwSmmOperational is not valid for this image reader"));
    EXPECT_EQ(read, 0U);
    // The refusal leaves no read behind.
    EXPECT_EQ(reader.ReadImage("ParamSmmUser", buffer, sizeof(buffer), read), 0);
    EXPECT_EQ(read, 3U);
    EXPECT_EQ(buffer[2], 3);

    m_device.uploading = false;
    m_device.hold_upload = true;
    EStatus first_status = 1;
    std::uint32_t first_read = 0;
    std::uint8_t first_buffer[16] = {};
    std::thread first(
        [&] { first_status = reader.ReadImage("ParamSmmUser", first_buffer, sizeof(first_buffer), first_read); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_device.uploading.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(reader.ReadImage("ParamSmmUser", buffer, sizeof(buffer), read), 25);
    EXPECT_TRUE(m_log.Contains("Safety: Reader is already in progress"));
    m_device.hold_upload = false;
    first.join();
    EXPECT_EQ(first_status, 0);
    EXPECT_EQ(first_read, 3U);

    m_device.transfer_status = 260;
    EXPECT_EQ(reader.ReadImage("ParamSmmUser", buffer, sizeof(buffer), read), 260);
    EXPECT_EQ(read, 0U);
}

// ---- parameter cache, worker and UART lines reader ----

TEST(ParameterCacheTest, InvalidateAllMakesEveryEntryReadBeforeStale)
{
    const struct
    {
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {{Safety::CParameterCache::NEVER_READ, Safety::CParameterCache::NEVER_READ},
                 {Safety::CParameterCache::VALID, Safety::CParameterCache::STALE},
                 {Safety::CParameterCache::STALE, Safety::CParameterCache::STALE}};
    Safety::CParameterCache cache;
    std::uint16_t id = 100;
    for (const auto& c : cases) {
        cache.Add(id, 3, 2, id % 2);
        cache.Find(id)->state = c.before;
        ++id;
    }
    cache.InvalidateAll();
    id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const Safety::CParameterCache::Entry* entry = cache.Find(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, c.after);
        EXPECT_EQ(entry->type, 3U);
        EXPECT_EQ(entry->size, 2U);
        EXPECT_EQ(entry->refresh, id % 2U);
        ++id;
    }
}

TEST(ParameterCacheTest, InvalidateAllLeavesNeverReadEntriesAlone)
{
    Safety::CParameterCache cache;
    cache.Add(5, 7, 5, 0);
    cache.Add(0x1060, 4, 4, 1);
    EXPECT_EQ(cache.Find(5)->data, Bytes(5, 0));
    cache.Find(0x1060)->state = Safety::CParameterCache::VALID;
    cache.InvalidateAll();
    EXPECT_EQ(cache.Find(5)->state, Safety::CParameterCache::NEVER_READ);
    EXPECT_EQ(cache.Find(0x1060)->state, Safety::CParameterCache::STALE);
    EXPECT_EQ(cache.Find(6), nullptr);
    EXPECT_THROW(cache.Add(5, 7, 5, 0), AssertException);
    EXPECT_THROW(cache.Add(6, 7, 0, 0), AssertException);
}

TEST_F(SafetyDeviceTest, WorkerQueuesFiveJobsAndDropsThemWhenItGoes)
{
    EXPECT_THROW(Safety::CSafetyThread(nullptr), AssertException);
    auto worker = std::make_unique<Safety::CSafetyThread>(&m_device);
    // Brake commands wait for the cyclic link.
    EXPECT_FALSE(worker->SendBrakeCommand());
    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    EXPECT_TRUE(worker->SendBrakeCommand());
    std::uint32_t job = 0;
    EXPECT_TRUE(worker->Take(job));
    EXPECT_EQ(job, 1U);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(worker->SendModuleStateJob());
    }
    EXPECT_FALSE(worker->SendModuleStateJob());
    EXPECT_EQ(worker->GetCount(), 5U);
    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Jobs 1, 4, 6 and 12 wait for the cyclic link; jobs 2, 3 and 9 are queued in
// every link state. A full queue refuses every job.
TEST_F(SafetyDeviceTest, EachWorkerJobHasItsNumberAndItsLinkCondition)
{
    struct Sender
    {
        const char* name;
        std::function<bool(Safety::CSafetyThread&)> send;
        std::uint32_t job;
        bool cyclic_only;
    };
    const auto counted = [](void (Safety::CSafetyThread::*send)()) {
        return [send](Safety::CSafetyThread& worker) {
            const std::uint32_t before = worker.GetCount();
            (worker.*send)();
            return worker.GetCount() != before;
        };
    };
    const std::vector<Sender> senders = {
        {"brake command", [](Safety::CSafetyThread& w) { return w.SendBrakeCommand(); }, 1, true},
        {"timer", counted(&Safety::CSafetyThread::OnTimer), 2, false},
        {"brake test", [](Safety::CSafetyThread& w) { return w.SendBrakeTestJob(); }, 3, false},
        {"cache refresh", counted(&Safety::CSafetyThread::SendCacheRefresh), 4, true},
        {"module state", [](Safety::CSafetyThread& w) { return w.SendModuleStateJob(); }, 9, false},
        {"safety state", counted(&Safety::CSafetyThread::SendSafetyStateJob), 12, true},
        {"log read", [](Safety::CSafetyThread& w) { return w.SendReadLogJob(); }, 6, true},
    };
    for (std::uint32_t state = 0; state <= 8; ++state) {
        SCOPED_TRACE(state);
        m_device.GetLink()->SetState(state);
        for (const Sender& sender : senders) {
            SCOPED_TRACE(sender.name);
            Safety::CSafetyThread worker(&m_device);
            const bool queued = !sender.cyclic_only || state == CDataLinkLayer::Cyclic;
            EXPECT_EQ(sender.send(worker), queued);
            std::uint32_t job = 0;
            EXPECT_EQ(worker.Take(job), queued);
            EXPECT_EQ(job, queued ? sender.job : 0U);
            if (queued) {
                for (int i = 0; i < 5; ++i) {
                    EXPECT_TRUE(worker.Post(99));
                }
                EXPECT_FALSE(sender.send(worker));
                EXPECT_EQ(worker.GetCount(), 5U);
            }
        }
    }
}

TEST(SafetyUartLinesReaderTest, SettingsStartAt200And3AsDebugVariables)
{
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    Safety::CSafetyUartLinesReader reader;
    const struct
    {
        const char* name;
        std::uint32_t value;
    } cases[] = {{"m_number_cycles_between_reads", 200}, {"m_number_consecutive_reads", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find("CSafetyUartLinesReader", c.name, address, type));
        EXPECT_EQ(type, CDebugVariable::TYPE_U32);
        EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(address), c.value);
    }
    // The reader's other state starts empty and enabled.
    EXPECT_EQ(reader.m_cycle_count, 0U);
    EXPECT_EQ(reader.m_enabled, 1);
    EXPECT_EQ(reader.m_line, (std::array<char, 201>{}));
    EXPECT_EQ(reader.m_line_state, 0);
    EXPECT_EQ(reader.m_message, (std::array<char, 51>{}));
    EXPECT_EQ(reader.m_read_count, 0U);
    EXPECT_EQ(reader.m_line_count, 0U);
    // It is bound to a card's thread; binding it to none is a broken start.
    try {
        reader.Bind(nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/Safety/CSafetyLogsReader");
        EXPECT_EQ(e.GetLine(), 25);
    }
    CDebugVariable::Reset();
}

}  // namespace
