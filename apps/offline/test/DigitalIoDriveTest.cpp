// The digital I/O of a started drive whose board description was generated
// for a model: the channels and keywords the description lists, the states
// read from the simulated input word and the configuration registers the
// keywords write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CAnalogInput.h"
#include "CAnalogIoManager.h"
#include "CDebugVariable.h"
#include "CDriveCore.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CDriveUserManager.h"
#include "CHwInterface.h"
#include "CodeShowingDisplay.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

constexpr auto kDigitalIoDriveTimeout = std::chrono::seconds(20);
constexpr const char* kDigitalIoDriveDefaultModel = "VRX7T-OPE-2V03S-A100-0000";
constexpr const char* kDigitalIoDriveFullModel = "VRX7T-SPE-2V03D-A100-0000";
const std::string kDigitalIoDriveNotFound = "Error: [0085] Command was not found.";
const std::string kDigitalIoDriveOutOfRange = "Error: [0009] Argument is out of data-range.";
const std::string kTooLarge = "Error: [0004] Argument greater than maximum.";

// The last value the firmware wrote to each general-purpose register, kept
// under a lock so that the test thread reads what the service thread wrote.
class RegisterWrites
{
public:
    void OnWrite(CFpgaGeneralPurposeFake::WriteNotification write)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values[write.address] = write.value;
    }
    std::uint64_t Last(std::uint32_t address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_values.find(address);
        return it == m_values.end() ? 0xDEADBEEFu : it->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::uint32_t, std::uint64_t> m_values;
};

class DigitalIoDriveTest : public ::testing::Test
{
protected:
    void Start(const char* model, std::uint32_t inputs = 0)
    {
        m_drive = std::make_unique<StartedDriveCore>(
            [this, model](CDriveCore& core) {
                DescribeDrive(core, m_files, model);
                core.GetHwInterface().GetGeneralPurposeFake().Attach(m_writes, &RegisterWrites::OnWrite);
            },
            [inputs](CDriveCore& core) { core.GetHwInterface().GetCyclic().SimWrite32(8, inputs); });
        ASSERT_TRUE(m_drive->IsTelnetStarted());
        ASSERT_TRUE(m_client.Connect(m_drive->Port()));
    }
    void TearDown() override
    {
        m_client.Close();
        m_drive.reset();
    }
    std::string Ask(const std::string& line) { return m_client.Ask(line, kDigitalIoDriveTimeout); }

    ScopedLogCapture m_log;
    // Before the drive: it outlives the drive that shows codes on it.
    CodeShowingDisplay m_display;
    MemoryPowerBoardFiles m_files;
    RegisterWrites m_writes;
    std::unique_ptr<StartedDriveCore> m_drive;
    TelnetClient m_client;
};

