// The records of the safe motion keyword set, one constant table per list in
// the order the keywords are offered, and the template that turns a record
// into a keyword of the command list.
#include "Safety/CSafeMotionKeywords.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AssertException.h"
#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSetSafeParametersCommandData.h"

namespace Safety {

namespace {

// The columns of a record row. A row with several function instances
// stands for one record per instance (command ids `id`, `id + step`, ...);
// a row of kSafeKw_PerAxis stands for one record per axis (its custom
// accessors are bound to the axis).
struct SafeKwRow
{
    const char* name;
    std::uint8_t source;
    std::uint8_t first_instance;
    std::uint8_t instances;
    std::uint16_t id;
    std::uint8_t id_step;
    std::uint32_t parameter;
    std::uint8_t type;
    bool writable;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t default_value;
    const char* units;
    std::uint8_t table;
    std::uint8_t generations;
    std::uint8_t axes;
    std::uint8_t raw_length;
    std::uint64_t flags;
};

// Name source of a row: the text as given, or the monitor's name map (with
// the instance put in place of "*" where the record has one).
constexpr std::uint8_t kSafeKw_Explicit = 0;
constexpr std::uint8_t kSafeKw_Map = 1;

constexpr std::uint8_t kSafeKw_Bool = 1;
constexpr std::uint8_t kSafeKw_U8 = 2;
constexpr std::uint8_t kSafeKw_U16 = 3;
constexpr std::uint8_t kSafeKw_U32 = 4;
constexpr std::uint8_t kSafeKw_S32 = 5;
constexpr std::uint8_t kSafeKw_String = 6;
constexpr std::uint8_t kSafeKw_Array = 7;
constexpr std::uint8_t kSafeKw_BrakeTestError = 8;
constexpr std::uint8_t kSafeKw_BrakeTestState = 9;
constexpr std::uint8_t kSafeKw_StopMode = 10;

constexpr std::uint8_t kSafeKw_Gen1 = 1;
constexpr std::uint8_t kSafeKw_Gen2 = 2;
constexpr std::uint8_t kSafeKw_GenBoth = 3;

constexpr std::uint8_t kSafeKw_Global = 0;
constexpr std::uint8_t kSafeKw_Axis1 = 1;
constexpr std::uint8_t kSafeKw_Axis2 = 2;
constexpr std::uint8_t kSafeKw_BothAxes = 3;
constexpr std::uint8_t kSafeKw_PerAxis = 4;

constexpr const char* kSafeKw_NoUnits = CSafeMotionKeywords::UNITS_NONE;
constexpr const char* kSafeKw_Ms = CSafeMotionKeywords::UNITS_MS;
constexpr const char* kSafeKw_Min = CSafeMotionKeywords::UNITS_MIN;
constexpr const char* kSafeKw_ArcMin = CSafeMotionKeywords::UNITS_ARC_MIN;
constexpr const char* kSafeKw_DegC = CSafeMotionKeywords::UNITS_DEGC;
constexpr const char* kSafeKw_MilliAmp = CSafeMotionKeywords::UNITS_MA;

// Columns: name, name source, first instance, instances, command id, id
// step, parameter, type, writable, minimum, maximum, default, units,
// description table, generations, axes, raw length, attribute flags.

// The global keywords, registered once. The output sources carry table 4
// until the registration picks the variant for the module and drive.
constexpr SafeKwRow kSafeKw_GlobalRows[] = {
    {"SAFEPARAM.SAFEFIELDBUS.ACTIVATION", kSafeKw_Map, 0, 1, 1353, 0, 88, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 0, kSafeKw_Gen1, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SAFEFIELDBUS.ACTIVATION", kSafeKw_Map, 0, 1, 1353, 0, 88, kSafeKw_Bool, true, 0, 1, 1, kSafeKw_NoUnits, 0, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"AXIS#.SAFEPARAM.AXISCFGEN", kSafeKw_Map, 1, 2, CSafeMotionKeywords::ID_AXIS_CONFIG_ENABLE, 0, 66, kSafeKw_U8, true, 0, 1, 1, kSafeKw_NoUnits, 1, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SIN.DISTINCTPULSE", kSafeKw_Map, 0, 1, 1373, 0, 68, kSafeKw_U8, true, 0, 1, 1, kSafeKw_NoUnits, 1, kSafeKw_Gen1, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SIN.DISTINCTPULSE", kSafeKw_Map, 0, 1, 1373, 0, 68, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 1, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SINDUAL*.EN", kSafeKw_Map, 1, 2, 1374, 1, 92, kSafeKw_U8, true, 0, 1, 1, kSafeKw_NoUnits, 25, kSafeKw_Gen1, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SINDUAL*.EN", kSafeKw_Map, 1, 2, 1374, 1, 92, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SOUTDUAL*.EN", kSafeKw_Map, 1, 2, 1376, 1, 89, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SOUTDUAL*.SOURCE", kSafeKw_Map, 1, 2, CSafeMotionKeywords::ID_SOUT_DUAL_SOURCE, 1, 90, kSafeKw_U8, true, 0, 255, 0, kSafeKw_NoUnits, 4, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.SOUT*.SOURCE", kSafeKw_Map, 1, 4, CSafeMotionKeywords::ID_SOUT_SOURCE, 1, 91, kSafeKw_U8, true, 0, 255, 0, kSafeKw_NoUnits, 4, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.IOFAILUREACKSOURCE", kSafeKw_Map, 0, 1, 1354, 0, 67, kSafeKw_U8, true, 0, 4, 0, kSafeKw_NoUnits, 10, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"BRAKE1.SAFE.SBT.ELAPSED", kSafeKw_Map, 0, 1, 1384, 0, 13, kSafeKw_U32, false, 0, 0, 0, kSafeKw_Ms, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"BRAKE1.CURRENT", kSafeKw_Map, 0, 1, 1385, 0, 11, kSafeKw_U16, false, 0, 0, 0, kSafeKw_MilliAmp, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.SWITCH", kSafeKw_Map, 0, 1, 1355, 0, 6, kSafeKw_U8, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.ERROR", kSafeKw_Map, 0, 1, 1356, 0, 4, kSafeKw_U16, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.DEVICECRC", kSafeKw_Map, 0, 1, 1360, 0, 16, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.SMMHWREVISION", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_HARDWARE_REVISION, 0, 19, kSafeKw_String, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"", kSafeKw_Explicit, 0, 1, 1389, 0, 1, kSafeKw_U16, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.ERRORINSTANCE", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_ERROR_INSTANCE, 0, 20, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"HW.SMMTEMP1", kSafeKw_Map, 0, 1, 833, 0, 10, kSafeKw_U32, false, 0, 0, 0, kSafeKw_DegC, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"HW.SMMTEMP2", kSafeKw_Map, 0, 1, 834, 0, 9, kSafeKw_U32, false, 0, 0, 0, kSafeKw_DegC, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.CRC", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_CRC, 0, 0, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.ID", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_ID, 0, 0, kSafeKw_U8, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFE.IDANDCRC", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_ID_AND_CRC, 0, 5, kSafeKw_Array, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Global, 5, 0},
};

// Global keywords that exist only with a second brake or with an encoder-capable
// module (type code 3).
constexpr SafeKwRow kSafeKw_ConditionalRows[] = {
    {"BRAKE2.SAFE.SBT.ELAPSED", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_BRAKE2_ELAPSED, 0, 14, kSafeKw_U32, false, 0, 0, 0, kSafeKw_Ms, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"BRAKE2.CURRENT", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_BRAKE2_CURRENT, 0, 12, kSafeKw_U16, false, 0, 0, 0, kSafeKw_MilliAmp, 0, kSafeKw_GenBoth, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.ENCODERHDSLTYPE1", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_ENCODER_HDSL_TYPE1, 0, 78, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 15, kSafeKw_Gen1, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.ENCODERHDSLTYPE1", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_ENCODER_HDSL_TYPE1, 0, 78, kSafeKw_U8, true, 0, 8, 0, kSafeKw_NoUnits, 16, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.ENCODERHDSLTYPE2", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_ENCODER_HDSL_TYPE2, 0, 79, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 15, kSafeKw_Gen1, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.ENCODERHDSLTYPE2", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_ENCODER_HDSL_TYPE2, 0, 79, kSafeKw_U8, true, 0, 8, 0, kSafeKw_NoUnits, 16, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.HDSLCHAN1SINGLETURNRES1", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_HDSL_SINGLETURN_RES1, 0, 217, kSafeKw_U8, true, 0, 24, 0, kSafeKw_NoUnits, 17, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.HDSLCHAN1SINGLETURNRES2", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_HDSL_SINGLETURN_RES2, 0, 218, kSafeKw_U8, true, 0, 24, 0, kSafeKw_NoUnits, 17, kSafeKw_Gen2, kSafeKw_Global, 0, 0},
    {"SAFEPARAM.ENCODERENDATTYPE", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_ENCODER_ENDAT_TYPE, 0, 80, kSafeKw_U8, true, 0, 2, 0, kSafeKw_NoUnits, 18, kSafeKw_Gen1, kSafeKw_Global, 0, 0},
};

// The per-axis keywords.
constexpr SafeKwRow kSafeKw_AxisRows[] = {
    {"AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED", kSafeKw_Map, 0, 1, 1445, 0, 96, kSafeKw_U8, true, 0, 2, 1, kSafeKw_NoUnits, 2, kSafeKw_Gen1, kSafeKw_Axis1, 0, 0},
    {"AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED", kSafeKw_Map, 0, 1, 1445, 0, 96, kSafeKw_U8, true, 0, 2, 0, kSafeKw_NoUnits, 2, kSafeKw_Gen2, kSafeKw_Axis1, 0, 0},
    {"", kSafeKw_Explicit, 0, 1, 1445, 0, 96, kSafeKw_U8, true, 0, 0, 0, kSafeKw_NoUnits, 3, kSafeKw_GenBoth, kSafeKw_Axis2, 0, 0},
    {"AXIS#.SAFE.SBT.STATE", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_BRAKE_TEST_STATE, 0, 0, kSafeKw_BrakeTestState, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_RECORDABLE},
    {"AXIS#.SAFE.SBT.ERROR", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_BRAKE_TEST_ERROR, 0, 0, kSafeKw_BrakeTestError, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_RECORDABLE},
    {"AXIS#.SAFE.FSOE.LASTERROR", kSafeKw_Map, 0, 1, 1361, 0, 224, kSafeKw_U8, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.FSOE.PROTOCOLVERSION", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_FSOE_PROTOCOL_VERSION, 0, 225, kSafeKw_Array, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 2, 0},
    {"AXIS#.SAFE.FSOE.SAFETYADDR", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_FSOE_SAFETY_ADDRESS, 0, 226, kSafeKw_U16, true, 101, 9901, 101, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Axis1, 0, 0},
    {"AXIS#.SAFE.FSOE.SAFETYADDR", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_FSOE_SAFETY_ADDRESS, 0, 226, kSafeKw_U16, true, 102, 9902, 102, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_Axis2, 0, 0},
    {"AXIS#.SAFE.FSOE.CONNECTIONID", kSafeKw_Map, 0, 1, 1364, 0, 227, kSafeKw_U16, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.FSOE.WATCHDOGTIME", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_FSOE_WATCHDOG_TIME, 0, 228, kSafeKw_U16, true, 7, 65535, 100, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.FSOE.CONNECTIONTYPE", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_FSOE_CONNECTION_TYPE, 0, 230, kSafeKw_U16, true, 0, 1, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.FSOE.COMMPARAMLENGTH", kSafeKw_Map, 0, 1, 1367, 0, 231, kSafeKw_U16, true, 0, 65535, 2, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.FSOE.APPLPARAMLENGTH", kSafeKw_Map, 0, 1, 1368, 0, 232, kSafeKw_U16, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.FSOE.SRACRC", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_SRA_CRC, 0, 233, kSafeKw_U32, true, 0, 4294967295, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, 0},
    {"AXIS#.SAFE.SS1_1.MODE", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_SS1_1_MODE, 0, 0, kSafeKw_StopMode, true, 0, 1, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_NV},
    {"AXIS#.SAFE.SS1_2.MODE", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_SS1_2_MODE, 0, 0, kSafeKw_StopMode, true, 0, 1, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_NV},
    {"AXIS#.SAFE.SS1_3.MODE", kSafeKw_Explicit, 0, 1, 1322, 0, 0, kSafeKw_StopMode, true, 0, 1, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_NV},
    {"AXIS#.SAFEPARAM.STO.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1415, 0, 183, kSafeKw_U8, true, 1, 1, 1, kSafeKw_NoUnits, 23, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.STO.FSOE", kSafeKw_Map, 0, 1, 1416, 0, 194, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.STO.FSOE", kSafeKw_Map, 0, 1, 1416, 0, 194, kSafeKw_Bool, true, 0, 1, 1, kSafeKw_NoUnits, 21, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.STO.SAFEINPUT", kSafeKw_Map, 0, 1, 1417, 0, 93, kSafeKw_U8, true, 0, 6, 5, kSafeKw_NoUnits, 11, kSafeKw_Gen1, kSafeKw_Axis1, 0, 0},
    {"AXIS#.SAFEPARAM.STO.SAFEINPUT", kSafeKw_Map, 0, 1, 1417, 0, 93, kSafeKw_U8, true, 0, 6, 6, kSafeKw_NoUnits, 11, kSafeKw_Gen1, kSafeKw_Axis2, 0, 0},
    {"AXIS#.SAFEPARAM.STO.SAFEINPUT", kSafeKw_Map, 0, 1, 1417, 0, 93, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.STO.RESTARTACKMODE", kSafeKw_Map, 0, 1, 1418, 0, 94, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 30, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.STO.RESTARTACKSOURCE", kSafeKw_Map, 0, 1, 1419, 0, 95, kSafeKw_U8, true, 0, 4, 0, kSafeKw_NoUnits, 10, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 1, 1420, 0, 184, kSafeKw_U8, true, 1, 1, 1, kSafeKw_NoUnits, 23, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.FUNCTIONACTIVATION", kSafeKw_Map, 2, 2, 1422, 2, 184, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.FSOE", kSafeKw_Map, 1, 3, 1421, 2, 195, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.SAFEINPUT", kSafeKw_Map, 1, 3, 1426, 2, 109, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.TIMETOSTO", kSafeKw_Map, 1, 3, 1427, 2, 110, kSafeKw_U16, true, 2, 60000, 2, kSafeKw_Ms, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBC.BRAKE2ATTACHED", kSafeKw_Map, 0, 1, 1432, 0, 97, kSafeKw_U8, true, 0, 2, 0, kSafeKw_NoUnits, 2, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBC.BRAKETIMEDELAY", kSafeKw_Map, 0, 1, 1433, 0, 98, kSafeKw_U16, true, 1, 60000, 100, kSafeKw_Ms, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBC.MUTINGSOURCE", kSafeKw_Map, 0, 1, 1434, 0, 176, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1435, 0, 177, kSafeKw_U8, true, 0, 1, 1, kSafeKw_NoUnits, 22, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1435, 0, 177, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.MAXTIMEINTERVAL", kSafeKw_Map, 0, 1, 1436, 0, 178, kSafeKw_U32, true, 1, 480, 480, kSafeKw_Min, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.MAXAPPLOAD", kSafeKw_Map, 0, 1, 1437, 0, 179, kSafeKw_U32, true, 1, 200000, 1000, kSafeKw_MilliAmp, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE1", kSafeKw_Map, 0, 1, 1438, 0, 180, kSafeKw_U32, true, 1, 4294967295, 300, kSafeKw_ArcMin, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE1", kSafeKw_Map, 0, 1, 1438, 0, 180, kSafeKw_U32, true, 1, 10500, 300, kSafeKw_ArcMin, 0, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE2", kSafeKw_Map, 0, 1, 1439, 0, 181, kSafeKw_U32, true, 1, 4294967295, 300, kSafeKw_ArcMin, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE2", kSafeKw_Map, 0, 1, 1439, 0, 181, kSafeKw_U32, true, 1, 10500, 300, kSafeKw_ArcMin, 0, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SBT.TORQUEDURATION", kSafeKw_Map, 0, 1, 1440, 0, 182, kSafeKw_U16, true, 500, 60000, 500, kSafeKw_Ms, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDB.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1441, 0, 106, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDB.DELAYBEFORESWITCHING", kSafeKw_Map, 0, 1, 1442, 0, 107, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_Ms, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDB.DELAYBEFOREDIAGNOSE", kSafeKw_Map, 0, 1, 1443, 0, 108, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_Ms, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDB.READBACKSOURCE", kSafeKw_Map, 0, 1, 1444, 0, 175, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SS1_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1447, 1, 16386, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.BRAKE*.STATE", kSafeKw_Map, 1, 1, 1450, 0, 16388, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
};

// The second brake's state, added to the axis list with a second brake.
constexpr SafeKwRow kSafeKw_SecondBrakeStateRow =
    {"AXIS#.SAFE.BRAKE*.STATE", kSafeKw_Map, 2, 1, CSafeMotionKeywords::ID_SECOND_BRAKE_STATE, 0, 16388, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0};

// The extended safe functions of a module of type code 3, on both axes. With
// generation 1 the standstill monitoring (SOS) has one instance, with
// generation 2 two.
constexpr SafeKwRow kSafeKw_ExtendedRows[] = {
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSEN", kSafeKw_Map, 0, 1, 1484, 0, 214, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSRANGE", kSafeKw_Map, 0, 1, 1485, 0, 215, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 26, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSRESETVALUE", kSafeKw_Map, 0, 1, 1486, 0, 216, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.TIMEDELAYDECMONITORING", kSafeKw_Map, 1, 3, 1487, 1, 111, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.TIMEFORVELZERO", kSafeKw_Map, 1, 3, 1490, 1, 112, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.VELZEROWINDOW", kSafeKw_Map, 1, 3, 1493, 1, 113, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.DECLIMIT", kSafeKw_Map, 1, 3, 1496, 1, 114, kSafeKw_U32, true, 0, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS1_*.VELDECMONITOREN", kSafeKw_Map, 1, 3, 1499, 1, 209, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 2, 1502, 1, 185, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.FSOE", kSafeKw_Map, 1, 2, 1504, 1, 196, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.SAFEINPUT", kSafeKw_Map, 1, 2, 1506, 1, 115, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.TIMEDELAYDECMONITORING", kSafeKw_Map, 1, 2, 1508, 1, 116, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.TIMETOSOS", kSafeKw_Map, 1, 2, 1510, 1, 117, kSafeKw_U16, true, 2, 60000, 2, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.TIMEFORVELZERO", kSafeKw_Map, 1, 2, 1512, 1, 118, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.DECLIMIT", kSafeKw_Map, 1, 2, 1514, 1, 119, kSafeKw_U32, true, 0, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.FAULTREACTION", kSafeKw_Map, 1, 2, 1516, 1, 120, kSafeKw_U8, true, 1, 2, 1, kSafeKw_NoUnits, 19, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SS2_*.INTERNALSTATE", kSafeKw_Map, 1, 2, 1518, 1, 16401, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SS2_*.DECMONITOREN", kSafeKw_Map, 1, 2, 1520, 1, 210, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SS2_1.MODE", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_SS2_1_MODE, 0, 0, kSafeKw_StopMode, true, 0, 1, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_NV},
    {"AXIS#.SAFE.SS2_2.MODE", kSafeKw_Explicit, 0, 1, CSafeMotionKeywords::ID_SS2_2_MODE, 0, 0, kSafeKw_StopMode, true, 0, 1, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, ATT_NV},
    {"AXIS#.SAFEPARAM.SOS.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1522, 0, 186, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 2, 1522, 1, 186, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.FSOE", kSafeKw_Map, 0, 1, 1524, 0, 197, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.FSOE", kSafeKw_Map, 1, 2, 1524, 1, 197, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.SAFEINPUT", kSafeKw_Map, 0, 1, 1526, 0, 121, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.SAFEINPUT", kSafeKw_Map, 1, 2, 1526, 1, 121, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.TIMEDELAYMONITORING", kSafeKw_Map, 0, 1, 1528, 0, 122, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.TIMEDELAYMONITORING", kSafeKw_Map, 1, 2, 1528, 1, 122, kSafeKw_U16, true, 0, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.VELZEROWINDOW", kSafeKw_Map, 0, 1, 1530, 0, 123, kSafeKw_U32, true, 0, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.VELZEROWINDOW", kSafeKw_Map, 1, 2, 1530, 1, 123, kSafeKw_U32, true, 0, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.POSZEROWINDOW", kSafeKw_Map, 0, 1, 1532, 0, 124, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.POSZEROWINDOW", kSafeKw_Map, 1, 2, 1532, 1, 124, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.RESTARTACKBEHAVIOR", kSafeKw_Map, 0, 1, 1534, 0, 125, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 30, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.RESTARTACKBEHAVIOR", kSafeKw_Map, 1, 2, 1534, 1, 125, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 30, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.RESTARTACKSOURCE", kSafeKw_Map, 0, 1, 1536, 0, 126, kSafeKw_U8, true, 0, 4, 0, kSafeKw_NoUnits, 10, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.RESTARTACKSOURCE", kSafeKw_Map, 1, 2, 1536, 1, 126, kSafeKw_U8, true, 0, 4, 0, kSafeKw_NoUnits, 10, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SOS.INTERNALSTATE", kSafeKw_Map, 0, 1, 1538, 0, 16394, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SOS_*.INTERNALSTATE", kSafeKw_Map, 1, 2, 1538, 1, 16394, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS.VELMONITOREN", kSafeKw_Map, 0, 1, 1540, 0, 211, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SOS_*.VELMONITOREN", kSafeKw_Map, 1, 2, 1540, 1, 211, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 3, 1542, 1, 187, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.FSOE", kSafeKw_Map, 1, 3, 1545, 1, 198, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.SAFEINPUT", kSafeKw_Map, 1, 3, 1548, 1, 127, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.TIMETOVELMONITORING", kSafeKw_Map, 1, 3, 1551, 1, 128, kSafeKw_U16, true, 2, 60000, 2, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.TIMEDELAYDECMONITORING", kSafeKw_Map, 1, 3, 1554, 1, 129, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.TIMEFORVELINLIMITS", kSafeKw_Map, 1, 3, 1557, 1, 130, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.VELLIMIT", kSafeKw_Map, 1, 3, 1560, 1, 131, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.DECLIMIT", kSafeKw_Map, 1, 3, 1563, 1, 132, kSafeKw_U32, true, 0, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.FAULTREACTION", kSafeKw_Map, 1, 3, 1566, 1, 133, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SLS_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1569, 1, 16400, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLS_*.DECMONITOREN", kSafeKw_Map, 1, 3, 1572, 1, 212, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSM_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 2, 1575, 1, 172, kSafeKw_U8, true, 0, 2, 0, kSafeKw_NoUnits, 24, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSM_*.VELLOWERLIMIT", kSafeKw_Map, 1, 2, 1577, 1, 134, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSM_*.VELUPPERLIMIT", kSafeKw_Map, 1, 2, 1579, 1, 135, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SSM_*.INTERNALSTATE", kSafeKw_Map, 1, 2, 1581, 1, 16393, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 3, 1583, 1, 188, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.FSOE", kSafeKw_Map, 1, 3, 1586, 1, 199, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.SAFEINPUT", kSafeKw_Map, 1, 3, 1589, 1, 136, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.TIMETOVELMONITORING", kSafeKw_Map, 1, 3, 1592, 1, 137, kSafeKw_U16, true, 2, 60000, 2, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.DECLIMIT", kSafeKw_Map, 1, 3, 1595, 1, 138, kSafeKw_U32, true, 0, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.TIMEDELAYDECMONITORING", kSafeKw_Map, 1, 3, 1598, 1, 139, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.TIMEFORVELINLIMITS", kSafeKw_Map, 1, 3, 1601, 1, 140, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.VELLOWERLIMIT", kSafeKw_Map, 1, 3, 1604, 1, 141, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.VELUPPERLIMIT", kSafeKw_Map, 1, 3, 1607, 1, 142, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.FAULTREACTION", kSafeKw_Map, 1, 3, 1610, 1, 143, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SSR_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1613, 1, 16395, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SSR_*.DECMONITOREN", kSafeKw_Map, 1, 3, 1616, 1, 213, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 25, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDI.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1619, 0, 189, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDIP.FSOE", kSafeKw_Map, 0, 1, 1620, 0, 200, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDIN.FSOE", kSafeKw_Map, 0, 1, 1621, 0, 201, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDIP.SAFEINPUT", kSafeKw_Map, 0, 1, 1622, 0, 144, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDIN.SAFEINPUT", kSafeKw_Map, 0, 1, 1623, 0, 145, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDIP.TIMEDELAYMONITORING", kSafeKw_Map, 0, 1, 1624, 0, 146, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDIN.TIMEDELAYMONITORING", kSafeKw_Map, 0, 1, 1625, 0, 147, kSafeKw_U16, true, 1, 60000, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDI.POSZEROWINDOW", kSafeKw_Map, 0, 1, 1628, 0, 148, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDI.VELZEROWINDOW", kSafeKw_Map, 0, 1, 1629, 0, 149, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SDI.FAULTREACTION", kSafeKw_Map, 0, 1, 1630, 0, 150, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SDIP.INTERNALSTATE", kSafeKw_Map, 0, 1, 1626, 0, 16396, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SDIN.INTERNALSTATE", kSafeKw_Map, 0, 1, 1627, 0, 16397, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLA.FUNCTIONACTIVATION", kSafeKw_Map, 0, 1, 1631, 0, 190, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLA.FSOE", kSafeKw_Map, 0, 1, 1632, 0, 202, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLA.SAFEINPUT", kSafeKw_Map, 0, 1, 1633, 0, 151, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLA.ACCLIMIT", kSafeKw_Map, 0, 1, 1634, 0, 152, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLA.FAULTREACTION", kSafeKw_Map, 0, 1, 1635, 0, 153, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SLA.INTERNALSTATE", kSafeKw_Map, 0, 1, 1636, 0, 16399, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SAR_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 3, 1637, 1, 191, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SAR_*.FSOE", kSafeKw_Map, 1, 3, 1640, 1, 203, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SAR_*.SAFEINPUT", kSafeKw_Map, 1, 3, 1643, 1, 154, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SAR_*.ACCLOWERLIMIT", kSafeKw_Map, 1, 3, 1646, 1, 155, kSafeKw_S32, true, -2147483647, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SAR_*.ACCUPPERLIMIT", kSafeKw_Map, 1, 3, 1649, 1, 156, kSafeKw_S32, true, -2147483647, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SAR_*.FAULTREACTION", kSafeKw_Map, 1, 3, 1652, 1, 157, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SAR_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1655, 1, 16404, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 3, 1658, 1, 192, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.FSOE", kSafeKw_Map, 1, 3, 1661, 1, 204, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.SAFEINPUT", kSafeKw_Map, 1, 3, 1664, 1, 158, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.TIMEDELAYMONITORING", kSafeKw_Map, 1, 3, 1667, 1, 159, kSafeKw_U16, true, 0, 60000, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.POSRELLOWERLIMIT", kSafeKw_Map, 1, 3, 1670, 1, 160, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.POSRELUPPERLIMIT", kSafeKw_Map, 1, 3, 1673, 1, 161, kSafeKw_U32, true, 1, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLI_*.FAULTREACTION", kSafeKw_Map, 1, 3, 1676, 1, 162, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SLI_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1679, 1, 16402, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 3, 1682, 1, 193, kSafeKw_U8, true, 0, 1, 0, kSafeKw_NoUnits, 22, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.FSOE", kSafeKw_Map, 1, 3, 1685, 1, 205, kSafeKw_Bool, true, 0, 1, 0, kSafeKw_NoUnits, 21, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.SAFEINPUT", kSafeKw_Map, 1, 3, 1688, 1, 163, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.POSLOWERLIMIT", kSafeKw_Map, 1, 3, 1691, 1, 164, kSafeKw_S32, true, -2147483647, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.POSUPPERLIMIT", kSafeKw_Map, 1, 3, 1694, 1, 165, kSafeKw_S32, true, -2147483647, 2147483647, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.TIMEDELAYMONITORING", kSafeKw_Map, 1, 3, 1697, 1, 166, kSafeKw_U16, true, 0, 60000, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SLP_*.FAULTREACTION", kSafeKw_Map, 1, 3, 1700, 1, 167, kSafeKw_U8, true, 1, 3, 1, kSafeKw_NoUnits, 20, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SLP_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1703, 1, 16403, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SCA_*.FUNCTIONACTIVATION", kSafeKw_Map, 1, 3, 1706, 1, 173, kSafeKw_U8, true, 0, 2, 0, kSafeKw_NoUnits, 24, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SCA_*.POSLOWERLIMIT", kSafeKw_Map, 1, 3, 1709, 1, 168, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SCA_*.POSUPPERLIMIT", kSafeKw_Map, 1, 3, 1712, 1, 169, kSafeKw_S32, true, -2147483647, 2147483647, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.SCA_*.INTERNALSTATE", kSafeKw_Map, 1, 3, 1715, 1, 16398, kSafeKw_U32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.POSINUSER", kSafeKw_Map, 0, 1, 1399, 0, 69, kSafeKw_U32, true, 1, 2147483647, 3600, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.POSINENC", kSafeKw_Map, 0, 1, 1400, 0, 70, kSafeKw_U32, true, 1, 65535, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.POSFACTOR", kSafeKw_Map, 0, 1, 1401, 0, 206, kSafeKw_U8, true, 0, 8, 4, kSafeKw_NoUnits, 12, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.POSLABEL", kSafeKw_Map, 0, 1, 1402, 0, 71, kSafeKw_U8, true, 0, 6, 1, kSafeKw_NoUnits, 27, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.VELINUSER", kSafeKw_Map, 0, 1, 1403, 0, 72, kSafeKw_U32, true, 1, 2147483647, 60, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.VELINENC", kSafeKw_Map, 0, 1, 1404, 0, 73, kSafeKw_U32, true, 1, 65535, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.VELFACTOR", kSafeKw_Map, 0, 1, 1405, 0, 207, kSafeKw_U8, true, 0, 8, 5, kSafeKw_NoUnits, 12, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.VELLABEL", kSafeKw_Map, 0, 1, 1406, 0, 74, kSafeKw_U8, true, 0, 7, 5, kSafeKw_NoUnits, 28, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.ACCINUSER", kSafeKw_Map, 0, 1, 1407, 0, 75, kSafeKw_U32, true, 1, 2147483647, 60, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.ACCINENC", kSafeKw_Map, 0, 1, 1408, 0, 76, kSafeKw_U32, true, 1, 65535, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.ACCFACTOR", kSafeKw_Map, 0, 1, 1409, 0, 208, kSafeKw_U8, true, 0, 8, 5, kSafeKw_NoUnits, 12, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.UNIT.ACCLABEL", kSafeKw_Map, 0, 1, 1410, 0, 77, kSafeKw_U8, true, 0, 7, 5, kSafeKw_NoUnits, 29, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.ENCODERSOURCE", kSafeKw_Map, 0, 1, 1411, 0, 81, kSafeKw_U8, true, 0, 3, 0, kSafeKw_NoUnits, 13, kSafeKw_Gen1, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.ENCODERSOURCE", kSafeKw_Map, 0, 1, 1411, 0, 81, kSafeKw_U8, true, 0, 2, 0, kSafeKw_NoUnits, 14, kSafeKw_Gen2, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.SPEEDCOMPUTATIONINTERVAL", kSafeKw_Map, 0, 1, 1412, 0, 85, kSafeKw_U8, true, 1, 100, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.ACCCOMPUTATIONINTERVAL", kSafeKw_Map, 0, 1, 1413, 0, 86, kSafeKw_U8, true, 1, 100, 1, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSRESETSOURCE", kSafeKw_Map, 0, 1, 1414, 0, 87, kSafeKw_U8, true, 0, 6, 0, kSafeKw_NoUnits, 11, kSafeKw_GenBoth, kSafeKw_BothAxes, 0, 0},
    {"AXIS#.SAFE.POSITION", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_SAFE_POSITION, 0, 16389, kSafeKw_S32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, 0},
    {"AXIS#.SAFE.ABSOLUTEPOSITION", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_SAFE_ABSOLUTE_POSITION, 0, 16390, kSafeKw_S32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, 0},
    {"AXIS#.SAFE.VELOCITY", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_SAFE_VELOCITY, 0, 16392, kSafeKw_S32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, 0},
    {"AXIS#.SAFE.ACCELERATION", kSafeKw_Map, 0, 1, CSafeMotionKeywords::ID_SAFE_ACCELERATION, 0, 16391, kSafeKw_S32, false, 0, 0, 0, kSafeKw_NoUnits, 0, kSafeKw_GenBoth, kSafeKw_PerAxis, 0, 0},
};

// ---- the family of builders, one of each per value type ----

template <typename T>
std::shared_ptr<CCommandLimitsMinMax<T>> SafeKw_MakeLimits(T minimum, T maximum)
{
    return std::make_shared<CCommandLimitsMinMax<T>>(minimum, maximum);
}

// A parameter getter whose key is entered in the card's parameter cache.
template <typename T>
std::shared_ptr<CGetCommandData> SafeKw_MakeCachedGetter(CSafeMotionMonitor& monitor, std::uint16_t key,
                                                         std::uint8_t type)
{
    return MakeCachedSafeParameterGetter<T>(monitor, key, type);
}

template <typename T>
std::shared_ptr<CGetCommandData> SafeKw_MakeGetter(CSafeMotionMonitor& monitor, std::uint16_t key, std::uint8_t type,
                                                   std::uint8_t length)
{
    return std::make_shared<CGetSafeParametersCommandData<T>>(monitor, key, type, length);
}

template <typename T>
std::shared_ptr<CSetCommandData> SafeKw_MakeSetter(CSafeMotionMonitor& monitor, std::uint16_t key, std::uint8_t type)
{
    return std::make_shared<CSetSafeParametersCommandData<T>>(monitor, key, type);
}

template <typename T>
CCommand* SafeKw_MakeReadWrite(std::uint16_t id, const std::string& name, std::uint16_t instance, T default_value,
                               std::uint64_t flags, std::shared_ptr<CGetCommandData> getter,
                               std::shared_ptr<CSetCommandData> setter, std::shared_ptr<CCommandLimits> limits)
{
    return new CReadWriteCommand<T>(id, name.c_str(), instance, default_value, flags, 0,
                                    FieldbusDataType::Integer, true, std::move(getter), std::move(setter),
                                    std::move(limits));
}

template <typename T>
CCommand* SafeKw_MakeReadOnly(std::uint16_t id, const std::string& name, std::uint16_t instance,
                              std::uint16_t max_length, std::uint64_t flags, std::shared_ptr<CGetCommandData> getter)
{
    return new CReadOnlyCommand<T>(id, name.c_str(), instance, max_length, flags, 0,
                                   FieldbusDataType::Integer, std::move(getter));
}

// ---- building the records ----

std::vector<std::uint8_t> SafeKw_Generations(std::uint8_t generations)
{
    if (generations == kSafeKw_Gen1) {
        return {1};
    }
    if (generations == kSafeKw_Gen2) {
        return {2};
    }
    return {1, 2};
}

std::vector<std::uint8_t> SafeKw_Axes(std::uint8_t axes)
{
    switch (axes) {
    case kSafeKw_Global: return {0};
    case kSafeKw_Axis1: return {1};
    case kSafeKw_Axis2: return {2};
    default: return {1, 2};
    }
}

template <typename T, typename Owner>
std::unique_ptr<CSafeMotionKeywords::CSafetyKeywordBase> SafeKw_MakeRecord(const SafeKwRow& row, std::uint16_t id,
                                                                           std::uint32_t instance,
                                                                           std::vector<std::uint8_t> axes)
{
    const bool has_star = std::strchr(row.name, '*') != nullptr;
    const std::uint8_t source = row.source == kSafeKw_Explicit ? CSafeMotionKeywords::NAME_EXPLICIT
                                : (instance != 0 && has_star)   ? CSafeMotionKeywords::NAME_FROM_MAP_WITH_INSTANCE
                                                                : CSafeMotionKeywords::NAME_FROM_MAP;
    return std::make_unique<CSafeMotionKeywords::CSafetyKeyword<T, Owner>>(
        id, row.parameter, instance, row.type, static_cast<T>(row.minimum), static_cast<T>(row.maximum),
        static_cast<T>(row.default_value), row.table, row.writable ? 1 : 0, source,
        SafeKw_Generations(row.generations), row.units,
        row.source == kSafeKw_Explicit ? std::string(row.name) : std::string(), row.raw_length, std::move(axes),
        row.flags);
}

// The record of a row with the storage type of its value type.
std::unique_ptr<CSafeMotionKeywords::CSafetyKeywordBase> SafeKw_RecordOfType(const SafeKwRow& row, std::uint16_t id,
                                                                             std::uint32_t instance,
                                                                             std::vector<std::uint8_t> axes)
{
    using Keywords = CSafeMotionKeywords;
    switch (row.type) {
    case kSafeKw_U16: return SafeKw_MakeRecord<std::uint16_t, Keywords>(row, id, instance, std::move(axes));
    case kSafeKw_U32: return SafeKw_MakeRecord<std::uint32_t, Keywords>(row, id, instance, std::move(axes));
    case kSafeKw_S32: return SafeKw_MakeRecord<std::int32_t, Keywords>(row, id, instance, std::move(axes));
    case kSafeKw_Array:
        if (id == CSafeMotionKeywords::ID_ID_AND_CRC) {
            return SafeKw_MakeRecord<std::uint64_t, Keywords>(row, id, instance, std::move(axes));
        }
        return SafeKw_MakeRecord<std::uint16_t, Keywords>(row, id, instance, std::move(axes));
    case kSafeKw_BrakeTestError:
        return SafeKw_MakeRecord<SafeBrakeTest::Error, CSafeMotionMonitor>(row, id, instance, std::move(axes));
    case kSafeKw_BrakeTestState:
        return SafeKw_MakeRecord<SafeBrakeTest::AxisState, CSafeMotionMonitor>(row, id, instance, std::move(axes));
    case kSafeKw_StopMode:
        return SafeKw_MakeRecord<SafeStop::SafeStopMode, CSafeMotionMonitor>(row, id, instance, std::move(axes));
    default: return SafeKw_MakeRecord<std::uint8_t, Keywords>(row, id, instance, std::move(axes));
    }
}

}  // namespace

// ---- the record template ----

template <typename T, typename Owner>
std::string CSafeMotionKeywords::CSafetyKeyword<T, Owner>::GetName(const CSafeMotionMonitor& monitor) const
{
    if (m_name_source == NAME_EXPLICIT) {
        return m_explicit_name;
    }
    std::string name = monitor.GetKeywordName(m_parameter_number);
    if (m_name_source == NAME_FROM_MAP_WITH_INSTANCE && m_function_instance != 0) {
        const std::size_t star = name.find('*');
        VRX_ASSERT_AT(star != std::string::npos, SOURCE_PATH, 39);
        char digits[4] = {};
        std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(m_function_instance));
        name.replace(star, 1, digits);
    }
    return name;
}

template <typename T, typename Owner>
CCommand* CSafeMotionKeywords::CSafetyKeyword<T, Owner>::CreateCommand(CSafeMotionMonitor& monitor,
                                                                       std::uint16_t keyword_instance,
                                                                       std::uint8_t axis,
                                                                       std::uint32_t function_instance)
{
    const std::string name = GetName(monitor);
    const auto number = static_cast<std::uint16_t>(m_parameter_number);
    const auto type = static_cast<std::uint8_t>(m_value_type);
    const auto instance = static_cast<std::uint8_t>(function_instance);
    if (m_writable != 0) {
        VRX_ASSERT_AT((m_value_type >= CParameterEntry::TYPE_BOOL && m_value_type <= CParameterEntry::TYPE_S32) ||
                          m_value_type == TYPE_STOP_MODE,
                      SOURCE_PATH, 171);
        auto limits = SafeKw_MakeLimits<T>(m_minimum, m_maximum);
        if (m_custom_getter && m_custom_setter) {
            return SafeKw_MakeReadWrite<T>(m_command_id, name, keyword_instance, m_default, m_attribute_flags,
                                           m_custom_getter, m_custom_setter, std::move(limits));
        }
        if (m_custom_setter) {
            // The value is read from the module; the custom setter decides
            // what a write does.
            const std::uint16_t key = CSafetyDevice::ComposeParameterNumber(
                number, static_cast<std::uint8_t>(keyword_instance), instance);
            return SafeKw_MakeReadWrite<T>(m_command_id, name, keyword_instance, m_default, 0,
                                           SafeKw_MakeGetter<T>(monitor, key, type, 0), m_custom_setter,
                                           std::move(limits));
        }
        const std::uint16_t key = CSafetyDevice::ComposeParameterNumber(number, axis, instance);
        auto setter = SafeKw_MakeSetter<T>(monitor, key, type);
        auto getter = SafeKw_MakeCachedGetter<T>(monitor, key, type);
        return SafeKw_MakeReadWrite<T>(m_command_id, name, keyword_instance, m_default, 0, std::move(getter),
                                       std::move(setter), std::move(limits));
    }
    switch (m_value_type) {
    case CParameterEntry::TYPE_BOOL:
    case CParameterEntry::TYPE_U8:
    case CParameterEntry::TYPE_U16:
    case CParameterEntry::TYPE_U32:
    case CParameterEntry::TYPE_S32:
    case TYPE_BRAKE_TEST_ERROR:
    case TYPE_BRAKE_TEST_STATE: {
        if (m_custom_getter) {
            return SafeKw_MakeReadOnly<T>(m_command_id, name, keyword_instance, m_max_length, m_attribute_flags,
                                          m_custom_getter);
        }
        const std::uint16_t key = CSafetyDevice::ComposeParameterNumber(number, axis, instance);
        return SafeKw_MakeReadOnly<T>(m_command_id, name, keyword_instance, m_max_length, 0,
                                      SafeKw_MakeGetter<T>(monitor, key, type, 0));
    }
    case CParameterEntry::TYPE_TEXT: {
        VRX_ASSERT_AT(m_command_id == ID_HARDWARE_REVISION, SOURCE_PATH, 107);
        auto getter = std::make_shared<CGetCmdDataReturnExpected<CSafeMotionMonitor, const char*>>(
            &monitor, [](CSafeMotionMonitor* card) { return card->GetHardwareRevision(); });
        return SafeKw_MakeReadOnly<const char*>(m_command_id, name, keyword_instance, m_max_length, 0,
                                                std::move(getter));
    }
    case CParameterEntry::TYPE_ARRAY: {
        VRX_ASSERT_AT(m_command_id == ID_ID_AND_CRC || m_command_id == ID_FSOE_PROTOCOL_VERSION, SOURCE_PATH, 125);
        const std::uint16_t key = CSafetyDevice::ComposeParameterNumber(
            number, axis, static_cast<std::uint8_t>(m_function_instance));
        return SafeKw_MakeReadOnly<T>(m_command_id, name, keyword_instance, m_max_length, 0,
                                      SafeKw_MakeGetter<T>(monitor, key, type, m_raw_length));
    }
    default: VRX_FAIL_AT(SOURCE_PATH, 130);
    }
}

template class CSafeMotionKeywords::CSafetyKeyword<std::uint8_t, CSafeMotionKeywords>;
template class CSafeMotionKeywords::CSafetyKeyword<std::uint16_t, CSafeMotionKeywords>;
template class CSafeMotionKeywords::CSafetyKeyword<std::uint32_t, CSafeMotionKeywords>;
template class CSafeMotionKeywords::CSafetyKeyword<std::int32_t, CSafeMotionKeywords>;
template class CSafeMotionKeywords::CSafetyKeyword<std::uint64_t, CSafeMotionKeywords>;
template class CSafeMotionKeywords::CSafetyKeyword<std::uint8_t, CSafeMotionMonitor>;

// ---- the set ----

CSafeMotionKeywords::CSafeMotionKeywords(std::uint8_t axis_count, std::uint8_t brake_count)
    : m_axis_count(axis_count), m_brake_count(brake_count)
{
    const auto add = [this](const SafeKwRow& row, RecordList& list) {
        for (std::uint8_t n = 0; n < row.instances; ++n) {
            const std::uint32_t instance = row.first_instance != 0 ? row.first_instance + n : 0U;
            const auto id = static_cast<std::uint16_t>(row.id + n * row.id_step);
            if (row.axes == kSafeKw_PerAxis) {
                for (std::uint8_t axis = 1; axis <= 2; ++axis) {
                    m_records.push_back(SafeKw_RecordOfType(row, id, instance, {axis}));
                    list.push_back(m_records.back().get());
                }
            } else {
                m_records.push_back(SafeKw_RecordOfType(row, id, instance, SafeKw_Axes(row.axes)));
                list.push_back(m_records.back().get());
            }
        }
    };
    for (const SafeKwRow& row : kSafeKw_GlobalRows) {
        add(row, m_global_list);
    }
    for (const SafeKwRow& row : kSafeKw_ConditionalRows) {
        add(row, m_conditional);
    }
    for (const SafeKwRow& row : kSafeKw_AxisRows) {
        add(row, m_axis_list);
    }
    add(kSafeKw_SecondBrakeStateRow, m_conditional);
    for (const SafeKwRow& row : kSafeKw_ExtendedRows) {
        add(row, m_extended_list);
    }
}

CSafeMotionKeywords::~CSafeMotionKeywords() = default;

}  // namespace Safety
