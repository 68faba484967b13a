#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CADCZynqInterface.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CCurrentLoopCfgFactoryGroup.h"
#include "CCurrentLoopCfgUpdateableGroup.h"
#include "CDebugVariable.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFpgaControlModule.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CFpgaSafetyUart.h"
#include "CHwInterface.h"
#include "FlashDataStorage.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "ProcessorPins.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"

namespace {

constexpr std::uint32_t STAGE2 = 0x40000;

class CHwInterfaceTest : public ::testing::Test
{
protected:
    CHwInterfaceTest()
    {
        CFlashDirectory::ResetSharedState();
        hw = std::make_unique<CHwInterface>();
        hw->GetRmmFake().EnableLink();  // power-board registers answer only while the link is up
    }
    ~CHwInterfaceTest() override { CFlashDirectory::ResetSharedState(); }

    std::uint32_t PowerBoardRegister(std::uint32_t address)
    {
        std::uint32_t value = 0;
        EXPECT_EQ(hw->GetRmmFake().Read(address, value), 0);
        return value;
    }

    void InitializeLoops(std::uint8_t board_type, std::uint8_t axis_count, bool parallel = false)
    {
        hw->InitializeCurrentLoops({board_type, axis_count, updateable, factory, 1, parallel});
    }

    ScopedLogCapture log;
    std::unique_ptr<CHwInterface> hw;
    CCurrentLoopCfgUpdateableGroup updateable;
    CCurrentLoopCfgFactoryGroup factory;
};

TEST_F(CHwInterfaceTest, DeadTimeRegisterFromDescription)
{
    struct Case
    {
        std::uint16_t dead_time_ns;
        std::uint8_t expected;
    };
    const Case cases[] = {{10201, 105}, {10200, 255}, {1000, 25}, {4219, 105}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dead_time_ns);
        ASSERT_EQ(hw->GetRmmFake().Write(0x240C, 0xAABBCC00u), 0);
        updateable.GetRecord(0).PwmDeadTime = c.dead_time_ns;
        InitializeLoops(2, 1);
        // Only byte 0 of the register changes.
        EXPECT_EQ(PowerBoardRegister(0x240C), 0xAABBCC00u | c.expected);
        EXPECT_EQ(hw->GetCurrentLoop(0).GetCachedDeadTime(), c.expected);
    }
}

