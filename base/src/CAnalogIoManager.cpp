#include "CAnalogIoManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CAnalogIoCfgGroup.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvertCommandData.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "Log.h"
#include "ValueConversions.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Setter;

constexpr const char* ANALOG_IO_MANAGER_SOURCE_PATH = "base/src/CAnalogIoManager";
constexpr const char* LOG_LEFT_OUT = "Analog IO record left out (Id %d)";
constexpr const char* ANALOG_IO_MANAGER_UNITS_VOLTS = " [V]";
constexpr const char* UNITS_HERTZ = " [Hz]";
constexpr std::uint32_t CUTOFF_MINIMUM = 3795;      // mHz, register 1
constexpr std::uint32_t CUTOFF_MAXIMUM = 9998638;   // mHz, register 2635
constexpr std::uint32_t CUTOFF_DEFAULT = 5000000;
constexpr std::uint16_t DEADBAND_MAXIMUM_COUNTS = CAnalogInput::COUNTS_PER_10_VOLTS * 5 / 4;  // 12.500 V
constexpr std::int32_t OFFSET_LIMIT_COUNTS = CAnalogInput::COUNTS_PER_10_VOLTS;             // 10.000 V
constexpr std::uint64_t ANALOG_IO_MANAGER_NV_G = ATT_NV | ATT_GROUPED;

using I = CAnalogInput;
using O = CAnalogOutput;

std::int32_t CountsToMillivolts(std::int64_t counts)
{
    return static_cast<std::int32_t>(AnalogVoltageToUser(counts));
}

// The converter of the scaled AIN keywords: millivolts (16-bit) for the
// user, counts of type T inside; results saturate at their type's bounds.
template <typename T>
std::shared_ptr<CConvertCommandData> AnalogIoVoltageConverter()
{
    return std::make_shared<CConvertCommandDataReturnsValue<std::int16_t, T>>(
        [](std::int16_t millivolts) {
            return static_cast<T>(std::clamp<std::int64_t>(AnalogVoltageToInternal(millivolts),
                                                           std::numeric_limits<T>::min(),
                                                           std::numeric_limits<T>::max()));
        },
        [](T counts) {
            return static_cast<std::int16_t>(
                std::clamp<std::int64_t>(AnalogVoltageToUser(counts), INT16_MIN, INT16_MAX));
        },
        AnalogVoltageScale);
}

std::int16_t Truncated(double millivolts)
{
    return static_cast<std::int16_t>(std::clamp(millivolts, -32768.0, 32767.0));
}

// The board description can be edited: a channel numbered 0 or a number
// given twice is left out, so that no keyword identity breaks at start-up.
bool IsUsable(const SAnalogIoConfig& record, const std::vector<std::uint8_t>& numbers)
{
    if (record.Id != 0 && std::find(numbers.begin(), numbers.end(), record.Id) == numbers.end()) {
        return true;
    }
    VRX_LOG(ANALOG_IO_MANAGER_SOURCE_PATH, Log::Thread, Log::Error, LOG_LEFT_OUT, static_cast<int>(record.Id));
    return false;
}

const SAnalogIoConfig& FirstRecordOf(const CAnalogIoCfgGroup& records, std::uint8_t id)
{
    return *std::find_if(records.begin(), records.end(), [id](const SAnalogIoConfig& r) { return r.Id == id; });
}

template <typename K>
K* WithUnits(K* command, const char* units)
{
    command->SetUnits(units);
    return command;
}

std::uint32_t ReadCutoff(I* input)
{
    // The filter register reads back what was written to it; the simulated
    // FPGA keeps written values on its simulator side.
    CFpgaControlModule& registers = input->GetFpga()->Registers();
    const std::uint32_t value = registers.Read32OrAssert(registers.GetStart() + CFpgaAnalogIO::INPUT_FILTER_REGISTER);
    return static_cast<std::uint32_t>(AnalogCutoffToUser(static_cast<std::uint16_t>(value)));
}

EStatus WriteCutoff(I* input, std::uint32_t millihertz)
{
    return input->GetFpga()->Registers().Write32(CFpgaAnalogIO::INPUT_FILTER_REGISTER, AnalogCutoffToInternal(millihertz));
}
}  // namespace

EStatus CAnalogIoManager::CreateInputs(const CAnalogIoCfgGroup& records, CFpgaGeneralPurposeDouble& fpga,
                                       const std::uint8_t* config_byte, std::uint16_t* external_cell)
{
    std::vector<std::uint8_t> numbers;
    m_inputs.reserve(records.GetCount());
    for (const SAnalogIoConfig& record : records) {
        if (!IsUsable(record, numbers)) {
            continue;
        }
        auto module = std::make_unique<CFpgaAnalogIO>(record.Id, record.FpgaIndex, fpga, false, config_byte,
                                                      record.Id == 1 ? external_cell : nullptr);
        m_inputs.push_back(std::make_unique<CAnalogInput>(record.Id, std::move(module)));
        m_input_pointers.push_back(m_inputs.back().get());
        numbers.push_back(record.Id);
    }
    m_input_numbers = std::make_shared<CCommandLimitsRange<std::uint8_t>>(numbers);
    return STATUS_SUCCESS;
}

