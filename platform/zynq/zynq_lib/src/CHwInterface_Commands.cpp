// The hardware interface's keywords: processor ADC voltages, safe-torque-off
// and current-feedback values, bus voltage, push buttons, the bench test
// mode with gate patterns and regeneration test value, the power-board link
// tests, the UART pass-through switch and the QSPI flash dump.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CFpga_offline.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaFaults.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CmdStatus.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteHiddenUntilAccessedCommand.h"
#include "CUartPassThrough.h"
#include "HexText.h"
#include "HwInterfaceBits.h"
#include "ProcessorPins.h"

namespace {

// High attribute words.
constexpr std::uint32_t HIDDEN_BELOW_PRODUCTION = static_cast<std::uint32_t>(ATT_PRODUCTION >> 32);
constexpr std::uint32_t REFUSED_WITHOUT_ROLE = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr std::uint32_t HW_INTERFACE_COMMANDS_NO_LIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);

constexpr std::uint16_t ID_HW_VADC = 832;
constexpr std::uint16_t ID_STO_ACTIVE = 959;
constexpr std::uint16_t ID_VBUS_VALUE = 889;
constexpr std::uint16_t ID_MILLISECOND_TIMER = 1729;
constexpr std::uint16_t ID_TEST_MODE = 955;
constexpr std::uint16_t ID_TEST_REGEN = 956;
constexpr std::uint16_t ID_FLASHDUMP = 212;

constexpr std::uint16_t CYCLIC_STO_PULSE_COUNTER_1 = 34;
constexpr std::uint16_t CYCLIC_IQ_FEEDBACK = 56;
constexpr std::uint16_t CYCLIC_REGEN_TEST = 36;
constexpr std::uint16_t REGEN_TEST_MAX = 10000;
constexpr std::uint8_t GATE_PATTERN_MAX = 4;
constexpr std::uint8_t GATE_PATTERN_CODES[GATE_PATTERN_MAX + 1] = {0, 5, 6, 7, 4};
constexpr std::int64_t BUS_VOLTAGE_FACTOR = CHwInterface::BUS_COUNTS_DIVISOR * 1000;  // millivolts
constexpr std::uint32_t FLASH_DUMP_LINE = 32;

std::uint64_t High(std::uint32_t flags) { return JoinFlags(0, flags); }

}  // namespace

EStatus CHwInterface::ReadAdcMillivolts(std::uint16_t channel, std::uint32_t& value)
{
    std::uint32_t raw = 0;
    value = 0;
    const EStatus status = m_adc.GetChannel(channel, raw);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (channel > 7) {
        return CmdStatus::InvalidIndex;
    }
    const std::uint64_t factor = channel < 2 ? 1000 : 3000;
    value = static_cast<std::uint32_t>(std::uint64_t{raw} * factor / 65536);
    return STATUS_SUCCESS;
}

CExpected<std::uint16_t> CHwInterface::ReadStoPulseCounter(std::uint16_t instance)
{
    if (instance < 1 || instance > 2) {
        return CExpected<std::uint16_t>(0, CmdStatus::InvalidIndex);
    }
    return CExpected<std::uint16_t>(
        GetCyclic().Read16(static_cast<std::uint16_t>(CYCLIC_STO_PULSE_COUNTER_1 + instance - 1)), STATUS_SUCCESS);
}

std::int32_t CHwInterface::ReadBusVoltage() const
{
    // Nothing in this system writes the two raw samples of real hardware.
    std::int64_t a = 0;
    std::int64_t b = 0;
    if ((m_simulated_hardware_bits & SimulatedHardware::ANY_BUS_VOLTAGE) != 0) {
        a = static_cast<std::int16_t>(m_simulated_bus_voltage_sample.load());
        b = a;
    }
    const unsigned shift = s_bus_voltage_shift.load();
    return static_cast<std::int32_t>(((a + b) * BUS_VOLTAGE_FACTOR + (std::int64_t{1} << shift)) >> (shift + 1));
}