TEST_F(CHwInterfaceTest, PwmPeriodAndModeFromDescription)
{
    struct Case
    {
        std::uint32_t frequency;
        std::uint32_t period;
        std::uint32_t mode;
    };
    const Case cases[] = {{8000, 6250, 4}, {12000, 4166, 4}, {16000, 3125, 0}, {1526, 32765, 4}, {200000, 250, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        updateable.GetRecord(0).PwmFrequency = c.frequency;
        InitializeLoops(2, 1);
        EXPECT_EQ(PowerBoardRegister(0x2494), c.period);
        EXPECT_EQ(PowerBoardRegister(0x24A0), c.mode);
        EXPECT_EQ(hw->GetCurrentLoop(0).GetPwmCounts(), c.period);
    }
}

TEST_F(CHwInterfaceTest, PwmFrequencyOutsideItsRangeLeavesThePeriodRegistersAlone)
{
    for (std::uint32_t frequency : {1525u, 200001u}) {
        SCOPED_TRACE(frequency);
        ASSERT_EQ(hw->GetRmmFake().Write(0x2494, 0x1234), 0);
        ASSERT_EQ(hw->GetRmmFake().Write(0x24A0, 0x77), 0);
        updateable.GetRecord(0).PwmFrequency = frequency;
        InitializeLoops(2, 1);
        EXPECT_EQ(PowerBoardRegister(0x2494), 0x1234u);
        EXPECT_EQ(PowerBoardRegister(0x24A0), 0x77u);
    }
}

TEST_F(CHwInterfaceTest, CurrentLoopSetUpWritesScalesAndClearsControlRegisters)
{
    factory.GetRecord(0).IuScale = 1111;
    factory.GetRecord(0).IvScale = 2222;
    updateable.GetRecord(0).PwmFrequencyHigh = 20000;
    ASSERT_EQ(hw->GetRmmFake().Write(0x2400, 0xFFFF), 0);
    ASSERT_EQ(hw->GetRmmFake().Write(0x2490, 0x5555), 0);
    ASSERT_EQ(hw->GetRmmFake().Write(0x24BC, 0x6666), 0);
    InitializeLoops(2, 1);

    EXPECT_EQ(PowerBoardRegister(0x24AC), 1111u);
    EXPECT_EQ(PowerBoardRegister(0x24B0), 2222u);
    EXPECT_EQ(PowerBoardRegister(0x2400), 0u);  // the cached control word, voltage mode off
    EXPECT_EQ(PowerBoardRegister(0x2490), 0u);
    EXPECT_EQ(PowerBoardRegister(0x24BC), 0u);
    EXPECT_EQ(hw->GetCurrentLoop(0).GetHighFrequencyPeriod(), 2500);
    // Stage 2 is not configured on a one-axis drive.
    EXPECT_EQ(PowerBoardRegister(STAGE2 + 0x240C), 0u);
}

TEST_F(CHwInterfaceTest, StageCountFollowsBoardTypeAndAxisCount)
{
    updateable.SetCount(2);
    factory.SetCount(2);
    updateable.GetRecord(1).PwmDeadTime = 2000;
    factory.GetRecord(0).IuScale = 100;
    factory.GetRecord(1).IuScale = 200;

    InitializeLoops(40, 1);  // central power supply: two stages whatever the axis count
    EXPECT_EQ(PowerBoardRegister(STAGE2 + 0x240C), 50u);
    EXPECT_EQ(PowerBoardRegister(STAGE2 + 0x24AC), 200u);

    InitializeLoops(2, 2, true);  // parallel stages: stage 2 takes stage 1's scales
    EXPECT_EQ(PowerBoardRegister(STAGE2 + 0x24AC), 100u);
}

TEST_F(CHwInterfaceTest, StageWithoutDescriptionRecordIsLeftAlone)
{
    // The groups hold one record; a two-axis drive configures stage 1 only.
    InitializeLoops(2, 2);
    EXPECT_EQ(PowerBoardRegister(0x240C), 105u);
    EXPECT_EQ(PowerBoardRegister(STAGE2 + 0x240C), 0u);
    EXPECT_EQ(PowerBoardRegister(STAGE2 + 0x24AC), 0u);
}

TEST_F(CHwInterfaceTest, BusVoltageScalingFromVBusScale)
{
    EXPECT_EQ(CHwInterface::s_bus_voltage_shift, 20);
    EXPECT_EQ(CHwInterface::s_bus_voltage_scale, 0x80000u);
    hw->UpdateFixedPointScaling(0x0102);  // only the low byte counts
    EXPECT_EQ(CHwInterface::s_bus_voltage_shift, 19);
    EXPECT_EQ(CHwInterface::s_bus_voltage_scale, 0x40000u);
    hw->UpdateFixedPointScaling(7);
    EXPECT_EQ(CHwInterface::s_bus_voltage_shift, 19);
    EXPECT_EQ(CHwInterface::s_bus_voltage_scale, 0x40000u);
    hw->UpdateFixedPointScaling(1);
    EXPECT_EQ(CHwInterface::s_bus_voltage_shift, 20);
    EXPECT_EQ(CHwInterface::s_bus_voltage_scale, 0x80000u);
    hw->UpdateFixedPointScaling(7);
    EXPECT_EQ(CHwInterface::s_bus_voltage_shift, 20);
    EXPECT_EQ(CHwInterface::s_bus_voltage_scale, 0x80000u);
}

TEST_F(CHwInterfaceTest, ConstructionState)
{
    EXPECT_EQ(hw->NextMillisecondTick(), 0u);
    EXPECT_EQ(hw->NextMillisecondTick(), 1u);
    EXPECT_EQ(hw->NextMillisecondTick(), 2u);

    // The default "ComplianceRating" has bit 0 clear: fans at full duty.
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 0x3FFF);
    EXPECT_EQ(CHwInterface::s_fan_duty[1], 0x3FFF);
    EXPECT_EQ(CHwInterface::s_fan_flag[0], 1);
    EXPECT_EQ(CHwInterface::s_fan_flag[1], 1);
    EXPECT_FALSE(CHwInterface::IsStartupOverrideActive());

    // The CAN synchronisation register is programmed as the interface is built.
    EXPECT_EQ(hw->GetGeneralPurposeFake().Read32(0x3404), 0x10000000u);

    EXPECT_EQ(hw->GetHousekeepingWindow().GetStart(), 0x400u);
    EXPECT_EQ(hw->GetRmmWindow().GetStart(), 0x2C00u);
    EXPECT_EQ(hw->GetDigitalIoWindow().GetStart(), 0x1400u);
    EXPECT_EQ(hw->GetCaptureWindow().GetStart(), 0x3800u);
    EXPECT_EQ(hw->GetBrakeWindow(0).GetStart(), 0x3000u);
    EXPECT_EQ(hw->GetBrakeWindow(1).GetStart(), 0x43000u);
    ASSERT_NE(hw->GetPowerStageWindow(1), nullptr);
    ASSERT_NE(hw->GetPowerStageWindow(2), nullptr);
    EXPECT_EQ(hw->GetPowerStageWindow(1)->GetStart(), 0x5400u);
    EXPECT_EQ(hw->GetPowerStageWindow(2)->GetStart(), 0x45400u);
    EXPECT_EQ(hw->GetPowerStageWindow(0), nullptr);
    EXPECT_EQ(hw->GetPowerStageWindow(3), nullptr);
    EXPECT_EQ(hw->GetCurrentLoop(1).GetRegisterBase(), STAGE2);

    // The hardware mutex is disabled: a second lock from the same thread does not wait or throw.
    {
        vrx::CMutexLock first(hw->GetHardwareMutex());
        vrx::CMutexLock second(hw->GetHardwareMutex());
    }

    // A second interface starts its millisecond counter again.
    hw.reset();
    hw = std::make_unique<CHwInterface>();
    EXPECT_EQ(hw->NextMillisecondTick(), 0u);
}

