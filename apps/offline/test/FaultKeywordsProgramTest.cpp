// The fault, warning and fault-history keywords of a started drive (default
// model) over telnet: the answers of a drive without faults, the three
// listings line for line against the tables kept here (with a maintainer
// role), and the motor temperature keywords.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CAxis.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "COffline.h"
#include "CodeShowingDisplay.h"
#include "TelnetClient.h"

namespace {

constexpr auto kFaultKeywordsProgramTimeout = std::chrono::seconds(20);

struct SFaultLine
{
    int number;
    const char* reaction;
    const char* text;
};
struct SWarningLine
{
    int number;
    const char* text;
};

// Every fault in listing order: by source, feedback channels FB1 to FB5 in turn.
const SFaultLine FAULTS[] = {
    {1100, "Disable", "NV memory data."},
    {1101, "Disable", "Flash directory error."},
    {3000, "Controlled Stop", "Issued command timed out."},
    {3001, "Disable", "Failed to default parameters."},
    {3002, "Disable", "Internal firmware error."},
    {3005, "Controlled Stop", "Thread watchdog."},
    {3008, "Disable", "16 kHz loop timing above threshold."},
    {6000, "Dynamic Brake", "Over speed."},
    {5514, "Disable", "Wake and Shake - Limit switch hit."},
    {2018, "Disable", "Broken wire connection to motor."},
    {2001, "Controlled Stop", "Drive foldback."},
    {2017, "Controlled Stop", "Motor foldback."},
    {2002, "Disable", "Output over current."},
    {2003, "Disable", "Current sensor short circuit."},
    {5515, "Disable", "Wake and Shake not supported for gantry configurations."},
    {6001, "Controlled Stop", "Following error magnitude fault."},
    {5516, "Disable", "Wake and Shake is not supported when IL.OFFSET is non-zero."},
    {6009, "Dynamic Brake", "Sensorless control fault."},
    {2004, "Disable", "Iu current offset fault."},
    {2005, "Disable", "Iv current offset fault."},
    {5500, "Disable", "Wake and Shake: Insufficient movement."},
    {5501, "Disable", "Wake and Shake: Excess movement."},
    {5502, "Disable", "Wake and Shake: Fine-coarse delta too large."},
    {5503, "Disable", "Wake and Shake: Over speed."},
    {5504, "Disable", "Wake and Shake: Loop angle delta too large."},
    {7015, "Controlled Stop", "Fieldbus velocity command too low."},
    {7016, "Controlled Stop", "Fieldbus velocity command too high."},
    {5505, "Disable", "Wake and Shake: Commutation not initialized."},
    {5506, "Disable", "Wake and Shake: Motor U phase missing."},
    {5507, "Disable", "Wake and Shake: Motor V phase missing."},
    {5508, "Disable", "Wake and Shake: Motor W phase missing."},
    {5509, "Disable", "Wake and Shake: Validating positive movement failed."},
    {5510, "Disable", "Wake and Shake: Validating negative movement failed."},
    {5511, "Disable", "Wake and Shake: Validating comm. angle timed out."},
    {5512, "Disable", "Wake and Shake: Validating comm. angle moved too far - Bad comm. angle."},
    {5513, "Disable", "Wake and Shake: Validating comm. angle required more than MOTOR.ICONT."},
    {6002, "Dynamic Brake", "Invalid commutation detected - Motor accelerating in the wrong direction. Motor phase may be incorrect."},
    {6003, "Dynamic Brake", "Instability during autotune."},
    {6004, "Disable", "Target position was overshot due to invalid motion task activation."},
    {5000, "Controlled Stop", "Motor overheated."},
    {5001, "Dynamic Brake", "Brake 1 current out of range."},
    {5002, "Dynamic Brake", "Brake 2 current out of range."},
    {5003, "Dynamic Brake", "Brake applied when it should be released."},
    {5004, "Controlled Stop", "Brake released when it should be applied."},
    {5006, "Controlled Stop", "Temperature sensor detected open circuit."},
    {5011, "Dynamic Brake", "Brake 1 under current."},
    {5012, "Dynamic Brake", "Brake 2 under current."},
    {5013, "Dynamic Brake", "Brake 1 over current."},
    {5014, "Dynamic Brake", "Brake 2 over current."},
    {2000, "Controlled Stop", "Vbus read is out of thresholds."},
    {1005, "Disable", "Unrecognized FPGA fault."},
    {2006, "Controlled Stop", "Bus over voltage."},
    {2007, "Controlled Stop", "Bus under voltage."},
    {2008, "Controlled Stop", "Bus capacitor overloaded."},
    {2009, "Controlled Stop", "Regen near capacity - Might not prevent over voltage."},
    {2010, "Controlled Stop", "Regen over power."},
    {2011, "Controlled Stop", "Voltage exceeds motors rating."},
    {2013, "Disable", "Regen short circuit."},
    {2014, "Controlled Stop", "AC input phase loss."},
    {2015, "Controlled Stop", "Bus over voltage FPGA."},
    {2016, "Disable", "Gate supply under voltage."},
    {2500, "Controlled Stop", "Control over temperature."},
    {2502, "Controlled Stop", "Control under temperature."},
    {2019, "Controlled Stop", "AC input power loss."},
    {2504, "Controlled Stop", "Regen over temperature."},
    {2505, "Controlled Stop", "Regen under temperature."},
    {2020, "Disable", "Initial DC bus above regen threshold."},
    {1000, "Disable", "Firmware and FPGA versions are not compatible."},
    {1001, "Disable", "Power board type mismatch detected."},
    {1002, "Disable", "Power board communication fault."},
    {1003, "Disable", "Power board FPGA not configured."},
    {1006, "Disable", "FPGA cyclic read fault."},
    {1011, "Disable", "Drive in fallback after crash."},
    {1102, "Disable", "Identity read failed."},
    {1103, "Disable", "Invalid MAC Address."},
    {1104, "Disable", "Power board factory settings file read failed."},
    {1105, "Disable", "Power board updateable settings file read failed."},
    {1106, "Disable", "Failure reading control board FPGA EDS file."},
    {1107, "Disable", "Power board resident FPGA not valid."},
    {1108, "Disable", "Power board operational FPGA not valid."},
    {1109, "Disable", "Failure reading power board FPGA EDS."},
    {1004, "Disable", "Failed to initialize the system."},
    {1007, "Disable", "A factory Tessaform model failed to load."},
    {1008, "Disable", "A user Tessaform model failed to load. See TF.FAULTS for more info."},
    {1009, "Disable", "Internal firmware error."},
    {1010, "Disable", "Controlled stop failed."},
    {2012, "Disable", "Power stage fault."},
    {2501, "Controlled Stop", "Power board over temperature"},
    {2503, "Controlled Stop", "Power board under temperature"},
    {3004, "Disable", "Operation in position mode with halls-only feedback not allowed."},
    {3006, "Controlled Stop", "Action table fault."},
    {3098, "Controlled Stop", "Test fault 1."},
    {3099, "Controlled Stop", "Test fault 2."},
    {6005, "Disable", "Emergency timeout occurred."},
    {6006, "Disable", "Current home mode requires HOME.IPEAK to be set."},
    {6028, "Controlled Stop", "Gearing feedback source is invalid."},
    {6007, "None", "Gantry master faulted"},
    {6008, "None", "Gantry slave faulted"},
    {6029, "Disable", "Gantry position error fault."},
    {5005, "Disable", "Motor parameters setup incomplete."},
    {5100, "Disable", "IL.FBSOURCE has unidentified feedback selected."},
    {5101, "Disable", "VL.FBSOURCE has unidentified feedback selected."},
    {5102, "Disable", "PL.FBSOURCE has unidentified feedback selected."},
    {9000, "Disable", "Safe torque off."},
    {5103, "Disable", "Sensorless control only available in velocity mode."},
    {3500, "Controlled Stop", "EEO faulted."},
    {7003, "Controlled Stop", "PLL failed to acquire lock."},
    {7004, "Controlled Stop", "PLL lost lock."},
    {7005, "Controlled Stop", "Fieldbus cyclic setpoints missing."},
    {7006, "Controlled Stop", "Fieldbus initialization failed."},
    {7000, "Controlled Stop", "Fieldbus communication lost."},
    {7001, "Controlled Stop", "Fieldbus sync frames lost."},
    {7002, "Controlled Stop", "Fieldbus heartbeat lost."},
    {7007, "Controlled Stop", "Sign of life error counter exceeded threshold."},
    {7100, "Controlled Stop", "Modbus watchdog timer expired."},
    {7101, "Controlled Stop", "Modbus keepalive detected connection loss."},
    {7008, "Controlled Stop", "Telegram configuration invalid."},
    {7009, "Controlled Stop", "Fieldbus shutdown."},
    {7011, "Controlled Stop", "EtherCAT synchronisation error."},
    {7013, "Controlled Stop", "Fieldbus cyclic setpoint buffer overrun."},
    {7019, "Controlled Stop", "Fieldbus position setpoints took too long to be updated."},
    {4100, "Dynamic Brake", "Feedback: Parity fault."},
    {4101, "Dynamic Brake", "Feedback: Overrun fault."},
    {4102, "Dynamic Brake", "Feedback: Framing fault."},
    {4103, "Dynamic Brake", "Feedback: CRC fault."},
    {4104, "Dynamic Brake", "Feedback: Communication timeout fault."},
    {4105, "Dynamic Brake", "Feedback: Initialization sequence fault."},
    {4106, "Dynamic Brake", "Feedback: Temperature fault."},
    {4107, "Dynamic Brake", "Feedback: Battery fault."},
    {4108, "Dynamic Brake", "Feedback: Sensor fault."},
    {4109, "Dynamic Brake", "Feedback: Device unique fault 0."},
    {4110, "Dynamic Brake", "Feedback: Device unique fault 1."},
    {4111, "Dynamic Brake", "Feedback: Analog signal fault."},
    {4112, "Dynamic Brake", "Feedback: Broken wire fault."},
    {4113, "Dynamic Brake", "Feedback: Power supply fault."},
    {4114, "Dynamic Brake", "Feedback: Illegal hall state (111, 000)."},
    {4120, "Dynamic Brake", "Feedback: Safety fault."},
    {4121, "Dynamic Brake", "Feedback: Watchdog fault."},
    {4115, "Dynamic Brake", "Failed to set feedback type."},
    {4116, "Dynamic Brake", "Failed to read motor parameters from feedback device."},
    {4117, "Dynamic Brake", "SFA communication fault."},
    {4118, "Dynamic Brake", "SFA over current."},
    {4119, "Dynamic Brake", "SFA under voltage."},
    {4122, "Dynamic Brake", "Unrecognized feedback fault."},
    {4123, "Disable", "SFA resident FPGA not valid."},
    {4124, "Disable", "SFA operational FPGA not valid."},
    {4125, "Disable", "SFA FPGA file read failed."},
    {4126, "Disable", "SFA factory file read failed."},
    {4127, "Disable", "Firmware and SFA versions are not compatible."},
    {4128, "Disable", "Failed to restore multiturn bits."},
    {4129, "Disable", "Store multiturn requires an absolute feedback."},
    {4130, "Disable", "SFA model does not support feedback type."},
    {4200, "Dynamic Brake", "Feedback: Parity fault."},
    {4201, "Dynamic Brake", "Feedback: Overrun fault."},
    {4202, "Dynamic Brake", "Feedback: Framing fault."},
    {4203, "Dynamic Brake", "Feedback: CRC fault."},
    {4204, "Dynamic Brake", "Feedback: Communication timeout fault."},
    {4205, "Dynamic Brake", "Feedback: Initialization sequence fault."},
    {4206, "Dynamic Brake", "Feedback: Temperature fault."},
    {4207, "Dynamic Brake", "Feedback: Battery fault."},
    {4208, "Dynamic Brake", "Feedback: Sensor fault."},
    {4209, "Dynamic Brake", "Feedback: Device unique fault 0."},
    {4210, "Dynamic Brake", "Feedback: Device unique fault 1."},
    {4211, "Dynamic Brake", "Feedback: Analog signal fault."},
    {4212, "Dynamic Brake", "Feedback: Broken wire fault."},
    {4213, "Dynamic Brake", "Feedback: Power supply fault."},
    {4214, "Dynamic Brake", "Feedback: Illegal hall state (111, 000)."},
    {4220, "Dynamic Brake", "Feedback: Safety fault."},
    {4221, "Dynamic Brake", "Feedback: Watchdog fault."},
    {4215, "Dynamic Brake", "Failed to set feedback type."},
    {4216, "Dynamic Brake", "Failed to read motor parameters from feedback device."},
    {4217, "Dynamic Brake", "SFA communication fault."},
    {4218, "Dynamic Brake", "SFA over current."},
    {4219, "Dynamic Brake", "SFA under voltage."},
    {4222, "Dynamic Brake", "Unrecognized feedback fault."},
    {4223, "Disable", "SFA resident FPGA not valid."},
    {4224, "Disable", "SFA operational FPGA not valid."},
    {4225, "Disable", "SFA FPGA file read failed."},
    {4226, "Disable", "SFA factory file read failed."},
    {4227, "Disable", "Firmware and SFA versions are not compatible."},
    {4228, "Disable", "Failed to restore multiturn bits."},
    {4229, "Disable", "Store multiturn requires an absolute feedback."},
    {4230, "Disable", "SFA model does not support feedback type."},
    {4300, "Dynamic Brake", "Feedback: Parity fault."},
    {4301, "Dynamic Brake", "Feedback: Overrun fault."},
    {4302, "Dynamic Brake", "Feedback: Framing fault."},
    {4303, "Dynamic Brake", "Feedback: CRC fault."},
    {4304, "Dynamic Brake", "Feedback: Communication timeout fault."},
    {4305, "Dynamic Brake", "Feedback: Initialization sequence fault."},
    {4306, "Dynamic Brake", "Feedback: Temperature fault."},
    {4307, "Dynamic Brake", "Feedback: Battery fault."},
    {4308, "Dynamic Brake", "Feedback: Sensor fault."},
    {4309, "Dynamic Brake", "Feedback: Device unique fault 0."},
    {4310, "Dynamic Brake", "Feedback: Device unique fault 1."},
    {4311, "Dynamic Brake", "Feedback: Analog signal fault."},
    {4312, "Dynamic Brake", "Feedback: Broken wire fault."},
    {4313, "Dynamic Brake", "Feedback: Power supply fault."},
    {4314, "Dynamic Brake", "Feedback: Illegal hall state (111, 000)."},
    {4320, "Dynamic Brake", "Feedback: Safety fault."},
    {4321, "Dynamic Brake", "Feedback: Watchdog fault."},
    {4315, "Dynamic Brake", "Failed to set feedback type."},
    {4316, "Dynamic Brake", "Failed to read motor parameters from feedback device."},
    {4317, "Dynamic Brake", "SFA communication fault."},
    {4318, "Dynamic Brake", "SFA over current."},
    {4319, "Dynamic Brake", "SFA under voltage."},
    {4322, "Dynamic Brake", "Unrecognized feedback fault."},
    {4323, "Disable", "SFA resident FPGA not valid."},
    {4324, "Disable", "SFA operational FPGA not valid."},
    {4325, "Disable", "SFA FPGA file read failed."},
    {4326, "Disable", "SFA factory file read failed."},
    {4327, "Disable", "Firmware and SFA versions are not compatible."},
    {4328, "Disable", "Failed to restore multiturn bits."},
    {4329, "Disable", "Store multiturn requires an absolute feedback."},
    {4330, "Disable", "SFA model does not support feedback type."},
    {4400, "Dynamic Brake", "Feedback: Parity fault."},
    {4401, "Dynamic Brake", "Feedback: Overrun fault."},
    {4402, "Dynamic Brake", "Feedback: Framing fault."},
    {4403, "Dynamic Brake", "Feedback: CRC fault."},
    {4404, "Dynamic Brake", "Feedback: Communication timeout fault."},
    {4405, "Dynamic Brake", "Feedback: Initialization sequence fault."},
    {4406, "Dynamic Brake", "Feedback: Temperature fault."},
    {4407, "Dynamic Brake", "Feedback: Battery fault."},
    {4408, "Dynamic Brake", "Feedback: Sensor fault."},
    {4409, "Dynamic Brake", "Feedback: Device unique fault 0."},
    {4410, "Dynamic Brake", "Feedback: Device unique fault 1."},
    {4411, "Dynamic Brake", "Feedback: Analog signal fault."},
    {4412, "Dynamic Brake", "Feedback: Broken wire fault."},
    {4413, "Dynamic Brake", "Feedback: Power supply fault."},
    {4414, "Dynamic Brake", "Feedback: Illegal hall state (111, 000)."},
    {4420, "Dynamic Brake", "Feedback: Safety fault."},
    {4421, "Dynamic Brake", "Feedback: Watchdog fault."},
    {4415, "Dynamic Brake", "Failed to set feedback type."},
    {4416, "Dynamic Brake", "Failed to read motor parameters from feedback device."},
    {4417, "Dynamic Brake", "SFA communication fault."},
    {4418, "Dynamic Brake", "SFA over current."},
    {4419, "Dynamic Brake", "SFA under voltage."},
    {4422, "Dynamic Brake", "Unrecognized feedback fault."},
    {4423, "Disable", "SFA resident FPGA not valid."},
    {4424, "Disable", "SFA operational FPGA not valid."},
    {4425, "Disable", "SFA FPGA file read failed."},
    {4426, "Disable", "SFA factory file read failed."},
    {4427, "Disable", "Firmware and SFA versions are not compatible."},
    {4428, "Disable", "Failed to restore multiturn bits."},
    {4429, "Disable", "Store multiturn requires an absolute feedback."},
    {4430, "Disable", "SFA model does not support feedback type."},
    {4500, "Dynamic Brake", "Feedback: Parity fault."},
    {4501, "Dynamic Brake", "Feedback: Overrun fault."},
    {4502, "Dynamic Brake", "Feedback: Framing fault."},
    {4503, "Dynamic Brake", "Feedback: CRC fault."},
    {4504, "Dynamic Brake", "Feedback: Communication timeout fault."},
    {4505, "Dynamic Brake", "Feedback: Initialization sequence fault."},
    {4506, "Dynamic Brake", "Feedback: Temperature fault."},
    {4507, "Dynamic Brake", "Feedback: Battery fault."},
    {4508, "Dynamic Brake", "Feedback: Sensor fault."},
    {4509, "Dynamic Brake", "Feedback: Device unique fault 0."},
    {4510, "Dynamic Brake", "Feedback: Device unique fault 1."},
    {4511, "Dynamic Brake", "Feedback: Analog signal fault."},
    {4512, "Dynamic Brake", "Feedback: Broken wire fault."},
    {4513, "Dynamic Brake", "Feedback: Power supply fault."},
    {4514, "Dynamic Brake", "Feedback: Illegal hall state (111, 000)."},
    {4520, "Dynamic Brake", "Feedback: Safety fault."},
    {4521, "Dynamic Brake", "Feedback: Watchdog fault."},
    {4515, "Dynamic Brake", "Failed to set feedback type."},
    {4516, "Dynamic Brake", "Failed to read motor parameters from feedback device."},
    {4517, "Dynamic Brake", "SFA communication fault."},
    {4518, "Dynamic Brake", "SFA over current."},
    {4519, "Dynamic Brake", "SFA under voltage."},
    {4522, "Dynamic Brake", "Unrecognized feedback fault."},
    {4523, "Disable", "SFA resident FPGA not valid."},
    {4524, "Disable", "SFA operational FPGA not valid."},
    {4525, "Disable", "SFA FPGA file read failed."},
    {4526, "Disable", "SFA factory file read failed."},
    {4527, "Disable", "Firmware and SFA versions are not compatible."},
    {4528, "Disable", "Failed to restore multiturn bits."},
    {4529, "Disable", "Store multiturn requires an absolute feedback."},
    {4530, "Disable", "SFA model does not support feedback type."},
    {9002, "Disable", "SMM communication failed."},
    {9003, "Disable", "Incorrect safety card detected."},
    {9004, "Controlled Stop", "Safe torque off pulse and standard lines don't match."},
    {9005, "Controlled Stop", "Simultaneity fault: Safe torque off lines don't match each other."},
    {9006, "Controlled Stop", "SMM in failed state."},
    {9007, "Disable", "Safe brake parameters inconsistent."},
    {3100, "Disable", "Tessaform model contains a block with invalid configuration. See TF.FAULTS for more info."},
    {3101, "Disable", "A Tessaform model was made with an unsupported library. See TF.FAULTS for more info."},
    {3102, "Disable", "Tessaform models are missing motor torque block."},
};

// Every warning in table order.
const SWarningLine WARNINGS[] = {
    {1000, "Fan stalled"},
    {1500, "Drive in fallback"},
    {1501, "Test control board FPGA loaded"},
    {1502, "Test power board FPGA loaded"},
    {1503, "Test firmware loaded"},
    {2001, "Drive foldback imminent. Reduce load"},
    {2002, "Motor foldback imminent. Reduce load"},
    {2003, "Motor I2t load. Reduce load"},
    {2006, "Bus over voltage"},
    {2007, "Bus under voltage"},
    {2010, "Regen energy critical"},
    {2011, "No power on I/O 24V rail"},
    {2012, "Initial DC bus above regen threshold"},
    {2014, "AC input phase loss"},
    {2019, "AC input power loss"},
    {2500, "Control over temperature"},
    {2501, "Power board over temperature"},
    {2502, "Control under temperature"},
    {2503, "Power board under temperature"},
    {2504, "Regen over temperature"},
    {2505, "Regen under temperature"},
    {3001, "TCP/IP throttled"},
    {3007, "Action table error. See ACTION.ERRORS for more information"},
    {3101, "A Tessaform model has a configuration problem. See TF.WARNINGS for more info"},
    {3102, "Active Tessaform models do not contain torque blocks for all axes"},
    {3103, "Active Tessaform models contain more than one motor torque block for an axis"},
    {4100, "Feedback parity"},
    {4101, "Feedback overrun"},
    {4102, "Feedback framing"},
    {4103, "Feedback CRC"},
    {4104, "Feedback communication timeout"},
    {4105, "Feedback initialization sequence"},
    {4106, "Feedback temperature"},
    {4107, "Feedback battery"},
    {4108, "Feedback sensor"},
    {4109, "Feedback device-unique warning 0"},
    {4110, "Feedback device-unique warning 1"},
    {4111, "Gearing feedback source fault"},
    {4112, "Test SFA FPGA loaded"},
    {4131, "Feedback hall sequence invalid"},
    {4200, "Feedback parity"},
    {4201, "Feedback overrun"},
    {4202, "Feedback framing"},
    {4203, "Feedback CRC"},
    {4204, "Feedback communication timeout"},
    {4205, "Feedback initialization sequence"},
    {4206, "Feedback temperature"},
    {4207, "Feedback battery"},
    {4208, "Feedback sensor"},
    {4209, "Feedback device-unique warning 0"},
    {4210, "Feedback device-unique warning 1"},
    {4211, "Gearing feedback source fault"},
    {4212, "Test SFA FPGA loaded"},
    {4231, "Feedback hall sequence invalid"},
    {4300, "Feedback parity"},
    {4301, "Feedback overrun"},
    {4302, "Feedback framing"},
    {4303, "Feedback CRC"},
    {4304, "Feedback communication timeout"},
    {4305, "Feedback initialization sequence"},
    {4306, "Feedback temperature"},
    {4307, "Feedback battery"},
    {4308, "Feedback sensor"},
    {4309, "Feedback device-unique warning 0"},
    {4310, "Feedback device-unique warning 1"},
    {4311, "Gearing feedback source fault"},
    {4312, "Test SFA FPGA loaded"},
    {4331, "Feedback hall sequence invalid"},
    {4400, "Feedback parity"},
    {4401, "Feedback overrun"},
    {4402, "Feedback framing"},
    {4403, "Feedback CRC"},
    {4404, "Feedback communication timeout"},
    {4405, "Feedback initialization sequence"},
    {4406, "Feedback temperature"},
    {4407, "Feedback battery"},
    {4408, "Feedback sensor"},
    {4409, "Feedback device-unique warning 0"},
    {4410, "Feedback device-unique warning 1"},
    {4411, "Gearing feedback source fault"},
    {4412, "Test SFA FPGA loaded"},
    {4431, "Feedback hall sequence invalid"},
    {4500, "Feedback parity"},
    {4501, "Feedback overrun"},
    {4502, "Feedback framing"},
    {4503, "Feedback CRC"},
    {4504, "Feedback communication timeout"},
    {4505, "Feedback initialization sequence"},
    {4506, "Feedback temperature"},
    {4507, "Feedback battery"},
    {4508, "Feedback sensor"},
    {4509, "Feedback device-unique warning 0"},
    {4510, "Feedback device-unique warning 1"},
    {4511, "Gearing feedback source fault"},
    {4512, "Test SFA FPGA loaded"},
    {4531, "Feedback hall sequence invalid"},
    {5000, "Motor temperature high"},
    {5007, "Brake override active, but no brake configured"},
    {5008, "Brake override active"},
    {5103, "Sensorless control in velocity mode only"},
    {5500, "Wake and Shake configured or active"},
    {5515, "Wake and Shake is not supported for gantry configurations"},
    {5516, "Wake and Shake is not supported when IL.OFFSET is non-zero"},
    {6000, "Last motion command exceeds velocity limit"},
    {6001, "Exceeding following error magnitude warning level"},
    {6002, "Homing is needed"},
    {6003, "OPMODE incompatible with CMDSOURCE"},
    {6004, "Zero velocity when using induction sensorless feedback type in torque mode"},
    {6005, "Velocity has been limited. This product supports open loop operation up to 599Hz electrical frequency"},
    {6006, "Positive limit switch triggered"},
    {6007, "Negative limit switch triggered"},
    {6008, "Using derivative of position when using sensorless feedback type in position mode"},
    {6009, "Following motion failed. Check motion parameters"},
    {6010, "Target position crossed due to stop command"},
    {6011, "Homing index pulse not found"},
    {6012, "Home switch not found"},
    {6014, "Motion task activation failed"},
    {6015, "Homing failed"},
    {6017, "Motion task target position is out of modulo range"},
    {6018, "Motion task target position is out of software limits"},
    {6019, "Invalid bit combination in the motion task control word"},
    {6022, "Motion task activation is currently pending"},
    {6023, "Homing maximum distance exceeded"},
    {6025, "Homing and feedback mismatch"},
    {6026, "Current homing mode requires HOME.IPEAK to be set by user"},
    {6027, "Current command saturated"},
    {6028, "Gear feedback source is invalid"},
    {6029, "Gantry position error is above threshold"},
    {6030, "Target position was overshot due to invalid motion task activation"},
    {7000, "Fieldbus error passive"},
    {7001, "PLL unlocked"},
    {7010, "Telegram selected by keywords larger than telegram of PLC"},
    {7012, "IRT configured without isochronous mode"},
    {7014, "EtherNet/IP dynamic map size exceeds assembly size"},
    {7015, "Fieldbus velocity command too low"},
    {7016, "Fieldbus velocity command too high"},
    {7017, "EtherNet/IP controller connection size invalid"},
    {7018, "Fieldbus cyclic position command not received in time"},
    {9000, "Safe torque off"},
    {9008, "Brake test time overflow"},
    {9009, "SMM over temperature"},
    {9010, "SMM state not operational"},
    {9011, "SMM I/O failure detected"},
    {9007, "Safe brake parameters inconsistent"},
    {9012, "SBT cannot start. Pre-conditions are not met"},
    {9013, "Safety rotary switch value differs from validated Safe ID"},
    {9014, "Developer SMM firmware version detected"},
    {9015, "Non-certified SMM-drive firmware version pair detected"},
};

class FaultKeywordsProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ostringstream out;
        m_host.WritePort(out, std::to_string(m_port));
        m_host.Start(out);
        ASSERT_EQ(out.str(), "");
        ASSERT_TRUE(m_client.Connect(m_port));
    }
    void TearDown() override
    {
        m_client.Close();
        std::ostringstream out;
        m_host.Stop(out);
    }

    std::string Value(const std::string& line) { return m_client.Ask(line, kFaultKeywordsProgramTimeout); }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        if (start < text.size()) {
            lines.push_back(text.substr(start));
        }
        return lines;
    }
    // The service thread waits for the next line once a reply has arrived.
    void BecomeMaintainer()
    {
        ASSERT_EQ(Value("DRV.LOGIN admin 0-0000-00000"), "");
        m_display.ShowFor(m_host.GetDriveCore()->GetUserManager());
        ASSERT_EQ(Value("DRV.PWDROOT"), "");
        ASSERT_EQ(Value("DRV.PWDROOT " + m_display.Code()), "");
    }

    std::uint16_t m_port = TelnetClient::FindFreePort();
    // Before the host: it outlives the drive that shows codes on it.
    CodeShowingDisplay m_display;
    offline::COffline m_host;
    TelnetClient m_client;
};