EStatus CAnalogIoManager::CreateOutputs(const CAnalogIoCfgGroup& records, CFpgaGeneralPurposeDouble& fpga,
                                        CCommandList& command_list, const std::uint8_t* config_byte,
                                        std::uint16_t* external_cell)
{
    std::vector<std::uint8_t> numbers;
    m_outputs.reserve(records.GetCount());
    for (const SAnalogIoConfig& record : records) {
        if (!IsUsable(record, numbers)) {
            continue;
        }
        m_outputs.push_back(std::make_unique<CAnalogOutput>(
            std::make_unique<CFpgaAnalogIO>(record.Id, record.FpgaIndex, fpga, true, config_byte,
                                            record.Id == 1 ? external_cell : nullptr),
            &command_list));
        numbers.push_back(record.Id);
    }
    m_output_numbers = std::make_shared<CCommandLimitsRange<std::uint8_t>>(numbers);
    return STATUS_SUCCESS;
}

void CAnalogIoManager::ApplyCalibration(const CAnalogIoCfgGroup& inputs, const CAnalogIoCfgGroup& outputs)
{
    // Each record calibrates the channel of its number; records left out at
    // creation find no channel (a repeated number keeps the first record's).
    for (const SAnalogIoConfig& record : inputs) {
        const auto it = std::find_if(m_inputs.begin(), m_inputs.end(),
                                     [&record](const auto& input) { return input->GetId() == record.Id; });
        if (it != m_inputs.end() && &record == &FirstRecordOf(inputs, record.Id)) {
            (*it)->SetCalibration(record.CalScale, record.CalOffset);
        }
    }
    for (const SAnalogIoConfig& record : outputs) {
        const auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                                     [&record](const auto& output) { return output->GetNumber() == record.Id; });
        if (it != m_outputs.end() && &record == &FirstRecordOf(outputs, record.Id)) {
            (*it)->SetCalibration(record.CalScale, record.CalOffset);
        }
    }
}

void CAnalogIoManager::RegisterInputCommands(CCommandList& list, CAnalogInput& input)
{
    I* in = &input;
    const std::uint16_t n = input.GetId();
    list.RegisterCommand(WithUnits(
        new CReadOnlyCommand<std::int16_t>(
            4, "AIN#.VALUE", n, 0, ATT_FLOAT | ATT_RECORDABLE | ATT_GROUPED, 0, FieldbusDataType::Real,
            Getter<std::int16_t>(in, [](I* i) { return static_cast<std::int16_t>(CountsToMillivolts(i->ApplyDeadband())); })),
        ANALOG_IO_MANAGER_UNITS_VOLTS));
    list.RegisterCommand(WithUnits(
        new CReadWriteCommand<std::uint32_t>(5, "AIN#.CUTOFF", n, CUTOFF_DEFAULT, ATT_FLOAT | ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Real, true,
                                             Getter<std::uint32_t>(in, ReadCutoff), Setter<std::uint32_t>(in, WriteCutoff),
                                             Limits<std::uint32_t>(CUTOFF_MINIMUM, CUTOFF_MAXIMUM)),
        UNITS_HERTZ));
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int16_t, std::uint16_t>(
            6, "AIN#.DEADBAND", n, 0, ATT_FLOAT | ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Real,
            Getter<std::uint16_t>(in, [](I* i) { return i->GetDeadband(); }),
            Setter<std::uint16_t>(in,
                                  [](I* i, std::uint16_t counts) {
                                      i->SetDeadband(counts);
                                      return EStatus{STATUS_SUCCESS};
                                  }),
            AnalogIoVoltageConverter<std::uint16_t>(), Limits<std::uint16_t>(0, DEADBAND_MAXIMUM_COUNTS)),
        ANALOG_IO_MANAGER_UNITS_VOLTS));
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        7, "AIN#.DEADBANDMODE", n, 0, ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(in, [](I* i) { return i->GetDeadbandMode(); }),
        Setter<std::uint16_t>(in, [](I* i, std::uint16_t v) { return i->SetDeadbandMode(v); }),
        Limits<std::uint16_t>(0, 1)));
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int16_t, std::int32_t>(
            8, "AIN#.OFFSET", n, 0, ATT_FLOAT | ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Real,
            Getter<std::int32_t>(in, [](I* i) { return i->GetOffset(); }),
            Setter<std::int32_t>(in, [](I* i, std::int32_t counts) { return i->SetOffset(counts); }),
            AnalogIoVoltageConverter<std::int32_t>(),
            Limits<std::int32_t>(-OFFSET_LIMIT_COUNTS, OFFSET_LIMIT_COUNTS)),
        ANALOG_IO_MANAGER_UNITS_VOLTS));
    list.RegisterCommand(new CActionCommand(
        9, "AIN#.ZERO", n, ATT_GROUPED, std::make_shared<CSimpleActionCommandData<I>>(in, [](I* i) { return i->Zero(); })));
}