TEST_F(CHwInterfaceTest, ProcessorAdc)
{
    CADCZynqInterface& adc = hw->GetAdc();
    std::uint32_t value = 7;
    EXPECT_EQ(adc.GetChannel(8, value), 60);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(adc.GetChannelCount(), 8u);
    EXPECT_EQ(adc.GetReferenceMillivolts(), 0xFFFF);

    hw->GetAdcChannel0Source() = 38771.0f;
    adc.UpdateAllChannels();
    ASSERT_EQ(adc.GetChannel(0, value), 0);
    EXPECT_EQ(value, 38771u);
    for (std::uint32_t channel = 1; channel < 8; ++channel) {
        ASSERT_EQ(adc.GetChannel(channel, value), 0);
        EXPECT_EQ(value, 0u);
    }
    hw->GetAdcChannel0Source() = 1e30f;  // out of any integer range: reads 0, no undefined conversion
    adc.UpdateAllChannels();
    ASSERT_EQ(adc.GetChannel(0, value), 0);
    EXPECT_EQ(value, 0u);
}

TEST_F(CHwInterfaceTest, FlashFileSystemOverTheQSpiFlash)
{
    ASSERT_EQ(hw->InitializeQSpi(), 0);
    CFlashDriver* driver = hw->GetFlashDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetSize(), 0x1000000u);

    const char text[] = "hardware interface file";
    {
        auto file = IFileFactory::CreateVersionedFile(*driver, "HwFile", "1.0");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->OpenWithSize(IFile::ModeWriteNew, sizeof text, true), 0);
        ASSERT_EQ(file->Write(0, text, sizeof text), 0);
        ASSERT_EQ(file->Close(false), 0);
    }
    auto file = IFileFactory::CreateFile(*driver, "HwFile");
    ASSERT_EQ(file->Open(IFile::ModeRead, true), 0);
    std::uint32_t size = 0;
    ASSERT_EQ(file->GetSize(size), 0);
    ASSERT_EQ(size, sizeof text);
    char read_back[sizeof text] = {};
    ASSERT_EQ(file->Read(0, read_back, size), 0);
    EXPECT_STREQ(read_back, text);
    EXPECT_EQ(file->Close(false), 0);

    for (const char* line : {"Qspi initialization failed", "InitQSPI Failed", "CreateFlashDriver - null pointer returned"}) {
        EXPECT_FALSE(log.Contains(line)) << line;
    }
}

