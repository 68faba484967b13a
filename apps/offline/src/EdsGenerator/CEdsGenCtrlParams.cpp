#include "EdsGenerator/CEdsGenCtrlParams.h"

#include "EdsGenerator/CParameter.h"
#include "ModelCodes.h"
#include "CControlFactoryParams.h"

#include <array>
#include <stdexcept>

namespace EdsGenerator
{
namespace
{
using namespace ModelCodes;

constexpr const char* kEdsGenCtrlParamsZeroMac = "00-00-00-00-00-00";

// Digital I/O channel types.
constexpr std::uint8_t kDigitalInput = 1;
constexpr std::uint8_t kDigitalOutput = 2;
constexpr std::uint8_t kDigitalBidirectional = 3;

// Digital I/O configuration words.
constexpr std::uint32_t kCfgInputFast = 100;
constexpr std::uint32_t kCfgInput = 98;
constexpr std::uint32_t kCfgOutput = 128;
constexpr std::uint32_t kCfgOutputHighSide = 12416;
constexpr std::uint32_t kCfgIndex = 16384;

// Calibration of the analog outputs.
constexpr double kAnalogOutputScale = 0.15538464942397193;
constexpr double kAnalogOutputOffset = 5000.0;

struct DigitalIoEntry
{
    std::uint8_t Type;
    std::uint8_t Id;
    std::uint8_t BitOffset;
    std::uint32_t Cfg;
    std::uint32_t HwTypes;
    std::uint8_t ConnectorId;
};

struct FeedbackEntry
{
    std::uint8_t Id;
    std::uint8_t ConnectorId;
    double SineCalibrationGainPct;
    double PhaseAdj;
    std::uint8_t CircuitType;
};

struct EeoEntry
{
    std::uint8_t Id;
    std::uint8_t ConnectorId;
    std::uint8_t AId;
    std::uint8_t BId;
    std::uint8_t ZId;
};

// Adds channels first..last at consecutive bit offsets from first_bit.
void AddRange(std::vector<DigitalIoEntry>& list, std::uint8_t type, std::uint8_t first,
              std::uint8_t last, std::uint8_t first_bit, std::uint32_t cfg, std::uint32_t hw_types,
              std::uint8_t connector)
{
    for (std::uint8_t id = first; id <= last; ++id) {
        list.push_back({type, id, static_cast<std::uint8_t>(first_bit + (id - first)), cfg, hw_types,
                        connector});
    }
}

template <typename Entry, typename Field>
std::vector<Field> Column(const std::vector<Entry>& entries, Field Entry::*field)
{
    std::vector<Field> column;
    column.reserve(entries.size());
    for (const auto& entry : entries) {
        column.push_back(entry.*field);
    }
    return column;
}

std::vector<std::string> Repeat(const std::string& text, std::size_t count)
{
    return std::vector<std::string>(count, text);
}

std::vector<std::string> One(std::uint32_t value) { return {std::to_string(value)}; }

} // namespace

CEdsGenCtrlParams::CEdsGenCtrlParams(const CModelNumber& model, const std::string& mac_address)
    : CParameterFile(kSetName, model)
{
    AddBoardParameters(mac_address);
    AddInterfaceParameters();
    AddFanParameters();
}

bool CEdsGenCtrlParams::IsUnitSpecific(const CParameter& parameter) const
{
    static constexpr std::array<const char*, 18> kNames{
        "MAC",
        "MACAddress",
        "SerialNumber",
        "BoardSerialNumber",
        "BoardPartNumber",
        "BoardRevNumber",
        "HardwareRevision",
        "Feedback.ResolverPhaseAdj",
        "Feedback.ResolverSineCalibrationGainPct",
        "AnalogInput.CalScale",
        "AnalogInput.CalOffset",
        "AnalogOutput.CalScale",
        "AnalogOutput.CalOffset",
        "DisplayColorOrderOverride",
        "PushbuttonCount",
        "ProductionMode",
        "FieldbusMAC.Count",
        "FieldbusMAC.Address",
    };
    for (const char* name : kNames) {
        if (parameter.Name() == name) {
            return true;
        }
    }
    return false;
}

bool CEdsGenCtrlParams::HasThirdFeedback() const { return Model().m_option_configuration % 2 != 0; }

bool CEdsGenCtrlParams::HasIoExtension() const
{
    const auto configuration = Model().m_option_configuration;
    return configuration >= 2 && configuration <= 5;
}

bool CEdsGenCtrlParams::HasSecondBrake() const
{
    const auto configuration = Model().m_option_configuration;
    return configuration >= 4 && configuration <= 7;
}

void CEdsGenCtrlParams::AddBoardParameters(const std::string& mac_address)
{
    const CModelNumber& model = Model();
    Add("MACAddress", TypeMacAddress, {mac_address});
    Add("SerialNumber", TypeString, {"000000000"});
    Add("BoardSerialNumber", TypeString, {"000000000"});
    Add("BoardPartNumber", TypeString, {"0000-0000000"});
    Add("BoardRevNumber", TypeString, {"r0A"});
    Add("ModelNumber", TypeString, {model.m_model_number});
    Add("ShortModelNumber", TypeString, {model.m_short_model_number});
    Add("TempSensor.Count", TypeU8, {"1"});
    Add("TempSensor.Id", TypeU8, {"0"});
    Add("TempSensor.Type", TypeU8, {"3"});
    Add("TempSensor.a0", TypeDouble, {"-273.15"});
    Add("TempSensor.a1", TypeDouble, {"0.00769"});
    Add("TempSensor.a2", TypeDouble, {"0"});
    Add("TempSensor.a3", TypeDouble, {"0"});
    Add("TempSensor.Name", TypeString, {"Control"});
    Add("FanFullSpeed", TypeU8, {"80"});
    Add("FanLowSpeed", TypeU8, {"60"});
    Add("TemperatureFault", TypeU8, {"100"});
    Add("WriteLock", TypeU8, {"0"});
    if (model.m_is_standard || model.m_is_central_supply) {
        Add("DisplayColorOrderOverride", TypeU8, {"0"});
    }
    Add("HardwareRevision", TypeString, {"A"});
    Add("ProductionMode", TypeU8, {"0"});
    Add("TemperatureWarning", TypeU8, {"85"});

    std::uint32_t board_type = 0;
    std::uint32_t display_type = 0;
    if (model.m_is_standard) {
        board_type = CControlFactoryParams::BOARD_TYPE_STANDARD;
        display_type = 1;
    } else if (model.m_is_orvane) {
        board_type = CControlFactoryParams::BOARD_TYPE_ORVANE;
    } else if (model.m_is_slice) {
        board_type = CControlFactoryParams::BOARD_TYPE_LINE_UP;
    } else if (model.m_is_central_supply) {
        board_type = CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY;
        display_type = 1;
    } else {
        throw std::runtime_error("Can not determine BoardType for " + model.ModelString());
    }
    Add("PushbuttonCount", TypeU8, One(model.m_is_standard || model.m_is_central_supply ? 2 : 1));
    Add("BoardType", TypeU8, One(board_type));
    Add("DisplayType", TypeU8, One(display_type));
    if (!model.m_is_central_supply) {
        Add("BrakeType", TypeU8, {"1"});
        Add("BrakeInvertPwm", TypeU8, {"1"});
    }

    if (model.m_axis_count == 2) {
        Add("AxisCount", TypeU8, {"2"});
        Add("BrakeCount", TypeU8, {"2"});
    } else if (model.m_axis_count == 1) {
        const bool second_brake =
            HasSecondBrake() || (model.m_is_slice && (model.m_safety == 2 || model.m_safety == 3));
        Add("BrakeCount", TypeU8, One(second_brake ? 2 : 1));
        Add("AxisCount", TypeU8, {"1"});
    } else {
        Add("AxisCount", TypeU8, {"0"});
        Add("BrakeCount", TypeU8, {"0"});
    }

    std::uint32_t feature_selection = 0;
    switch (model.m_fieldbus) {
    case kFieldbusNone:
        feature_selection = 16;
        break;
    case kFieldbusCanOpen:
        feature_selection = 24;
        break;
    case kFieldbusEtherCat:
    case kFieldbusSystemBus:
        feature_selection = 18;
        break;
    case kFieldbusEtherNetIp:
        feature_selection = 20;
        break;
    case kFieldbusProfinet:
        feature_selection = 80;
        break;
    default:
        throw std::runtime_error("Unknown model fieldbus character in model number: " +
                                 model.ModelString());
    }
    Add("FeatureSelection", TypeU32, One(feature_selection));
    const bool no_power_stage = model.m_current == 0 && model.m_voltage == 0;
    Add("SimulatedHwBits", TypeU32, One(no_power_stage ? 3 : 0));
    Add("DevBits", TypeU32, {"0"});
}

void CEdsGenCtrlParams::AddInterfaceParameters()
{
    const CModelNumber& model = Model();
    AddDigitalIoParameters();
    AddAnalogParameters();

    if (model.m_safety != 0) {
        const std::uint32_t safety_type = model.m_safety == 1 ? 0 : model.m_safety == 4 ? 2 : 1;
        Add("SafetyType", TypeU16, One(safety_type));
    }
    std::uint32_t fpga_type = 29;
    if (model.m_fieldbus == kFieldbusEtherCat || model.m_fieldbus == kFieldbusSystemBus) {
        fpga_type = 30;
    } else if (model.m_fieldbus == kFieldbusProfinet) {
        fpga_type = 40;
    }
    Add("FpgaType", TypeU16, One(fpga_type));
    // Pin 98 in the upper and pin 27 in the lower 32 bits.
    Add("IoPowerPin", TypeU64, {"420906795035"});

    AddFeedbackParameters();
    AddEeoParameters();
    AddFieldbusMacParameters();
}

void CEdsGenCtrlParams::AddDigitalIoParameters()
{
    const CModelNumber& model = Model();
    std::vector<DigitalIoEntry> inputs;
    std::vector<DigitalIoEntry> outputs;
    std::vector<DigitalIoEntry> bidirectional;
    std::uint8_t default_fault_output = 0;

    if (model.m_is_standard) {
        const bool io_extension = HasIoExtension();
        const bool third_feedback = HasThirdFeedback();
        AddRange(inputs, kDigitalInput, 1, 2, 0, kCfgInputFast, 0, 21);
        AddRange(inputs, kDigitalInput, 3, 8, 2, kCfgInput, 0, 21);
        if (io_extension) {
            AddRange(inputs, kDigitalInput, 9, 12, 8, kCfgInput, 0, 22);
        }
        if (model.m_safety == 0 || model.m_safety == 1 || model.m_safety == 4) {
            AddRange(outputs, kDigitalOutput, 1, 4, 12, kCfgOutput, 0, 21);
        }
        if (io_extension) {
            AddRange(outputs, kDigitalOutput, 5, 6, 16, kCfgOutput, 0, 22);
            AddRange(outputs, kDigitalOutput, 7, 8, 18, kCfgOutputHighSide, 0, 22);
        }
        AddRange(outputs, kDigitalOutput, 9, 9, 20, kCfgOutput, 0, 21);
        if (io_extension) {
            AddRange(bidirectional, kDigitalBidirectional, 1, 2, 21, 0, 3, 22);
        }
        if (third_feedback) {
            AddRange(bidirectional, kDigitalBidirectional, 3, 4, 23, 0, 7, 23);
            AddRange(bidirectional, kDigitalBidirectional, 5, 5, 25, kCfgIndex, 7, 23);
            AddRange(bidirectional, kDigitalBidirectional, 6, 6, 26, 0, 0, 23);
        }
        default_fault_output = 9;
    } else if (model.m_is_orvane) {
        AddRange(inputs, kDigitalInput, 1, 2, 0, kCfgInputFast, 0, 21);
        AddRange(inputs, kDigitalInput, 3, 4, 2, kCfgInput, 0, 21);
        AddRange(outputs, kDigitalOutput, 1, 2, 12, kCfgOutput, 0, 21);
        default_fault_output = 2;
    } else if (model.m_is_slice) {
        AddRange(inputs, kDigitalInput, 1, 2, 0, kCfgInputFast, 0, 52);
        AddRange(inputs, kDigitalInput, 3, 3, 2, kCfgInput, 0, 52);
        AddRange(inputs, kDigitalInput, 4, 5, 3, kCfgInputFast, 0, 52);
        AddRange(inputs, kDigitalInput, 6, 6, 5, kCfgInput, 0, 52);
        AddRange(outputs, kDigitalOutput, 1, 6, 6, kCfgOutput, 0, 52);
        if (model.m_option_bundle == kBundleFeedback) {
            AddRange(bidirectional, kDigitalBidirectional, 1, 2, 12, 0, 7, 55);
            AddRange(bidirectional, kDigitalBidirectional, 3, 3, 14, kCfgIndex, 7, 55);
            AddRange(bidirectional, kDigitalBidirectional, 4, 4, 15, 0, 0, 55);
            AddRange(bidirectional, kDigitalBidirectional, 5, 6, 16, 0, 7, 56);
            AddRange(bidirectional, kDigitalBidirectional, 7, 7, 18, kCfgIndex, 7, 56);
            AddRange(bidirectional, kDigitalBidirectional, 8, 8, 19, 0, 0, 56);
        }
        default_fault_output = 0;
    } else if (model.m_is_central_supply) {
        AddRange(inputs, kDigitalInput, 1, 2, 0, kCfgInputFast, 0, 43);
        AddRange(inputs, kDigitalInput, 3, 3, 2, kCfgInput, 0, 43);
        AddRange(outputs, kDigitalOutput, 1, 1, 12, kCfgOutput, 0, 43);
        AddRange(outputs, kDigitalOutput, 2, 2, 20, kCfgOutput, 0, 43);
        default_fault_output = 2;
    }

    std::vector<DigitalIoEntry> channels = inputs;
    channels.insert(channels.end(), outputs.begin(), outputs.end());
    channels.insert(channels.end(), bidirectional.begin(), bidirectional.end());

    Add("DigitalIo.Count", TypeU8, One(static_cast<std::uint32_t>(channels.size())));
    Add("DigitalIo.Type", TypeU8, ToTexts(Column(channels, &DigitalIoEntry::Type)));
    Add("DigitalIo.Id", TypeU8, ToTexts(Column(channels, &DigitalIoEntry::Id)));
    Add("DigitalIo.BitOffset", TypeU8, ToTexts(Column(channels, &DigitalIoEntry::BitOffset)));
    Add("DigitalIo.Cfg", TypeU32, ToTexts(Column(channels, &DigitalIoEntry::Cfg)));
    Add("DigitalIo.HwTypes", TypeU32, ToTexts(Column(channels, &DigitalIoEntry::HwTypes)));
    Add("DigitalIo.ConnectorId", TypeU8, ToTexts(Column(channels, &DigitalIoEntry::ConnectorId)));
    Add("DigitalIo.DefaultFaultOutput", TypeU8, One(default_fault_output));
}

void CEdsGenCtrlParams::AddAnalogParameters()
{
    if (!Model().m_is_standard) {
        Add("AnalogInput.Count", TypeU8, {"0"});
        Add("AnalogOutput.Count", TypeU8, {"0"});
        return;
    }
    std::vector<std::uint8_t> ids{1};
    std::vector<std::uint8_t> fpga_indexes{0};
    if (HasIoExtension()) {
        ids.push_back(2);
        fpga_indexes.push_back(1);
    }
    const std::size_t n = ids.size();
    AddAnalogGroup("AnalogInput", ids, fpga_indexes, std::vector<double>(n, 1.0),
                   std::vector<double>(n, 0.0));
    AddAnalogGroup("AnalogOutput", ids, fpga_indexes, std::vector<double>(n, kAnalogOutputScale),
                   std::vector<double>(n, kAnalogOutputOffset));
}

void CEdsGenCtrlParams::AddAnalogGroup(const std::string& prefix,
                                       const std::vector<std::uint8_t>& ids,
                                       const std::vector<std::uint8_t>& fpga_indexes,
                                       const std::vector<double>& scales,
                                       const std::vector<double>& offsets)
{
    const int scale_precision = prefix == "AnalogInput" ? 6 : 15;
    Add(prefix + ".Count", TypeU8, One(static_cast<std::uint32_t>(ids.size())));
    Add(prefix + ".Id", TypeU8, ToTexts(ids));
    Add(prefix + ".FpgaIndex", TypeU8, ToTexts(fpga_indexes));
    Add(prefix + ".CalScale", TypeDouble, ToTexts(scales, scale_precision));
    Add(prefix + ".CalOffset", TypeDouble, ToTexts(offsets, 6));
}

void CEdsGenCtrlParams::AddFeedbackParameters()
{
    const CModelNumber& model = Model();
    std::vector<FeedbackEntry> entries;
    if (model.m_is_standard) {
        entries.push_back({1, 1, 100, 0, 1});
        if (model.m_axis_count == 2) {
            entries.push_back({2, 2, 100, 0, 1});
        } else if (model.m_axis_count == 1 && HasSecondBrake()) {
            entries.push_back({2, 5, 100, 0, 1});
        }
        if (HasThirdFeedback()) {
            entries.push_back({3, 23, 100, 180, 2});
        }
        entries.push_back({4, 21, 100, 0, 4});
        if (HasIoExtension()) {
            entries.push_back({5, 22, 100, 0, 3});
        }
    } else if (model.m_is_orvane) {
        entries.push_back({1, 1, 100, 0, 1});
        entries.push_back({2, 21, 100, 0, 4});
    } else if (model.m_is_slice) {
        entries.push_back({1, 53, 100, 0, 1});
        entries.push_back({2, 54, 100, 0, 1});
        if (model.m_option_bundle == kBundleFeedback) {
            entries.push_back({3, 55, 0, 0, 7});
            entries.push_back({4, 56, 0, 0, 7});
        }
    }

    Add("Feedback.Count", TypeU8, One(static_cast<std::uint32_t>(entries.size())));
    if (entries.empty()) {
        return;
    }
    Add("Feedback.Id", TypeU8, ToTexts(Column(entries, &FeedbackEntry::Id)));
    Add("Feedback.ConnectorId", TypeU8, ToTexts(Column(entries, &FeedbackEntry::ConnectorId)));
    Add("Feedback.ResolverSineCalibrationGainPct", TypeDouble,
        ToTexts(Column(entries, &FeedbackEntry::SineCalibrationGainPct), 6));
    Add("Feedback.ResolverPhaseAdj", TypeDouble, ToTexts(Column(entries, &FeedbackEntry::PhaseAdj), 6));
    Add("Feedback.CircuitType", TypeU8, ToTexts(Column(entries, &FeedbackEntry::CircuitType)));
}

void CEdsGenCtrlParams::AddEeoParameters()
{
    const CModelNumber& model = Model();
    std::vector<EeoEntry> entries;
    if (model.m_is_standard) {
        if (HasThirdFeedback()) {
            entries.push_back({1, 23, 3, 4, 5});
        }
        if (HasIoExtension() || model.m_axis_count == 2) {
            entries.push_back({2, 22, 1, 2, 0});
        }
    } else if (model.m_is_slice && model.m_option_bundle == kBundleFeedback) {
        entries.push_back({1, 55, 1, 2, 3});
        entries.push_back({2, 56, 5, 6, 7});
    }

    Add("EEO.Count", TypeU8, One(static_cast<std::uint32_t>(entries.size())));
    if (entries.empty()) {
        return;
    }
    Add("EEO.Id", TypeU8, ToTexts(Column(entries, &EeoEntry::Id)));
    Add("EEO.ConnectorId", TypeU8, ToTexts(Column(entries, &EeoEntry::ConnectorId)));
    Add("EEO.AId", TypeU8, ToTexts(Column(entries, &EeoEntry::AId)));
    Add("EEO.BId", TypeU8, ToTexts(Column(entries, &EeoEntry::BId)));
    Add("EEO.ZId", TypeU8, ToTexts(Column(entries, &EeoEntry::ZId)));
}

void CEdsGenCtrlParams::AddFieldbusMacParameters()
{
    const char fieldbus = Model().m_fieldbus;
    if (fieldbus != kFieldbusEtherNetIp && fieldbus != kFieldbusProfinet) {
        return;
    }
    Add("FieldbusMAC.Count", TypeU8, {"3"});
    Add("FieldbusMAC.Address", TypeMacAddress, Repeat(kEdsGenCtrlParamsZeroMac, 3));
}

void CEdsGenCtrlParams::AddFanParameters()
{
    const CModelNumber& model = Model();
    std::size_t fans = 0;
    const char* sensor_mask = "";
    if (model.m_is_slice) {
        if (model.m_axis_count == 1 && model.m_current == kFifthRating) {
            fans = 1;
        } else if (model.m_axis_count == 2 && model.m_current == kThirdRating) {
            fans = 2;
        }
        sensor_mask = "7";
    } else if (model.m_is_central_supply) {
        fans = 1;
        sensor_mask = "241";
    }
    if (fans == 0) {
        return;
    }
    Add("Fan", TypeU8, One(static_cast<std::uint32_t>(fans)));
    Add("FanMinDutyCycle", TypeU8, Repeat("25", fans));
    Add("FanDecelTime", TypeU8, Repeat("20", fans));
    Add("FanTempSensors", TypeU16, Repeat(sensor_mask, fans));
    Add("FanDutyOverSpeedRatio", TypeU16, Repeat("25", fans));
}
} // namespace EdsGenerator