EStatus CHwInterface::DumpFlashSector(CCharBuf& out, const char* argument)
{
    if (argument == nullptr || m_flash_driver == nullptr) {
        return CmdStatus::WrongArgument;
    }
    // C notation: decimal, 0x hexadecimal or leading-0 octal, nothing after.
    if (*argument == '-') {
        return CmdStatus::WrongArgument;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long sector = std::strtoul(argument, &end, 0);
    if (end == argument || *end != '\0' || errno != 0 || sector >= m_flash_driver->GetSectorCount()) {
        return CmdStatus::WrongArgument;
    }
    const std::uint32_t start = static_cast<std::uint32_t>(sector) * CFlashDriver::SECTOR_SIZE;
    for (std::uint32_t address = start; address < start + CFlashDriver::SECTOR_SIZE; address += FLASH_DUMP_LINE) {
        std::uint8_t bytes[FLASH_DUMP_LINE] = {};
        (void)m_flash_driver->Read(address, bytes, FLASH_DUMP_LINE);
        // "%08X " and " %02X" a byte.
        char line[8 + 1 + 3 * FLASH_DUMP_LINE + 2];
        char* end = HexText::WriteU32(line, address);
        *end++ = ' ';
        end = HexText::WriteBytesSeparated(end, bytes, FLASH_DUMP_LINE, ' ');
        *end++ = '\r';
        *end++ = '\n';
        out << std::string_view(line, static_cast<std::size_t>(end - line));
    }
    return STATUS_SUCCESS;
}

std::uint8_t CHwInterface::GetGatePattern() const
{
    return s_test_mode != 0 ? s_gate_pattern : 0;
}

EStatus CHwInterface::SetGatePattern(std::uint8_t pattern)
{
    if (s_test_mode == 0) {
        return CmdStatus::TestModeOff;
    }
    if (pattern > GATE_PATTERN_MAX) {
        return CmdStatus::AboveMaximum;
    }
    s_gate_pattern = pattern;
    (void)m_fpga->RmmFake().Write(PB_GATE_PATTERN_REGISTER, GATE_PATTERN_CODES[pattern]);
    return STATUS_SUCCESS;
}

EStatus CHwInterface::SetTestMode(std::uint8_t on)
{
    if (on == 0 && s_test_mode != 0) {
        s_gate_pattern = 0;
        (void)m_fpga->RmmFake().Write(PB_GATE_PATTERN_REGISTER, 0);
    }
    s_test_mode = on;
    return STATUS_SUCCESS;
}

EStatus CHwInterface::SetRegenerationTestValue(std::uint16_t value)
{
    if (s_test_mode == 0) {
        return CmdStatus::TestModeOff;
    }
    if (value > REGEN_TEST_MAX) {
        return CmdStatus::AboveMaximum;
    }
    m_regeneration_test_value = value;
    m_fpga->Cyclic().Write16(CYCLIC_REGEN_TEST, value);
    return STATUS_SUCCESS;
}

void CHwInterface::RegisterCommands(CCommandList& list)
{
    using Hw = CHwInterface;
    const std::uint8_t axis_count = m_system_info.GetAxisCount();

    // 1: processor ADC channels.
    for (std::uint16_t channel = 0; channel < m_adc.GetChannelCount(); ++channel) {
        auto* vadc = new CReadOnlyCommand<std::uint16_t>(
            ID_HW_VADC, "HW.VADC#", static_cast<std::uint16_t>(channel + 1), 0, ATT_GROUPED | ATT_FLOAT,
            REFUSED_WITHOUT_ROLE, 2,
            std::make_shared<CGetCmdDataReturnExpected<Hw, std::uint16_t>>(
                this, [channel](Hw* hw) -> CExpected<std::uint16_t> {
                    std::uint32_t value = 0;
                    const EStatus status = hw->ReadAdcMillivolts(channel, value);
                    return CExpected<std::uint16_t>(static_cast<std::uint16_t>(value), status);
                }));
        vadc->SetUnits(m_adc.GetUnitsText(channel));
        list.RegisterCommand(vadc);
    }

    // 2: the safe-torque-off pulse counters of the two power stages.
    for (std::uint16_t instance = 1; instance <= 2; ++instance) {
        list.RegisterCommand(new CReadOnlyCommand<std::uint16_t>(
            ID_STO_PULSE_COUNTER, nullptr, instance, 0, 0x4001004, 0, 1,
            std::make_shared<CGetCmdDataReturnExpected<Hw, std::uint16_t>>(
                this, [instance](Hw* hw) { return hw->ReadStoPulseCounter(instance); })));
    }

    // 3, 4: per axis.
    for (std::uint16_t axis = 1; axis <= axis_count && axis <= POWER_STAGE_COUNT; ++axis) {
        list.RegisterCommand(new CReadOnlyCommand<bool>(
            ID_STO_ACTIVE, "AXIS#.SAFE.STO.ACTIVE", axis, 0, ATT_RECORDABLE, 0, 1,
            std::make_shared<CGetCmdDataReturnType<Hw, bool>>(
                this, [axis](Hw* hw) { return hw->GetCurrentLoop(static_cast<std::uint16_t>(axis - 1)).IsPowerStageReady(); })));
    }
    for (std::uint16_t axis = 1; axis <= axis_count; ++axis) {
        // Every axis shows the one feedback word of the read area, read in place.
        const auto* word = reinterpret_cast<const std::int16_t*>(GetCyclic().ReadAreaPointer() + CYCLIC_IQ_FEEDBACK);
        auto* feedback = new CReadOnlyCommand<std::int16_t>(
            CCommandList::AUTOMATIC_ID, "AXIS#.IL.FBINTERNAL", axis, 0, ATT_RECORDABLE, HW_INTERFACE_COMMANDS_NO_LIST, 1,
            std::make_shared<CGetCmdDataDirect<std::int16_t>>(word));
        feedback->SetUnits(" [Ifb Counts]");
        list.RegisterCommand(feedback);
    }

    // 5: gate pattern.
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        CCommandList::AUTOMATIC_ID, "TEST.GATE.PATTERN", 1, 0, ATT_INT8, HIDDEN_BELOW_PRODUCTION, 1, true,
        std::make_shared<CGetCmdDataReturnType<Hw, std::uint8_t>>(this, [](Hw* hw) { return hw->GetGatePattern(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Hw, std::uint8_t>>(
            this, [](Hw* hw, std::uint8_t value) { return hw->SetGatePattern(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, GATE_PATTERN_MAX)));

    // 6: bus voltage.
    auto* vbus = new CReadOnlyCommand<std::int32_t>(
        ID_VBUS_VALUE, "VBUS.VALUE", 1, 0, ATT_RECORDABLE | ATT_FLOAT, 0, 2,
        std::make_shared<CGetCmdDataReturnType<Hw, std::int32_t>>(this, [](Hw* hw) { return hw->ReadBusVoltage(); }));
    vbus->SetUnits(" [Vdc]");
    list.RegisterCommand(vbus);

    // 7: push-button setting.
    list.RegisterCommand(new CReadWriteHiddenUntilAccessedCommand<PushButtonSetting>(
        CCommandList::AUTOMATIC_ID, "HW.PUSHBUTTON", 1, PushButtonFromDescription, ATT_NV, 0, 1, true,
        std::make_shared<CGetCmdDataDirect<PushButtonSetting>>(&m_push_button_setting),
        std::make_shared<CSetCmdDataDirect<PushButtonSetting>>(&m_push_button_setting),
        std::make_shared<CCommandLimitsMinMax<PushButtonSetting>>(PushButtonFromDescription, PushButtonAbsent)));

    // 8, 9: push-button pins.
    const std::uint8_t button_pins[2] = {PUSH_BUTTON_1_PIN, PUSH_BUTTON_2_PIN};
    for (std::uint16_t button = 1; button <= 2; ++button) {
        const std::uint8_t pin = button_pins[button - 1];
        list.RegisterCommand(new CReadOnlyCommand<bool>(
            CCommandList::AUTOMATIC_ID, "TEST.BUTTONSTATE#", button, 0, ATT_GROUPED, HIDDEN_BELOW_PRODUCTION, 1,
            std::make_shared<CGetCmdDataReturnType<Hw, bool>>(
                this, [pin](Hw*) { return ProcessorPins::Get(pin) != 0; })));
    }

    // 10: X23 resistance.
    auto* x23 = new CReadOnlyCommand<std::uint32_t>(
        CCommandList::AUTOMATIC_ID, "TEST.X23RESISTANCE", 1, 0, 0, HIDDEN_BELOW_PRODUCTION, 1,
        std::make_shared<CGetCmdDataReturnExpected<Hw, std::uint32_t>>(this, [](Hw* hw) -> CExpected<std::uint32_t> {
            const EStatus status =
                hw->m_x23_resistance == 0xFFFFFFFFu || hw->m_x23_resistance_valid != 0 ? STATUS_SUCCESS : EStatus{1};
            return CExpected<std::uint32_t>(hw->m_x23_resistance, status);
        }));
    x23->SetUnits(" [Ohm]");
    list.RegisterCommand(x23);

    // 11 to 13: power-board link tests.
    const struct
    {
        const char* name;
        EStatus (Hw::*operation)();
    } link_tests[] = {{"TEST.STOPPBCOMM", &Hw::StopPowerBoardCommunication},
                      {"TEST.STARTPBCOMM", &Hw::StartPowerBoard},
                      {"TEST.RESTARTPBCOMM", &Hw::RestartPowerBoardCommunication}};
    for (const auto& test : link_tests) {
        const auto operation = test.operation;
        list.RegisterCommand(CActionCommand::MakeSingleInstance(
            CCommandList::AUTOMATIC_ID, test.name, High(HIDDEN_BELOW_PRODUCTION),
            std::make_shared<CSimpleActionCommandData<Hw>>(this, [operation](Hw* hw) { return (hw->*operation)(); })));
    }

    // 14: the millisecond counter.
    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
        ID_MILLISECOND_TIMER, nullptr, 1, 0, 0, 0, 1,
        std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_1msTimer)));

    // 15, 16: test mode and regeneration test value.
    list.RegisterCommand(new CReadWriteCommand<bool>(
        ID_TEST_MODE, "TEST.MODE", 1, false, 0, HIDDEN_BELOW_PRODUCTION, 1, true,
        std::make_shared<CGetCmdDataReturnType<Hw, bool>>(this, [](Hw*) { return s_test_mode != 0; }),
        std::make_shared<CSetCmdDataReturnEStatus<Hw, bool>>(
            this, [](Hw* hw, bool value) { return hw->SetTestMode(value ? 1 : 0); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        ID_TEST_REGEN, "TEST.REGEN", 1, 0, 0, HIDDEN_BELOW_PRODUCTION, 1, true,
        std::make_shared<CGetCmdDataReturnType<Hw, std::uint16_t>>(
            this, [](Hw* hw) { return hw->m_regeneration_test_value; }),
        std::make_shared<CSetCmdDataReturnEStatus<Hw, std::uint16_t>>(
            this, [](Hw* hw, std::uint16_t value) { return hw->SetRegenerationTestValue(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, REGEN_TEST_MAX)));

    // 17: the system information's keywords.
    m_system_info.RegisterCommands(list, m_power_board.get());

    // 18: UART pass-through.
    list.RegisterCommand(new CReadWriteCommand<bool>(
        CCommandList::AUTOMATIC_ID, "UART.PASSTHROUGH", 1, false, 0, HIDDEN_BELOW_PRODUCTION, 1, true,
        std::make_shared<CGetCmdDataReturnType<Hw, bool>>(this, [](Hw*) { return CUartPassThrough::GetSetting() != 0; }),
        std::make_shared<CSetCmdDataReturnVoid<Hw, bool>>(
            this, [](Hw*, bool value) { CUartPassThrough::SetSetting(value ? 1 : 0); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));

    // 19: the fault module's.
    if (m_fpga_faults != nullptr) {
        m_fpga_faults->RegisterCommands(list);
    }

    // 20: the QSPI flash dump.
    list.RegisterCommand(new CInfoCommandWithArguments<Hw>(
        ID_FLASHDUMP, "DRV.FLASHDUMP", this,
        [](Hw* hw, CCharBuf& out, std::uint16_t, const char* const* texts) {
            return hw->DumpFlashSector(out, texts[0]);
        },
        1, 1, REFUSED_WITHOUT_ROLE));
}