// AIN#.DEADBAND and AIN#.OFFSET hold counts (26112 are 10 V) and show volts:
// a write is checked against the count limits in volts, and the counts are
// what the parameters keep, so that an offset AIN#.ZERO found (4 counts,
// shown as 0.002 V) comes back from the saved parameters as it was.
TEST_F(DigitalIoDriveTest, AnalogInputDeadbandAndOffsetHoldCounts)
{
    Start(kDigitalIoDriveFullModel);
    CAnalogInput& input = *m_drive->Core().GetAnalogIoManager()->GetInputs().front();
    const std::string too_small = "Error: [0006] Argument less than minimum.";
    struct SLine
    {
        const char* line;
        std::string reply;
    };
    for (const SLine& c : {SLine{"AIN1.DEADBAND 12.5", ""}, SLine{"AIN1.DEADBAND", "12.500 [V]"},
                           SLine{"AIN1.DEADBAND 12.501", kTooLarge}, SLine{"AIN1.DEADBAND -0.001", too_small},
                           SLine{"AIN1.DEADBAND 40", kTooLarge}, SLine{"AIN1.OFFSET -10", ""},
                           SLine{"AIN1.OFFSET", "-10.000 [V]"}, SLine{"AIN1.OFFSET -10.001", too_small},
                           SLine{"AIN1.OFFSET 10.001", kTooLarge}, SLine{"AIN1.OFFSET 0.002", ""},
                           SLine{"AIN1.OFFSET", "0.002 [V]"}}) {
        EXPECT_EQ(Ask(c.line), c.reply) << c.line;
    }
    EXPECT_EQ(Ask("DRV.HELP AIN1.DEADBAND"), "Help for: AIN1.DEADBAND [Float] [NV] [ReadWrite] [Grouped]\r\n"
                                             "Minval = 0.000\r\nMaxval = 12.500\r\nDefault = 0.000\r\n"
                                             "Actual value = 12.500 [V]");
    EXPECT_EQ(Ask("DRV.HELP AIN1.OFFSET"), "Help for: AIN1.OFFSET [Float] [NV] [ReadWrite] [Grouped]\r\n"
                                           "Minval = -10.000\r\nMaxval = 10.000\r\nDefault = 0.000\r\n"
                                           "Actual value = 0.002 [V]");
    EXPECT_EQ(input.GetDeadband(), 32640);
    EXPECT_EQ(input.GetOffset(), 5);

    // What the input processing would leave: -4 counts, with 7 fraction bits.
    input.SetFilteredInput(-4 * 128);
    EXPECT_EQ(Ask("AIN1.ZERO"), "");
    EXPECT_EQ(Ask("AIN1.OFFSET"), "0.002 [V]");
    EXPECT_EQ(input.GetOffset(), 4);
    EXPECT_EQ(Ask("DRV.NVSAVE"), "");
    EXPECT_EQ(Ask("AIN1.OFFSET 0"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    EXPECT_EQ(Ask("AIN1.OFFSET"), "0.002 [V]");
    EXPECT_EQ(input.GetOffset(), 4);
    const std::string dump = Ask("DRV.NVDUMP");
    EXPECT_NE(dump.find("\r\nAIN1.DEADBAND 12.500\r\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\r\nAIN1.OFFSET 0.002\r\n"), std::string::npos) << dump;
}

TEST_F(DigitalIoDriveTest, DefaultModel)
{
    Start(kDigitalIoDriveDefaultModel, 0x5);
    EXPECT_EQ(m_writes.Last(0x156C), 0x62u);  // the hardware-enable input's configuration
    EXPECT_EQ(Ask("DIN.STATES"), "0");
    EXPECT_EQ(Ask("DIN1.STATE"), "1");
    EXPECT_EQ(Ask("DIN2.STATE"), "0");
    EXPECT_EQ(Ask("DIN3.STATE"), "1");
    for (const char* line : {"DIN5.FILTER", "DIO.STATES", "DIO1.DIR", "AIN1.VALUE"}) {
        EXPECT_EQ(Ask(line), kDigitalIoDriveNotFound) << line;
    }
    EXPECT_NE(Ask("DRV.HELP DOUT2.SOURCE").find("\r\nDefault = 1\r\n"), std::string::npos);
    EXPECT_NE(Ask("DRV.HELP DOUT1.SOURCE").find("\r\nDefault = 0\r\n"), std::string::npos);

    EXPECT_EQ(Ask("DIN1.FILTER 3"), "");
    EXPECT_EQ(m_writes.Last(0x1500), 0x63u);
    EXPECT_EQ(Ask("DIN1.INV 1"), "");
    EXPECT_EQ(m_writes.Last(0x1500), 0x43u);
    EXPECT_EQ(Ask("DOUT1.SOURCE 6"), "");
    EXPECT_EQ(Ask("DOUT1.SOURCE"), "6");
    EXPECT_EQ((m_writes.Last(0x1530) >> 16) & 0x1Fu, 20u);
    EXPECT_EQ(Ask("DOUT1.SOURCE 7"), kDigitalIoDriveOutOfRange);
    EXPECT_EQ(Ask("DOUT1.SOURCE 100"), kDigitalIoDriveOutOfRange);
    EXPECT_EQ(Ask("FBUS.DOUT.STATES 3"), "");
    EXPECT_EQ(Ask("FBUS.DOUT.STATES"), "3");
    EXPECT_EQ(Ask("FBUS.DOUT.STATES 4"), kTooLarge);
}

TEST_F(DigitalIoDriveTest, BoardWithBidirectionalChannels)
{
    Start(kDigitalIoDriveFullModel);
    EXPECT_EQ(Ask("DIN12.STATE"), "0");
    EXPECT_EQ(Ask("DIO.STATES"), "0");
    EXPECT_EQ(Ask("DIO1.DIR 1"), "");
    EXPECT_EQ(Ask("DIO1.DIR"), "1");
    EXPECT_EQ(Ask("DIO3.DIR"), kDigitalIoDriveNotFound);
    // Its analog channels, and the control loops' analog keywords with them.
    EXPECT_EQ(Ask("AIN1.VALUE"), "0.000 [V]");
    EXPECT_EQ(Ask("AOUT2.VALUE"), "5.000 [V]");
    EXPECT_EQ(Ask("AIN3.VALUE"), kDigitalIoDriveNotFound);
    EXPECT_EQ(Ask("AXIS1.VL.AINSOURCE"), "0");
    EXPECT_NE(Ask("DRV.HELP DOUT9.SOURCE").find("\r\nDefault = 1\r\n"), std::string::npos);
}

TEST_F(DigitalIoDriveTest, InputSelectionsOfTheAxes)
{
    Start(kDigitalIoDriveFullModel);
    EXPECT_EQ(Ask("AXIS1.HWEN.SOURCE"), "3 (DIN3)");
    EXPECT_EQ(Ask("AXIS2.HWEN.SOURCE"), "4 (DIN4)");
    EXPECT_EQ(Ask("AXIS1.HOME.SWITCHSOURCE"), "0 (No Source)");
    EXPECT_EQ(Ask("AXIS1.HWEN.SOURCE 100"), kDigitalIoDriveOutOfRange);
    EXPECT_EQ(Ask("AXIS1.HWLS.POSSOURCE 13"), kDigitalIoDriveOutOfRange);
    // The unresolved default is a conflict without reasons.
    EXPECT_EQ(Ask("DRV.CONFIGCONFLICTS").find("DIO1.DIR"), std::string::npos);

    const std::string reason = "AXIS1.HWEN.SOURCE, DIO1.DIR, [003] DIO1.DIR not set to input\r\n";
    EXPECT_EQ(Ask("AXIS1.HWEN.SOURCE 101"), "");
    EXPECT_EQ(Ask("AXIS1.HWEN.SOURCE"), "101 (DIO1)");
    EXPECT_EQ(Ask("DRV.CONFIGCONFLICTS").find(reason), std::string::npos);
    EXPECT_EQ(Ask("DIO1.DIR 1"), "");
    const std::string conflicts = Ask("DRV.CONFIGCONFLICTS");
    EXPECT_NE(conflicts.find(reason), std::string::npos) << conflicts;
    EXPECT_EQ(Ask("AXIS1.HWEN.SOURCE 0"), "");
    EXPECT_EQ(Ask("DRV.CONFIGCONFLICTS").find("AXIS1.HWEN.SOURCE"), std::string::npos);
}

TEST_F(DigitalIoDriveTest, AnalogChannels)
{
    Start(kDigitalIoDriveFullModel);
    EXPECT_EQ(Ask("AIN1.OFFSET 10.000"), "");
    EXPECT_EQ(Ask("AIN1.OFFSET"), "10.000 [V]");
    EXPECT_EQ(Ask("AIN1.OFFSET 10.1"), kTooLarge);
    EXPECT_EQ(Ask("AIN1.DEADBAND 12.6"), kTooLarge);
    EXPECT_EQ(Ask("AIN1.CUTOFF 3.794"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("AIN1.CUTOFF 5000"), "");
    EXPECT_EQ(m_writes.Last(0x1800), 1318u);
    EXPECT_EQ(Ask("AIN1.CUTOFF"), "5001.216 [Hz]");
    // Either side of the register's rounding boundaries, and the volts of a
    // few counts (26112 counts are 10 V), both signs.
    struct SCutoff
    {
        const char* hertz;
        std::uint32_t register_value;
        const char* reading;
    };
    for (const SCutoff& c : {SCutoff{"5.691", 1, "3.795 [Hz]"}, SCutoff{"5.692", 2, "7.589 [Hz]"},
                             SCutoff{"4999.319", 1317, "4997.422 [Hz]"}, SCutoff{"4999.320", 1318, "5001.216 [Hz]"},
                             SCutoff{"9996.740", 2634, "9994.843 [Hz]"}, SCutoff{"9996.741", 2635, "9998.638 [Hz]"}}) {
        EXPECT_EQ(Ask(std::string("AIN1.CUTOFF ") + c.hertz), "") << c.hertz;
        EXPECT_EQ(m_writes.Last(0x1800), c.register_value) << c.hertz;
        EXPECT_EQ(Ask("AIN1.CUTOFF"), c.reading) << c.hertz;
    }
    for (const char* volts : {"0.002", "-0.002", "0.005", "-0.005", "-10.000"}) {
        EXPECT_EQ(Ask(std::string("AIN1.OFFSET ") + volts), "") << volts;
        EXPECT_EQ(Ask("AIN1.OFFSET"), std::string(volts) + " [V]");
    }
    EXPECT_EQ(Ask("AIN1.OFFSET 0"), "");
    EXPECT_EQ(Ask("AIN1.CUTOFF 5000"), "");
    EXPECT_EQ(Ask("AIN1.VALUE"), "0.000 [V]");
    EXPECT_EQ(Ask("AOUT1.VALUE"), "5.000 [V]");
    EXPECT_EQ(Ask("AOUT1.SOURCE 3"), kDigitalIoDriveOutOfRange);
    EXPECT_EQ(Ask("AOUT1.SOURCE 100"), kDigitalIoDriveOutOfRange);

    // With a role the FPGA takes the output; the simulated FPGA drives no
    // analog output through its cyclic data, so the converter register is
    // cleared.
    EXPECT_EQ(Ask("DRV.LOGIN admin " + m_drive->SerialNumber()), "");
    m_display.ShowFor(m_drive->Core().GetUserManager());
    EXPECT_EQ(Ask("DRV.PWDROOT"), "");
    EXPECT_EQ(Ask("DRV.PWDROOT " + m_display.Code()), "");
    EXPECT_EQ(Ask("AOUT2.SOURCE 100"), "");
    EXPECT_EQ(Ask("AOUT2.SOURCE"), "100");
    EXPECT_EQ(m_writes.Last(0x41C00), 0u);
}

TEST_F(DigitalIoDriveTest, FrontPanel)
{
    Start(kDigitalIoDriveDefaultModel);
    EXPECT_EQ(Ask("DISPLAY.AXISORDER"), "0 (Axis 1 above Axis 2)");
    EXPECT_EQ(Ask("DISPLAY.AXISORDER 2"), kTooLarge);
    EXPECT_EQ(Ask("DISPLAY.AXISORDER 1"), "");
    EXPECT_EQ(Ask("DISPLAY.AXISORDER"), "1 (Axis 2 above Axis 1)");
    for (const char* button : {"CPushButton", "CPushButton2"}) {
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        EXPECT_TRUE(CDebugVariable::Find(button, "m_b1_state", address, type)) << button;
        EXPECT_EQ(type, CDebugVariable::TYPE_U32);
        EXPECT_TRUE(CDebugVariable::Find(button, "m_override_b1_state", address, type)) << button;
    }
    EXPECT_TRUE(m_log.Contains("Pushbutton Count 1 "));
}

}  // namespace
