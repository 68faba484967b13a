#include "EdsGenerator/PowerBoardTable.h"

#include "ModelCodes.h"

namespace EdsGenerator
{
namespace
{
CsvTable BuildPowerBoardTable()
{
    CsvRow header{"File", "Name", "DataType", "ArraySize", "Units"};
    for (const auto& code : ModelCodes::PowerBoardCodes()) {
        header.push_back(code);
    }
    // Board columns in the order of ModelCodes::PowerBoardCodes().
    // "VBusScale" comes before "VBusCalibrationOffsetVolts", whose range it
    // sets; dead times are multiples of the drive's 40 ns dead-time unit.
    // 2V03S 2V03D 2V06S 2V06D 2V12S | 4V03S 4V03D 4V06S 4V06D 4V12S 4V24S
    CsvTable table{
        header,
        {"PwrFactoryParams", "BoardID", "U8", "1", "counts", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
        {"PwrFactoryParams", "BoardRevNumber", "String", "1", "string", "r0A", "r0A", "r0A", "r0A", "r0A", "r0A", "r0A", "r0A", "r0A", "r0A", "r0A"},
        {"PwrFactoryParams", "BoardSerialNumber", "String", "1", "string", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122", "1234-1122"},
        {"PwrFactoryParams", "BoardPartNumber", "String", "1", "string", "0000-PB01", "0000-PB02", "0000-PB03", "0000-PB04", "0000-PB05", "0000-PB06", "0000-PB07", "0000-PB08", "0000-PB09", "0000-PB10", "0000-PB11"},
        {"PwrFactoryParams", "VBusScale", "U16", "1", "enumeration", "1", "1", "1", "1", "1", "2", "2", "2", "2", "2", "2"},
        {"PwrFactoryParams", "VBusCalibrationOffsetVolts", "Double", "1", "Volts", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "VBusCalibrationGainPct", "Double", "1", "%", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100"},
        {"PwrFactoryParams", "RegenFitted", "U8", "1", "boolean", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
        {"PwrFactoryParams", "RegenResistance", "U8", "1", "Ohms", "15", "15", "15", "15", "15", "33", "33", "33", "33", "33", "15"},
        {"PwrFactoryParams", "RegenPower", "U16", "1", "Watts", "100", "100", "100", "100", "100", "100", "100", "100", "100", "100", "140"},
        {"PwrFactoryParams", "ExtRegenPower", "U16", "1", "Watts", "3000", "3000", "3000", "3000", "3000", "6000", "6000", "6000", "6000", "6000", "10000"},
        {"PwrFactoryParams", "Fan", "U8", "1", "count", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "2"},
        {"PwrFactoryParams", "GateDriveDelayUH", "S8", "1", "countsof5nSec", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "GateDriveDelayVH", "S8", "1", "countsof5nSec", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "GateDriveDelayWH", "S8", "1", "countsof5nSec", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "GateDriveDelayUL", "S8", "1", "countsof5nSec", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "GateDriveDelayVL", "S8", "1", "countsof5nSec", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "GateDriveDelayWL", "S8", "1", "countsof5nSec", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "ILoopId", "U8", "AxisCount", "", "1", "1,2", "1", "1,2", "1", "1", "1,2", "1", "1,2", "1", "1"},
        {"PwrFactoryParams", "IPeak", "U32", "AxisCount", "mArms", "9000", "9000,9000", "18000", "18000,18000", "30000", "9000", "9000,9000", "18000", "18000,18000", "30000", "72000"},
        {"PwrFactoryParams", "ICont", "U32", "AxisCount", "mArms", "3000", "3000,3000", "6000", "6000,6000", "12000", "3000", "3000,3000", "6000", "6000,6000", "12000", "24000"},
        {"PwrFactoryParams", "IuScale", "U16", "AxisCount", "16bitinteger", "16384", "16384,16384", "16384", "16384,16384", "14746", "16384", "16384,16384", "16384", "16384,16384", "19661", "16384"},
        {"PwrFactoryParams", "IvScale", "U16", "AxisCount", "16bitinteger", "16384", "16384,16384", "16384", "16384,16384", "14746", "16384", "16384,16384", "16384", "16384,16384", "19661", "16384"},
        {"PwrFactoryParams", "Features", "U32", "1", "", "0", "2", "0", "2", "0", "0", "2", "0", "2", "1", "0"},
        {"PwrFactoryParams", "Type", "U8", "1", "", "2", "2", "2", "2", "2", "1", "1", "1", "1", "1", "1"},
        {"PwrFactoryParams", "TempSensor.Count", "U8", "1", "count", "1", "2", "1", "2", "1", "1", "2", "1", "2", "2", "2"},
        {"PwrFactoryParams", "TempSensor.Id", "U8", "TempSensor.Count", "", "1", "1,2", "1", "1,2", "1", "1", "1,2", "1", "1,2", "1,2", "1,3"},
        {"PwrFactoryParams", "TempSensor.Type", "U8", "TempSensor.Count", "enumeration", "4", "4,4", "4", "4,4", "4", "2", "2,2", "2", "2,2", "2,2", "2,2"},
        {"PwrFactoryParams", "TempSensor.a0", "Double", "TempSensor.Count", "variesonTempSensor.Type", "-5.6119", "-5.6119,-5.6119", "-5.6119", "-5.6119,-5.6119", "-5.6119", "5000", "5000,5000", "5000", "5000,5000", "5000,5000", "5000,10000"},
        {"PwrFactoryParams", "TempSensor.a1", "Double", "TempSensor.Count", "variesonTempSensor.Type", "0.049904", "0.049904,0.049904", "0.049904", "0.049904,0.049904", "0.049904", "3433", "3433,3433", "3433", "3433,3433", "3433,3433", "3433,3519"},
        {"PwrFactoryParams", "TempSensor.a2", "Double", "TempSensor.Count", "variesonTempSensor.Type", "0", "0,0", "0", "0,0", "0", "1000", "1000,1000", "1000", "1000,1000", "1000,1000", "1000,2210"},
        {"PwrFactoryParams", "TempSensor.a3", "Double", "TempSensor.Count", "variesonTempSensor.Type", "0", "0,0", "0", "0,0", "0", "0", "0,0", "0", "0,0", "0,0", "0,0"},
        {"PwrFactoryParams", "VBusCap", "U32", "1", "uF", "1640", "2460", "1640", "2460", "2040", "235", "470", "470", "940", "705", "1200"},
        {"PwrFactoryParams", "VBusOperationalMin", "U16", "1", "Volts", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrFactoryParams", "VBusAcNominal", "U16", "1", "acVrms", "240", "240", "240", "240", "240", "480", "480", "480", "480", "480", "480"},
        {"PwrFactoryParams", "CurrentSensorType", "U8", "AxisCount", "enumeration", "0", "0,0", "0", "0,0", "0", "0", "0,0", "0", "0,0", "0", "1"},
        {"PwrUpdateableParams", "TempSensor.FullFanSpeedTemp", "U8", "TempSensor.Count", "DegC", "80", "80,80", "80", "80,80", "80", "85", "85,85", "85", "85,85", "85,85", "85,90"},
        {"PwrUpdateableParams", "TempSensor.LowFanSpeedTemp", "U8", "TempSensor.Count", "DegC", "45", "45,45", "45", "45,45", "45", "50", "50,50", "50", "50,50", "50,50", "50,60"},
        {"PwrUpdateableParams", "TempSensor.FaultTemp", "U8", "TempSensor.Count", "DegC", "100", "100,100", "100", "100,100", "100", "110", "110,110", "110", "110,110", "110,110", "110,122"},
        {"PwrUpdateableParams", "TempSensor.WarningTemp", "U8", "TempSensor.Count", "DegC", "90", "90,90", "90", "90,90", "90", "100", "100,100", "100", "100,100", "100,100", "100,110"},
        {"PwrUpdateableParams", "FanFullSpeed", "U8", "1", "DegC", "80", "80", "80", "80", "80", "85", "85", "85", "85", "85", "85"},
        {"PwrUpdateableParams", "FanLowSpeed", "U8", "1", "DegC", "45", "45", "45", "45", "45", "50", "50", "50", "50", "50", "50"},
        {"PwrUpdateableParams", "FanMinDutyCycle", "U8", "Fan", "%", "25", "25", "25", "25", "25", "25", "25", "25", "25", "25", "25,25"},
        {"PwrUpdateableParams", "FanDecelTime", "U8", "Fan", "secfulltoFanMinDutyCycle", "20", "20", "20", "20", "20", "20", "20", "20", "20", "20", "20,20"},
        {"PwrUpdateableParams", "FanDutyOverSpeedRatio", "U16", "Fan", "175/(FanmaxkRPM)", "25", "25", "25", "25", "25", "25", "25", "25", "25", "25", "25,25"},
        {"PwrUpdateableParams", "FanTempSensors", "U16", "Fan", "bitmask", "3", "7", "3", "7", "3", "3", "7", "3", "7", "7", "11,11"},
        {"PwrUpdateableParams", "ILoopId", "U8", "AxisCount", "", "1", "1,2", "1", "1,2", "1", "1", "1,2", "1", "1,2", "1", "1"},
        {"PwrUpdateableParams", "TemperatureFault", "U8", "AxisCount", "DegC", "100", "100,100", "100", "100,100", "100", "110", "110,110", "110", "110,110", "110", "110"},
        {"PwrUpdateableParams", "TemperatureWarning", "U8", "AxisCount", "DegC", "90", "90,90", "90", "90,90", "90", "100", "100,100", "100", "100,100", "100", "100"},
        {"PwrUpdateableParams", "PwmDeadTime", "U16", "AxisCount", "nSec", "2120", "2120,2120", "2200", "2200,2200", "2280", "2480", "2480,2480", "2600", "2600,2600", "2800", "3000"},
        {"PwrUpdateableParams", "IPeakPercent", "U8", "AxisCount", "%", "100", "100,100", "100", "100,100", "100", "100", "100,100", "100", "100,100", "100", "100"},
        {"PwrUpdateableParams", "RegenPwmFrequency", "U8", "1", "enumeration", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrUpdateableParams", "FpgaStayInResident", "U8", "1", "boolean", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"PwrUpdateableParams", "PwmFrequency", "U32", "AxisCount", "Hz(25e6/64/Integer)", "10279", "10279,10279", "10279", "10279,10279", "10279", "8138", "8138,8138", "6510", "6510,6510", "6510", "5918"},
        {"PwrUpdateableParams", "PwmFrequencyHigh", "U32", "AxisCount", "Hz(25e6/64/Integer)", "15024", "15024,15024", "15024", "15024,15024", "15024", "11160", "11160,11160", "11160", "11160,11160", "11160", "9765"},
        {"PwrUpdateableParams", "InRushOn", "U16", "1", "Volts", "100", "100", "100", "100", "100", "400", "400", "400", "400", "400", "400"},
        {"PwrUpdateableParams", "InRushOff", "U16", "1", "Volts", "85", "85", "85", "85", "85", "380", "380", "380", "380", "380", "380"},
        {"PwrUpdateableParams", "VOver", "U16", "1", "Volts", "420", "420", "420", "420", "420", "840", "840", "840", "840", "840", "840"},
        {"PwrUpdateableParams", "RegenLow", "U16", "1", "Volts", "380", "380", "380", "380", "380", "760", "760", "760", "760", "760", "760"},
        {"PwrUpdateableParams", "RegenHigh", "U16", "1", "Volts", "400", "400", "400", "400", "400", "800", "800", "800", "800", "800", "800"},
        {"PwrUpdateableParams", "RegenTime", "U16", "1", "0.1sec", "130", "130", "130", "130", "130", "130", "130", "130", "130", "130", "110"},
        {"PwrUpdateableParams", "FpgaOperationalLocation", "U8", "1", "", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2"},
        {"PwrUpdateableParams", "BusCapRMSCurrentLimit", "S32", "1", "mArms", "8000", "12000", "10000", "16000", "19000", "4600", "7000", "7000", "12000", "14000", "24000"},
    };
    return table;
}
} // namespace

const CsvTable& PowerBoardTable()
{
    static const CsvTable table = BuildPowerBoardTable();
    return table;
}
} // namespace EdsGenerator