TEST_F(FaultKeywordsProgramTest, ADriveWithoutFaultsAnswersEmpty)
{
    EXPECT_EQ(Value("DRV.FAULTS"), "No faults active");
    EXPECT_EQ(Value("DRV.WARNINGS"), "No warnings active");
    EXPECT_EQ(Value("AXIS1.FAULTS"), "No faults active");
    EXPECT_EQ(Value("AXIS1.FAULT1"), "0");
    EXPECT_EQ(Value("AXIS1.FAULT10"), "0");
    EXPECT_EQ(Value("AXIS1.FAULT11"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Value("AXIS1.FAULTMSG1"), "");
    EXPECT_EQ(Value("AXIS1.FAULTMSG10"), "");
    EXPECT_EQ(Value("AXIS1.WARNING1"), "0");
    EXPECT_EQ(Value("DRV.FAULTHIST"), "");
    EXPECT_EQ(Value("DRV.FAULTHIST /all"), "");
    EXPECT_EQ(Value("DRV.CLRFAULTHIST"), "");
    EXPECT_EQ(Value("DRV.FAULTHIST"), "");
}

TEST_F(FaultKeywordsProgramTest, ARaisedFaultIsListedAndReachesTheHistoryOnReboot)
{
    CDriveCore& core = *m_host.GetDriveCore();
    ASSERT_NE(core.GetFaultWriter(), nullptr);
    EXPECT_EQ(core.GetAxisManager().GetAxis(CId(1))->GetFaultHandler().SetFaultBits(6, 0x4),
              CFaultHandler::REACTION_CONTROLLED_STOP);
    EXPECT_EQ(Value("DRV.FAULTS"), "1-2006: Bus over voltage.\r\n");
    EXPECT_EQ(Value("AXIS1.FAULTS"), "2006: Bus over voltage.\r\n");
    EXPECT_EQ(Value("AXIS1.FAULT1"), "2006");
    EXPECT_EQ(Value("AXIS1.FAULT2"), "0");
    EXPECT_EQ(Value("AXIS1.FAULTMSG1"), "2006: Bus over voltage.\r\n");
    EXPECT_EQ(Value("DRV.REBOOT 1448237122"), "");
    // With the threads joined the history can be read here.
    core.Shutdown();
    CFlashFaultManager& history = core.GetFaultWriter()->GetManager();
    ASSERT_EQ(history.GetFaultCount(), 1u);
    EXPECT_EQ(history.GetNumberAndAxis(0), 0x107D6u);
    EXPECT_TRUE(core.GetFaultWriter()->IsSuspended());
}

TEST_F(FaultKeywordsProgramTest, TheListingsNeedARoleAndFollowTheTables)
{
    EXPECT_EQ(Value("DRV.FAULTLIST").rfind("Error: [", 0), 0u);
    BecomeMaintainer();

    const std::vector<std::string> faults = Lines(Value("DRV.FAULTLIST"));
    const std::vector<std::string> actions = Lines(Value("DRV.FAULTACTIONS"));
    ASSERT_EQ(faults.size(), std::size(FAULTS));
    ASSERT_EQ(actions.size(), std::size(FAULTS));
    for (std::size_t i = 0; i < std::size(FAULTS); ++i) {
        const std::string number = std::to_string(FAULTS[i].number) + ": ";
        EXPECT_EQ(faults[i], number + FAULTS[i].text) << i;
        EXPECT_EQ(actions[i], number + FAULTS[i].reaction) << i;
    }
    const std::vector<std::string> warnings = Lines(Value("DRV.WARNINGLIST"));
    ASSERT_EQ(warnings.size(), std::size(WARNINGS));
    for (std::size_t i = 0; i < std::size(WARNINGS); ++i) {
        EXPECT_EQ(warnings[i], std::to_string(WARNINGS[i].number) + ": Warning: " + WARNINGS[i].text + ".") << i;
    }
    EXPECT_EQ(faults.front(), "1100: NV memory data.");
    EXPECT_EQ(faults.back(), "3102: Tessaform models are missing motor torque block.");
    EXPECT_EQ(warnings.front(), "1000: Warning: Fan stalled.");
}

TEST_F(FaultKeywordsProgramTest, MotorTemperatureKeywords)
{
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMP"), "0 [Ohm]");
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMPC"), "-32768 [degC]");
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMPSOURCE 9"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMPSOURCE 2"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Value("AXIS1.MOTOR.TEMPSOURCE"), "1");
}

}  // namespace
