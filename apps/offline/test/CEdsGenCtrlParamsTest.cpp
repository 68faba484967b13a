#include "BuildModelStringList.h"
#include "CModelNumber.h"
#include "EdsGenerator/CEdsGenCtrlParams.h"
#include "EdsGenerator/CParameter.h"
#include "EdsTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{
using namespace EdsGenerator;
using EdsTest::ErrorText;
using EdsTest::Find;
using EdsTest::Names;
using EdsTest::Values;
using Texts = std::vector<std::string>;

constexpr const char* kMac = "00-00-00-00-00-00";

// The position of a name in the set (size when absent).
std::size_t IndexOf(const CParameterFile& set, const std::string& name)
{
    const auto names = Names(set);
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(CtrlFactoryParams, FirstListModelInOrder)
{
    const CModelNumber model(BuildModelStringList().front());
    const CEdsGenCtrlParams set(model, kMac);
    EXPECT_EQ(set.SetName(), "CtrlFactoryParams");
    EXPECT_EQ(set.SetKind(), 0);
    const Texts expected_names{
        "MACAddress", "SerialNumber", "BoardSerialNumber", "BoardPartNumber", "BoardRevNumber",
        "ModelNumber", "ShortModelNumber", "TempSensor.Count", "TempSensor.Id", "TempSensor.Type",
        "TempSensor.a0", "TempSensor.a1", "TempSensor.a2", "TempSensor.a3", "TempSensor.Name",
        "FanFullSpeed", "FanLowSpeed", "TemperatureFault", "WriteLock", "HardwareRevision",
        "ProductionMode", "TemperatureWarning", "PushbuttonCount", "BoardType", "DisplayType",
        "BrakeType", "BrakeInvertPwm", "BrakeCount", "AxisCount", "FeatureSelection",
        "SimulatedHwBits", "DevBits", "DigitalIo.Count", "DigitalIo.Type", "DigitalIo.Id",
        "DigitalIo.BitOffset", "DigitalIo.Cfg", "DigitalIo.HwTypes", "DigitalIo.ConnectorId",
        "DigitalIo.DefaultFaultOutput", "AnalogInput.Count", "AnalogOutput.Count", "SafetyType",
        "FpgaType", "IoPowerPin", "Feedback.Count", "Feedback.Id", "Feedback.ConnectorId",
        "Feedback.ResolverSineCalibrationGainPct", "Feedback.ResolverPhaseAdj",
        "Feedback.CircuitType", "EEO.Count"};
    EXPECT_EQ(Names(set), expected_names);

    const std::pair<const char*, Texts> values[] = {
        {"ModelNumber", {model.m_model_number}},
        {"ShortModelNumber", {"VRX7T-O-E-A"}},
        {"PushbuttonCount", {"1"}},
        {"BoardType", {"4"}},
        {"DisplayType", {"0"}},
        {"BrakeType", {"1"}},
        {"BrakeCount", {"1"}},
        {"AxisCount", {"1"}},
        {"FeatureSelection", {"18"}},
        {"SimulatedHwBits", {"0"}},
        {"SafetyType", {"0"}},
        {"FpgaType", {"30"}},
        {"DigitalIo.Count", {"6"}},
        {"DigitalIo.Type", {"1", "1", "1", "1", "2", "2"}},
        {"DigitalIo.Id", {"1", "2", "3", "4", "1", "2"}},
        {"DigitalIo.BitOffset", {"0", "1", "2", "3", "12", "13"}},
        {"DigitalIo.Cfg", {"100", "100", "98", "98", "128", "128"}},
        {"DigitalIo.ConnectorId", {"21", "21", "21", "21", "21", "21"}},
        {"DigitalIo.DefaultFaultOutput", {"2"}},
        {"AnalogInput.Count", {"0"}},
        {"AnalogOutput.Count", {"0"}},
        {"Feedback.Count", {"2"}},
        {"Feedback.Id", {"1", "2"}},
        {"Feedback.ConnectorId", {"1", "21"}},
        {"Feedback.ResolverSineCalibrationGainPct", {"100", "100"}},
        {"Feedback.ResolverPhaseAdj", {"0", "0"}},
        {"Feedback.CircuitType", {"1", "4"}},
        {"EEO.Count", {"0"}},
    };
    for (const auto& [name, texts] : values) {
        EXPECT_EQ(Values(set, name), texts) << name;
    }
    EXPECT_EQ(Find(set, "MACAddress")->Data(), std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(Find(set, "IoPowerPin")->Data(),
              (std::vector<std::uint8_t>{0x1B, 0, 0, 0, 0x62, 0, 0, 0}));
    EXPECT_EQ(Find(set, "TempSensor.Name")->Data(),
              (std::vector<std::uint8_t>{'C', 'o', 'n', 't', 'r', 'o', 'l', 0}));
    EXPECT_EQ(Find(set, "FeatureSelection")->Data(), (std::vector<std::uint8_t>{18, 0, 0, 0}));
    EXPECT_TRUE(set.IsUnitSpecific(*Find(set, "Feedback.ResolverPhaseAdj")));
    EXPECT_FALSE(set.IsUnitSpecific(*Find(set, "BoardType")));
}

TEST(CtrlFactoryParams, StandardDualAxisBaseBundle)
{
    const CEdsGenCtrlParams set(CModelNumber("VRX7T-SPE-2V03D-A100-0000"), kMac);
    EXPECT_EQ(Values(set, "DisplayColorOrderOverride"), Texts{"0"});
    EXPECT_EQ(Values(set, "PushbuttonCount"), Texts{"2"});
    EXPECT_EQ(Values(set, "BoardType"), Texts{"2"});
    EXPECT_LT(IndexOf(set, "AxisCount"), IndexOf(set, "BrakeCount"));
    EXPECT_EQ(Values(set, "BrakeCount"), Texts{"2"});
    EXPECT_EQ(Values(set, "DigitalIo.Count"), Texts{"23"});
    EXPECT_EQ(Values(set, "DigitalIo.Id"),
              (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "1", "2", "3",
                     "4", "5", "6", "7", "8", "9", "1", "2"}));
    EXPECT_EQ(Values(set, "DigitalIo.HwTypes").back(), "3");
    EXPECT_EQ(Values(set, "DigitalIo.DefaultFaultOutput"), Texts{"9"});
    EXPECT_EQ(Values(set, "AnalogInput.Id"), (Texts{"1", "2"}));
    EXPECT_EQ(Values(set, "AnalogInput.CalScale"), (Texts{"1", "1"}));
    EXPECT_EQ(Values(set, "AnalogOutput.FpgaIndex"), (Texts{"0", "1"}));
    EXPECT_EQ(Values(set, "AnalogOutput.CalScale"),
              (Texts{"0.155384649423972", "0.155384649423972"}));
    EXPECT_EQ(Values(set, "AnalogOutput.CalOffset"), (Texts{"5000", "5000"}));
    EXPECT_EQ(Values(set, "Feedback.Id"), (Texts{"1", "2", "4", "5"}));
    EXPECT_EQ(Values(set, "Feedback.ConnectorId"), (Texts{"1", "2", "21", "22"}));
    EXPECT_EQ(Values(set, "EEO.Count"), Texts{"1"});
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"EEO.Id", "2"}, {"EEO.ConnectorId", "22"}, {"EEO.AId", "1"}, {"EEO.BId", "2"},
             {"EEO.ZId", "0"}}) {
        EXPECT_EQ(Values(set, name), Texts{value}) << name;
    }
    // The analog groups come between the digital group and the safety type.
    EXPECT_LT(IndexOf(set, "DigitalIo.DefaultFaultOutput"), IndexOf(set, "AnalogInput.Count"));
    EXPECT_LT(IndexOf(set, "AnalogOutput.CalOffset"), IndexOf(set, "SafetyType"));
}