void CAnalogIoManager::RegisterOutputCommands(CCommandList& list, CAnalogOutput& output)
{
    O* out = &output;
    const std::uint16_t n = output.GetNumber();
    auto store = [](double& cell) {
        return [&cell](O*, std::int16_t v) {
            cell = v;
            return EStatus{STATUS_SUCCESS};
        };
    };
    auto* user = WithUnits(new CReadWriteCommand<std::int16_t>(
                               10, "AOUT#.VALUEU", n, 5000, ATT_FLOAT | ATT_RECORDABLE | ATT_GROUPED, 0, FieldbusDataType::Real,
                               true, Getter<std::int16_t>(out, [](O* o) { return Truncated(o->UserValue()); }),
                               Setter<std::int16_t>(out, store(output.UserValue())), Limits<std::int16_t>(0, 10000)),
                           ANALOG_IO_MANAGER_UNITS_VOLTS);
    user->SetInUseCallback([out] { return out->GetSource() == CAnalogOutput::SOURCE_USER; });
    list.RegisterCommand(user);
    list.RegisterCommand(WithUnits(
        new CReadOnlyCommand<std::int16_t>(11, "AOUT#.VALUE", n, 0, ATT_FLOAT | ATT_RECORDABLE | ATT_GROUPED, 0,
                                           FieldbusDataType::Real,
                                           Getter<std::int16_t>(out, [](O* o) { return Truncated(o->GetOutput()); })),
        ANALOG_IO_MANAGER_UNITS_VOLTS));
    list.RegisterCommand(new CReadWriteCommand<double>(
        12, "", n, CAnalogOutput::MID_SCALE_MILLIVOLTS, ATT_FLOAT | ATT_HIDDEN | ATT_GROUPED, 0, FieldbusDataType::Real, true,
        Getter<double>(out, [](O* o) { return o->ActionTableValue(); }),
        Setter<double>(out,
                       [](O* o, double v) {
                           o->ActionTableValue() = v;
                           return EStatus{STATUS_SUCCESS};
                       }),
        Limits<double>(0.0, 10000.0)));
    list.RegisterCommand(new CReadWriteCommand<std::int16_t>(
        13, "FBUS.AOUT#.VALUE", n, 5000, ATT_FLOAT | ATT_GROUPED, 0, FieldbusDataType::Real, true,
        Getter<std::int16_t>(out, [](O* o) { return Truncated(o->FieldbusValue()); }),
        Setter<std::int16_t>(out, store(output.FieldbusValue())), Limits<std::int16_t>(0, 10000)));
    list.RegisterCommand(WithUnits(
        new CReadWriteCommand<std::int16_t>(14, "AOUT#.OFFSET", n, 0, ATT_FLOAT | ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Real, true,
                                            Getter<std::int16_t>(out, [](O* o) { return Truncated(o->Offset()); }),
                                            Setter<std::int16_t>(out, store(output.Offset())),
                                            Limits<std::int16_t>(-10000, 10000)),
        ANALOG_IO_MANAGER_UNITS_VOLTS));
    list.RegisterCommand(WithUnits(
        new CReadWriteCommand<std::uint32_t>(15, "AOUT#.CUTOFF", n, 0, ATT_FLOAT | ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Real, true,
                                             Getter<std::uint32_t>(out, [](O* o) { return o->GetCutoff(); }),
                                             Setter<std::uint32_t>(out,
                                                                   [](O* o, std::uint32_t v) {
                                                                       o->SetCutoff(v);
                                                                       return EStatus{STATUS_SUCCESS};
                                                                   }),
                                             Limits<std::uint32_t>(0, 100000000)),
        UNITS_HERTZ));
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        16, "AOUT#.SOURCE", n, 0, ANALOG_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true,
        Getter<std::uint8_t>(out, [](O* o) { return o->GetSource(); }),
        Setter<std::uint8_t>(out, [](O* o, std::uint8_t v) { return o->SetSource(v); }),
        std::make_shared<CCommandLimitsRangeStdFunc<std::uint8_t>>([out] { return out->GetSources(); })));
}

void CAnalogIoManager::RegisterCommands(CCommandList& list)
{
    for (const auto& input : m_inputs) {
        RegisterInputCommands(list, *input);
    }
    for (const auto& output : m_outputs) {
        RegisterOutputCommands(list, *output);
    }
}
