// The serial-link card base: parameter numbers, parameter write and read
// against the link state and the argument checks, the module reboot, and the
// firmware verification credentials.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "Safety/CSafetyDevice.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CCyclicDataHandler;
using Safety::CDataLinkLayer;
using Safety::CSafetyDevice;

// A cyclic handler whose module answers every read with 01 02.
class AnsweringCyclicHandler : public CCyclicDataHandler
{
public:
    using CCyclicDataHandler::CCyclicDataHandler;
    std::uint16_t Request(const std::uint8_t* data, std::uint8_t length, std::uint8_t* answer,
                          std::uint8_t answer_length) override
    {
        requests.emplace_back(data, data + length);
        if (answer != nullptr && answer_length >= 2) {
            answer[0] = 0x01;
            answer[1] = 0x02;
            return 0;
        }
        return CCyclicDataHandler::Request(data, length, answer, answer_length);
    }
    std::vector<std::vector<std::uint8_t>> requests;
};

class DeviceDouble : public CSafetyDevice
{
public:
    DeviceDouble() : CSafetyDevice(CARD_SAFE_MOTION_MONITOR, 2)
    {
        auto cyclic = std::make_unique<AnsweringCyclicHandler>(m_parameters, m_cyclic_data, m_drive_values);
        handler = cyclic.get();
        m_cyclic_handler = std::move(cyclic);
        m_parameter_handler = std::make_unique<Safety::CSafetyParametersDataHandler>();
        m_firmware_handler = std::make_unique<Safety::CFirmwareUpdateDataHandler>();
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
    std::uint16_t GetHardwareRevision(std::string& /*text*/) override { return 0; }
    std::uint32_t GetErrorInstance(std::uint16_t& /*status*/) override { return 0; }
    bool HasErrorInstance() override { return false; }
    std::uint16_t UpgradeFirmware(const char* /*image*/, std::uint32_t /*value*/) override { return 1; }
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

    AnsweringCyclicHandler* handler = nullptr;
    std::map<std::uint16_t, std::int32_t> values;

private:
    // Built before the constructor's body hands it to the handler and the
    // link; neither touches it while they go.
    Safety::CDriveParameters m_parameters{2, {}};
};

class SafetyDeviceTest : public ::testing::Test
{
protected:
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
    EXPECT_EQ(m_device.WriteParameter(0x1060, &value, CSafetyDevice::TYPE_U32, 4), 52);
    EXPECT_TRUE(m_log.Contains("The cyclic data handler cannot handle request when the data link layer is not in "
                               "Cyclic state (0, Write parameter: 0x1060)"));
    EXPECT_TRUE(m_device.handler->requests.empty());

    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    EXPECT_EQ(m_device.WriteParameter(0x1060, &value, CSafetyDevice::TYPE_U16, 4), 3);
    EXPECT_TRUE(m_log.Contains("Invalid parameters (4192, "));
    EXPECT_EQ(m_device.WriteParameter(0x1060, nullptr, CSafetyDevice::TYPE_U8, 1), 3);
    EXPECT_TRUE(m_log.Contains("Invalid parameters (4192, 0000000000000000, 1, 1)"));
    EXPECT_TRUE(m_device.handler->requests.empty());

    EXPECT_EQ(m_device.WriteParameter(0x1060, &value, CSafetyDevice::TYPE_U32, 4), 0);
    ASSERT_EQ(m_device.handler->requests.size(), 1U);
    const std::vector<std::uint8_t> expected = {2, 0x10, 0x60, 1, 2, 3, 4};
    EXPECT_EQ(m_device.handler->requests[0], expected);
    EXPECT_TRUE(m_device.GetLink() != nullptr);
}

TEST_F(SafetyDeviceTest, ReadParameterConvertsTheBigEndianAnswer)
{
    std::uint16_t value = 0;
    EXPECT_EQ(m_device.ReadParameter(0x1060, &value, CSafetyDevice::TYPE_U16, 2), 52);
    EXPECT_TRUE(m_device.handler->requests.empty());
    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    EXPECT_EQ(m_device.ReadParameter(0x1060, &value, CSafetyDevice::TYPE_U16, 2), 0);
    EXPECT_EQ(value, 0x0102);
    const std::vector<std::uint8_t> expected = {1, 0x10, 0x60};
    EXPECT_EQ(m_device.handler->requests.at(0), expected);
    EXPECT_EQ(m_device.ReadParameter(0x1060, &value, CSafetyDevice::TYPE_U32, 2), 3);
}

TEST_F(SafetyDeviceTest, RebootNeedsALinkedStateAndStopStopsTheLink)
{
    m_device.GetLink()->SetState(CDataLinkLayer::Restore);
    EXPECT_EQ(m_device.RebootModule(), 52);
    m_device.GetLink()->SetState(CDataLinkLayer::StartUp);
    EXPECT_EQ(m_device.RebootModule(), 0);
    EXPECT_EQ(m_device.handler->requests.back(), std::vector<std::uint8_t>{15});

    m_device.GetLink()->SetState(CDataLinkLayer::Cyclic);
    m_device.handler->Reset(0);
    EXPECT_EQ(m_device.RestartModule(), 0);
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
        EXPECT_FALSE(m_device.GetVerifyFirmwareInformation().pending);
    }
    EXPECT_EQ(m_device.SetVerifyFirmwareInformation("12345678", "1234567890123456789012345", 7), 0);
    EXPECT_TRUE(m_device.GetVerifyFirmwareInformation().pending);
    EXPECT_EQ(std::string(m_device.GetVerifyFirmwareInformation().user.data(), 8), "12345678");
    EXPECT_EQ(m_device.GetVerifyFirmwareInformation().checksum, 7U);
}

}  // namespace