TEST(CtrlFactoryParams, StandardSingleAxisFeedbackBundleWithSafeMotionMonitor)
{
    const CModelNumber model("VRX7T-SPE-2V06S-A2F0-0000");
    ASSERT_EQ(model.m_option_configuration, 5);
    const CEdsGenCtrlParams set(model, kMac);
    EXPECT_EQ(Values(set, "BrakeCount"), Texts{"2"});
    EXPECT_LT(IndexOf(set, "BrakeCount"), IndexOf(set, "AxisCount"));
    const auto ids = Values(set, "DigitalIo.Id");
    const auto types = Values(set, "DigitalIo.Type");
    Texts outputs;
    Texts bidirectional;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (types[i] == "2") {
            outputs.push_back(ids[i]);
        } else if (types[i] == "3") {
            bidirectional.push_back(ids[i]);
        }
    }
    EXPECT_EQ(outputs, (Texts{"5", "6", "7", "8", "9"}));
    EXPECT_EQ(bidirectional, (Texts{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Values(set, "DigitalIo.Cfg")[ids.size() - 2], "16384");
    EXPECT_EQ(Values(set, "SafetyType"), Texts{"1"});
    EXPECT_EQ(Values(set, "Feedback.Id"), (Texts{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Values(set, "Feedback.ConnectorId"), (Texts{"1", "5", "23", "21", "22"}));
    EXPECT_EQ(Values(set, "Feedback.ResolverPhaseAdj"), (Texts{"0", "0", "180", "0", "0"}));
    EXPECT_EQ(Values(set, "EEO.Id"), (Texts{"1", "2"}));
    EXPECT_EQ(Values(set, "EEO.ZId"), (Texts{"5", "0"}));
}

TEST(CtrlFactoryParams, StandardSingleAxisNoFieldbusBaseBundle)
{
    const CEdsGenCtrlParams set(CModelNumber("VRX7T-SPN-2V03S-A100-0000"), kMac);
    EXPECT_EQ(Values(set, "FeatureSelection"), Texts{"16"});
    EXPECT_EQ(Values(set, "FpgaType"), Texts{"29"});
    EXPECT_EQ(Values(set, "BrakeCount"), Texts{"1"});
    EXPECT_EQ(Values(set, "DigitalIo.Count"), Texts{"13"});
    EXPECT_EQ(Values(set, "AnalogInput.Count"), Texts{"1"});
    EXPECT_EQ(Values(set, "AnalogOutput.Count"), Texts{"1"});
    EXPECT_EQ(Values(set, "Feedback.Id"), (Texts{"1", "4"}));
    EXPECT_EQ(Values(set, "EEO.Count"), Texts{"0"});
    EXPECT_EQ(Find(set, "EEO.Id"), nullptr);
    EXPECT_EQ(Find(set, "Fan"), nullptr);
}

TEST(CtrlFactoryParams, CentralPowerSupply)
{
    const CEdsGenCtrlParams set(CModelNumber("VRX7T-LCE-4V10Z-A000-0000"), kMac);
    EXPECT_EQ(Find(set, "BrakeType"), nullptr);
    EXPECT_EQ(Find(set, "BrakeInvertPwm"), nullptr);
    EXPECT_EQ(Find(set, "SafetyType"), nullptr);
    EXPECT_LT(IndexOf(set, "AxisCount"), IndexOf(set, "BrakeCount"));
    EXPECT_EQ(Values(set, "AxisCount"), Texts{"0"});
    EXPECT_EQ(Values(set, "BrakeCount"), Texts{"0"});
    EXPECT_EQ(Values(set, "BoardType"), Texts{"40"});
    EXPECT_EQ(Values(set, "DisplayColorOrderOverride"), Texts{"0"});
    EXPECT_EQ(Values(set, "FeatureSelection"), Texts{"18"});
    EXPECT_EQ(Values(set, "FpgaType"), Texts{"30"});
    EXPECT_EQ(Values(set, "SimulatedHwBits"), Texts{"0"});
    EXPECT_EQ(Values(set, "DigitalIo.Count"), Texts{"5"});
    EXPECT_EQ(Values(set, "DigitalIo.BitOffset"), (Texts{"0", "1", "2", "12", "20"}));
    EXPECT_EQ(Values(set, "Feedback.Count"), Texts{"0"});
    EXPECT_EQ(Find(set, "Feedback.Id"), nullptr);
    const Texts fan_group{"Fan", "FanMinDutyCycle", "FanDecelTime", "FanTempSensors",
                          "FanDutyOverSpeedRatio"};
    const auto names = Names(set);
    EXPECT_EQ(Texts(names.end() - 5, names.end()), fan_group);
    EXPECT_EQ(Values(set, "Fan"), Texts{"1"});
    EXPECT_EQ(Values(set, "FanTempSensors"), Texts{"241"});

    const CEdsGenCtrlParams unpowered(CModelNumber("VRX7T-LCE-0V00Z-A000-0000"), kMac);
    EXPECT_EQ(Values(unpowered, "SimulatedHwBits"), Texts{"3"});
}

TEST(CtrlFactoryParams, SliceDriveFansAndFeedbackBundle)
{
    const CEdsGenCtrlParams dual(CModelNumber("VRX7T-LDS-2V12D-A1F0-0000"), kMac);
    EXPECT_EQ(Values(dual, "BoardType"), Texts{"3"});
    EXPECT_EQ(Values(dual, "FeatureSelection"), Texts{"18"});
    EXPECT_EQ(Values(dual, "Fan"), Texts{"2"});
    EXPECT_EQ(Values(dual, "FanTempSensors"), (Texts{"7", "7"}));
    EXPECT_EQ(Values(dual, "FanDecelTime"), (Texts{"20", "20"}));
    EXPECT_EQ(Values(dual, "DigitalIo.Count"), Texts{"20"});
    EXPECT_EQ(Values(dual, "DigitalIo.DefaultFaultOutput"), Texts{"0"});
    EXPECT_EQ(Values(dual, "Feedback.ConnectorId"), (Texts{"53", "54", "55", "56"}));
    EXPECT_EQ(Values(dual, "EEO.ZId"), (Texts{"3", "7"}));

    const CEdsGenCtrlParams single(CModelNumber("VRX7T-LDS-2V40S-A300-0000"), kMac);
    EXPECT_EQ(Values(single, "Fan"), Texts{"1"});
    EXPECT_EQ(Values(single, "BrakeCount"), Texts{"2"}); // safe motion monitor
    EXPECT_EQ(Values(single, "DigitalIo.Count"), Texts{"12"});
    EXPECT_EQ(Values(single, "EEO.Count"), Texts{"0"});

    const CEdsGenCtrlParams no_fan(CModelNumber("VRX7T-LDS-2V12S-A100-0000"), kMac);
    EXPECT_EQ(Find(no_fan, "Fan"), nullptr);
    EXPECT_EQ(Values(no_fan, "BrakeCount"), Texts{"1"});
}

TEST(CtrlFactoryParams, EthernetFieldbusesGetMacAddresses)
{
    const CEdsGenCtrlParams profinet(CModelNumber("VRX7T-SPP-2V03S-A100-0000"), kMac);
    EXPECT_EQ(Values(profinet, "FeatureSelection"), Texts{"80"});
    EXPECT_EQ(Values(profinet, "FpgaType"), Texts{"40"});
    EXPECT_EQ(Values(profinet, "FieldbusMAC.Count"), Texts{"3"});
    EXPECT_EQ(Find(profinet, "FieldbusMAC.Address")->Data(), std::vector<std::uint8_t>(18, 0));

    const CEdsGenCtrlParams ethernet_ip(CModelNumber("VRX7T-SPI-2V03S-A100-0000"), kMac);
    EXPECT_EQ(Values(ethernet_ip, "FeatureSelection"), Texts{"20"});
    EXPECT_EQ(Values(ethernet_ip, "FpgaType"), Texts{"29"});
    EXPECT_EQ(Names(ethernet_ip).back(), "FieldbusMAC.Address");

    const CEdsGenCtrlParams canopen(CModelNumber("VRX7T-SPC-2V03S-A100-0000"), kMac);
    EXPECT_EQ(Values(canopen, "FeatureSelection"), Texts{"24"});
    EXPECT_EQ(Find(canopen, "FieldbusMAC.Count"), nullptr);
}

TEST(CtrlFactoryParams, Refusals)
{
    const std::string orvane = BuildModelStringList().front();
    EXPECT_EQ(ErrorText<std::runtime_error>(
                  [&] { CEdsGenCtrlParams set(CModelNumber(orvane), "00-11-22"); }),
              "Failed parsing MAC 00-11-22");

    CModelNumber untyped;
    untyped.m_model_number = "X";
    untyped.m_fieldbus = 'E';
    EXPECT_EQ(ErrorText<std::runtime_error>([&] { CEdsGenCtrlParams set(untyped, kMac); }),
              "Can not determine BoardType for X");

    CModelNumber no_fieldbus(orvane);
    no_fieldbus.m_fieldbus = 'Q';
    EXPECT_EQ(ErrorText<std::runtime_error>([&] { CEdsGenCtrlParams set(no_fieldbus, kMac); }),
              "Unknown model fieldbus character in model number: " + orvane);
}
} // namespace