TEST_F(CHwInterfaceTest, DataStorageInitialization)
{
    ASSERT_NE(hw->GetDataStorage(), nullptr);
    EXPECT_EQ(hw->InitializeDataStorage(2, 3), 0);
    EXPECT_TRUE(log.Contains("DataStorage initialized for 2 axes."));
    EXPECT_FALSE(log.Contains("Failed to initialize DataStorage."));
    EXPECT_EQ(hw->GetDataStorage()->GetAxisCount(), 2);
}

TEST_F(CHwInterfaceTest, DebugVariablesPointIntoTheInterface)
{
    CDebugVariable::EnableRegistration();
    hw->RegisterDebugVariables();
    struct Case
    {
        const char* class_name;
        const char* name;
        const void* address;
        std::uint8_t type;
    };
    std::uint16_t* to_fpga = hw->GetCyclic().WriteAreaPointer();
    std::uint16_t* from_fpga = hw->GetCyclic().ReadAreaPointer();
    const Case cases[] = {
        {"CHwInterface", "m_cyclic_data_to_FPGA", to_fpga, CDebugVariable::TYPE_U16},
        {"CHwInterface", "m_cyclic_data_from_FPGA", from_fpga, CDebugVariable::TYPE_U16},
        {"CHwInterface", "m_1msTimer", &CHwInterface::m_1msTimer, CDebugVariable::TYPE_U32},
        {"CHwInterface", "m_simulated_hardware_bits", &hw->m_simulated_hardware_bits, CDebugVariable::TYPE_U32},
        {"CHwInterface", "m_is_crashed", &hw->m_is_crashed, CDebugVariable::TYPE_U8},
        {"CFpgaDigitalIO", "dout_states", to_fpga + 12, CDebugVariable::TYPE_U32},
        {"CHwInterface", "s16_intr_iuact", from_fpga + 60, CDebugVariable::TYPE_U16},
        {"CHwInterface", "s16_intr_iqfb", from_fpga + 56, CDebugVariable::TYPE_S16},
        {"CHwInterface", "cyclic_test_commutation_offset", to_fpga + 3, CDebugVariable::TYPE_U16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find(c.class_name, c.name, address, type));
        EXPECT_EQ(address, reinterpret_cast<std::uintptr_t>(c.address));
        EXPECT_EQ(type, c.type);
    }
    CDebugVariable::Reset();
}

// The parts built with the interface (the simulated safe motion monitor, the
// power board's service channel, the safety UARTs) are built before
// registration is on; the
// interface registers them. Both current loops carry one class name: the
// first stage's entries are kept and nothing is logged as a duplicate.
TEST_F(CHwInterfaceTest, DebugVariablesOfPartsBuiltBeforeRegistration)
{
    ScopedLogCapture log;
    hw->GetCurrentLoop(0).SetPwmCounts(1234);
    hw->GetCurrentLoop(1).SetPwmCounts(5678);
    CDebugVariable::EnableRegistration();
    hw->RegisterDebugVariables();
    const auto read_u32 = [](const char* class_name, const char* name) {
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        EXPECT_TRUE(CDebugVariable::Find(class_name, name, address, type)) << class_name << "." << name;
        std::uint32_t value = 0;
        if (address != 0) {
            std::memcpy(&value, reinterpret_cast<const void*>(address), CDebugVariable::TypeSize(type));
        }
        return value;
    };
    EXPECT_EQ(read_u32("CFpgaCurrentLoop", "m_pwmCounts"), 1234U);
    EXPECT_EQ(read_u32("CSmmSimulation", "m_brake1_current"), 220U);
    EXPECT_EQ(read_u32("RMMServiceChannel", "m_max_error_retry"), 4U);
    // Each safety UART under its own instance: the first under the bare
    // class name, the second with the number 2.
    hw->GetSafetyUart(0).m_bcc_errors = 11;
    hw->GetSafetyUart(1).m_bcc_errors = 22;
    hw->GetSafetyUart(1).SetLoggingMode(0x60);
    EXPECT_EQ(read_u32("CFpgaSafetyUart", "m_bcc_errors"), 11U);
    EXPECT_EQ(read_u32("CFpgaSafetyUart2", "m_bcc_errors"), 22U);
    EXPECT_EQ(read_u32("CFpgaSafetyUart2", "m_logging_mode"), 0x60U);
    int smm = 0;
    int rmm = 0;
    CDebugVariable::ForEachListLine([&](const std::string& line) {
        smm += line.rfind("CSmmSimulation.", 0) == 0;
        rmm += line.rfind("RMMServiceChannel.", 0) == 0;
    });
    EXPECT_EQ(smm, 10);
    EXPECT_EQ(rmm, 14);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find("Duplicate registered variables"), std::string::npos) << line;
    }
    CDebugVariable::Reset();
}

TEST(CHwInterfaceLifetimeTest, ConstructAndDestroyRepeatedly)
{
    for (int i = 0; i < 20; ++i) {
        CFlashDirectory::ResetSharedState();
        auto hw = std::make_unique<CHwInterface>();
        ASSERT_EQ(hw->InitializeQSpi(), 0);
        ASSERT_NE(hw->GetFlashDriver(), nullptr);
    }
    CFlashDirectory::ResetSharedState();
}

// The drive core's start brings up the QSPI flash and the data storage of its
// hardware interface; its files live on that flash as long as the core does.
TEST(CHwInterfaceInDriveCoreTest, StartUsesTheQSpiFlashThatLivesAsLongAsTheCore)
{
    ScopedLogCapture log;
    auto drive = std::make_unique<StartedDriveCore>();
    // No description in flash: the control board's default "AxisCount" of 1.
    EXPECT_TRUE(log.Contains("DataStorage initialized for 1 axes."));
    for (const char* line : {"Qspi initialization failed", "InitQSPI Failed", "CreateFlashDriver - null pointer returned"}) {
        EXPECT_FALSE(log.Contains(line)) << line;
    }

    // The user table is saved through the hardware interface's flash driver.
    // The default admin password is the drive's serial number text.
    UserMgmt::CDriveUserManager& users = drive->Core().GetUserManager();
    ASSERT_EQ(users.Login("admin " + drive->SerialNumber()), 0);
    ASSERT_EQ(users.AddUser("operator1 password1"), 0);
    CFlashDriver* flash = drive->Core().GetHwInterface().GetFlashDriver();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(IFileFactory::CreateFile(*flash, "AuthCtrlUser")->Exists(), 0);

    drive.reset();  // one core at a time
    drive = std::make_unique<StartedDriveCore>();
    flash = drive->Core().GetHwInterface().GetFlashDriver();
    ASSERT_NE(flash, nullptr);
    EXPECT_NE(IFileFactory::CreateFile(*flash, "AuthCtrlUser")->Exists(), 0);
    EXPECT_EQ(drive->Core().GetUserManager().Login("operator1 password1"), 52);
}

TEST(ProcessorPinsTest, StatesByPinNumberAndNumbersOutsideTheTable)
{
    EXPECT_EQ(ProcessorPins::Get(CHwInterface::SAFETY_PRESENT_PIN), 0);
    ProcessorPins::Set(CHwInterface::SAFETY_PRESENT_PIN, 1);
    EXPECT_EQ(ProcessorPins::Get(CHwInterface::SAFETY_PRESENT_PIN), 1);
    EXPECT_EQ(ProcessorPins::Get(CHwInterface::SAFETY_READY_PIN), 0);
    // Building a hardware interface leaves the table as the host set it.
    { auto hw = std::make_unique<CHwInterface>(); }
    EXPECT_EQ(ProcessorPins::Get(CHwInterface::SAFETY_PRESENT_PIN), 1);
    ProcessorPins::Set(CHwInterface::SAFETY_PRESENT_PIN, 0);

    ProcessorPins::Set(ProcessorPins::PIN_COUNT, 1);
    EXPECT_EQ(ProcessorPins::Get(ProcessorPins::PIN_COUNT), 0);
    EXPECT_EQ(ProcessorPins::Get(0xFFFF), 0);
}
}  // namespace
