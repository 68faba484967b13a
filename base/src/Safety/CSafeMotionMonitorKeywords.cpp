// The safe motion monitor's keywords, its table of module value names and
// the two texts it formats (configuration error, validation log).
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Log.h"
#include "Safety/BigEndian.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CGetSafetyCyclicDataCommand.h"
#include "Safety/CSetSafeParametersCommandData.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/SafetyKeywordTables.h"

namespace Safety {

namespace {

constexpr std::uint32_t SAFE_MOTION_MONITOR_KEYWORDS_ACCESS_LEVEL_BIT = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);

// The keywords of the safe outputs (byte 4), beside the safe inputs.
constexpr SafetyStateKeyword OUTPUT_KEYWORDS[] = {
    {1344, "SOUT1.STATE", 4, 0, 1},     {1345, "SOUT2.STATE", 4, 1, 1},     {1346, "SOUT3.STATE", 4, 2, 1},
    {1347, "SOUT4.STATE", 4, 3, 1},     {1348, "SOUTDUAL1.STATE", 4, 4, 1}, {1349, "SOUTDUAL2.STATE", 4, 5, 1},
};

// A bit of an axis block: byte offset in the block, bit, and whether the
// keyword keeps its name under the limited safety option (2).
struct SAxisBit
{
    std::uint16_t id;
    const char* name;
    std::uint8_t offset;
    std::uint8_t bit;
    bool always_named;
};

constexpr SAxisBit AXIS_BITS[] = {
    {1478, "AXIS#.SAFE.SSM_1.INRANGE", 0, 1, false},
    {1479, "AXIS#.SAFE.SSM_2.INRANGE", 0, 2, false},
    {1457, "AXIS#.SAFE.SSR_1.ACTIVE", 0, 4, false},
    {1460, "AXIS#.SAFE.SDIP.MOTIONACTIVE", 0, 5, false},
    {1461, "AXIS#.SAFE.SDIN.MOTIONACTIVE", 0, 6, false},
    {1462, "AXIS#.SAFE.ERROR.ACTIVE", 0, 7, true},
    {1480, "AXIS#.SAFE.SCA_1.INRANGE", 1, 0, false},
    {1481, "AXIS#.SAFE.SCA_2.INRANGE", 1, 1, false},
    {1482, "AXIS#.SAFE.SCA_3.INRANGE", 1, 2, false},
    {1477, "AXIS#.SAFE.SLA.ACTIVE", 1, 3, false},
    {1463, "AXIS#.SAFE.RESTARTACK.REQUESTED", 1, 4, true},
    {1464, "AXIS#.SAFE.TEMPWARNING.ACTIVE", 1, 7, true},
    {1465, "AXIS#.SAFE.SLS_1.ACTIVE", 2, 0, false},
    {1466, "AXIS#.SAFE.SLS_2.ACTIVE", 2, 1, false},
    {1467, "AXIS#.SAFE.SLS_3.ACTIVE", 2, 2, false},
    {CSafeMotionMonitor::ID_SS1_1_ACTIVE, "AXIS#.SAFE.SS1_1.ACTIVE", 2, 3, true},
    {1318, "AXIS#.SAFE.SS1_2.ACTIVE", 2, 4, true},
    {1319, "AXIS#.SAFE.SS1_3.ACTIVE", 2, 5, true},
    {1453, "AXIS#.SAFE.SS2_1.ACTIVE", 2, 6, false},
    {1454, "AXIS#.SAFE.SS2_2.ACTIVE", 2, 7, false},
    {1471, "AXIS#.SAFE.SLI_1.ACTIVE", 3, 0, false},
    {1472, "AXIS#.SAFE.SLI_2.ACTIVE", 3, 1, false},
    {1473, "AXIS#.SAFE.SLI_3.ACTIVE", 3, 2, false},
    {1474, "AXIS#.SAFE.SLP_1.ACTIVE", 3, 3, false},
    {1475, "AXIS#.SAFE.SLP_2.ACTIVE", 3, 4, false},
    {1476, "AXIS#.SAFE.SLP_3.ACTIVE", 3, 5, false},
    {1468, "AXIS#.SAFE.SAR_1.ACTIVE", 3, 6, false},
    {1469, "AXIS#.SAFE.SAR_2.ACTIVE", 3, 7, false},
    {1470, "AXIS#.SAFE.SAR_3.ACTIVE", 4, 0, false},
    {1458, "AXIS#.SAFE.SSR_2.ACTIVE", 4, 1, false},
    {1459, "AXIS#.SAFE.SSR_3.ACTIVE", 4, 2, false},
    {1452, "AXIS#.SAFE.SBT.SBA.ACTIVE", 4, 3, true},
};

// The names of the monitor's module values beside those every card knows.
using SName = SafetyValueName;

constexpr SName BASE_NAMES[] = {
    {9, "HW.SMMTEMP2"},
    {11, "BRAKE1.CURRENT"},
    {12, "BRAKE2.CURRENT"},
    {13, "BRAKE1.SAFE.SBT.ELAPSED"},
    {14, "BRAKE2.SAFE.SBT.ELAPSED"},
    {15, "SAFE.CFGERROR"},
    {16, "SAFE.DEVICECRC"},
    {66, "AXIS#.SAFEPARAM.AXISCFGEN"},
    {67, "SAFEPARAM.IOFAILUREACKSOURCE"},
    {68, "SAFEPARAM.SIN.DISTINCTPULSE"},
    {88, "SAFEPARAM.SAFEFIELDBUS.ACTIVATION"},
    {89, "SAFEPARAM.SOUTDUAL*.EN"},
    {90, "SAFEPARAM.SOUTDUAL*.SOURCE"},
    {91, "SAFEPARAM.SOUT*.SOURCE"},
    {92, "SAFEPARAM.SINDUAL*.EN"},
    {183, "AXIS#.SAFEPARAM.STO.FUNCTIONACTIVATION"},
    {194, "AXIS#.SAFEPARAM.STO.FSOE"},
    {93, "AXIS#.SAFEPARAM.STO.SAFEINPUT"},
    {94, "AXIS#.SAFEPARAM.STO.RESTARTACKMODE"},
    {95, "AXIS#.SAFEPARAM.STO.RESTARTACKSOURCE"},
    {96, "AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED"},
    {97, "AXIS#.SAFEPARAM.SBC.BRAKE2ATTACHED"},
    {98, "AXIS#.SAFEPARAM.SBC.BRAKETIMEDELAY"},
    {176, "AXIS#.SAFEPARAM.SBC.MUTINGSOURCE"},
    {177, "AXIS#.SAFEPARAM.SBT.FUNCTIONACTIVATION"},
    {178, "AXIS#.SAFEPARAM.SBT.MAXTIMEINTERVAL"},
    {179, "AXIS#.SAFEPARAM.SBT.MAXAPPLOAD"},
    {180, "AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE1"},
    {181, "AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE2"},
    {182, "AXIS#.SAFEPARAM.SBT.TORQUEDURATION"},
    {106, "AXIS#.SAFEPARAM.SDB.FUNCTIONACTIVATION"},
};

constexpr SName BASE_NAMES_AFTER_SDB[] = {
    {108, "AXIS#.SAFEPARAM.SDB.DELAYBEFOREDIAGNOSE"},
    {109, "AXIS#.SAFEPARAM.SS1_*.SAFEINPUT"},
    {110, "AXIS#.SAFEPARAM.SS1_*.TIMETOSTO"},
    {184, "AXIS#.SAFEPARAM.SS1_*.FUNCTIONACTIVATION"},
    {195, "AXIS#.SAFEPARAM.SS1_*.FSOE"},
    {16386, "AXIS#.SAFE.SS1_*.INTERNALSTATE"},
    {16388, "AXIS#.SAFE.BRAKE*.STATE"},
    {175, "AXIS#.SAFEPARAM.SDB.READBACKSOURCE"},
};

constexpr SName EXTENDED_NAMES_1[] = {
    {214, "AXIS#.SAFEPARAM.ABSOLUTEPOSEN"},
    {215, "AXIS#.SAFEPARAM.ABSOLUTEPOSRANGE"},
    {216, "AXIS#.SAFEPARAM.ABSOLUTEPOSRESETVALUE"},
    {111, "AXIS#.SAFEPARAM.SS1_*.TIMEDELAYDECMONITORING"},
    {112, "AXIS#.SAFEPARAM.SS1_*.TIMEFORVELZERO"},
    {113, "AXIS#.SAFEPARAM.SS1_*.VELZEROWINDOW"},
    {114, "AXIS#.SAFEPARAM.SS1_*.DECLIMIT"},
    {209, "AXIS#.SAFEPARAM.SS1_*.VELDECMONITOREN"},
    {185, "AXIS#.SAFEPARAM.SS2_*.FUNCTIONACTIVATION"},
    {196, "AXIS#.SAFEPARAM.SS2_*.FSOE"},
    {115, "AXIS#.SAFEPARAM.SS2_*.SAFEINPUT"},
    {116, "AXIS#.SAFEPARAM.SS2_*.TIMEDELAYDECMONITORING"},
    {117, "AXIS#.SAFEPARAM.SS2_*.TIMETOSOS"},
    {118, "AXIS#.SAFEPARAM.SS2_*.TIMEFORVELZERO"},
    {119, "AXIS#.SAFEPARAM.SS2_*.DECLIMIT"},
    {120, "AXIS#.SAFEPARAM.SS2_*.FAULTREACTION"},
    {16401, "AXIS#.SAFE.SS2_*.INTERNALSTATE"},
    {210, "AXIS#.SAFEPARAM.SS2_*.DECMONITOREN"},
};

// The SOS names; "@" stands for "SOS" (generation 1) or "SOS_*" (generation 2).
constexpr SName SOS_NAMES[] = {
    {186, "AXIS#.SAFEPARAM.@.FUNCTIONACTIVATION"},
    {197, "AXIS#.SAFEPARAM.@.FSOE"},
    {121, "AXIS#.SAFEPARAM.@.SAFEINPUT"},
    {122, "AXIS#.SAFEPARAM.@.TIMEDELAYMONITORING"},
    {123, "AXIS#.SAFEPARAM.@.VELZEROWINDOW"},
    {124, "AXIS#.SAFEPARAM.@.POSZEROWINDOW"},
    {125, "AXIS#.SAFEPARAM.@.RESTARTACKBEHAVIOR"},
    {126, "AXIS#.SAFEPARAM.@.RESTARTACKSOURCE"},
    {16394, "AXIS#.SAFE.@.INTERNALSTATE"},
    {211, "AXIS#.SAFEPARAM.@.VELMONITOREN"},
};

constexpr SName EXTENDED_NAMES_2[] = {
    {187, "AXIS#.SAFEPARAM.SLS_*.FUNCTIONACTIVATION"},
    {198, "AXIS#.SAFEPARAM.SLS_*.FSOE"},
    {127, "AXIS#.SAFEPARAM.SLS_*.SAFEINPUT"},
    {128, "AXIS#.SAFEPARAM.SLS_*.TIMETOVELMONITORING"},
    {129, "AXIS#.SAFEPARAM.SLS_*.TIMEDELAYDECMONITORING"},
    {130, "AXIS#.SAFEPARAM.SLS_*.TIMEFORVELINLIMITS"},
    {131, "AXIS#.SAFEPARAM.SLS_*.VELLIMIT"},
    {132, "AXIS#.SAFEPARAM.SLS_*.DECLIMIT"},
    {133, "AXIS#.SAFEPARAM.SLS_*.FAULTREACTION"},
    {16400, "AXIS#.SAFE.SLS_*.INTERNALSTATE"},
    {212, "AXIS#.SAFEPARAM.SLS_*.DECMONITOREN"},
    {172, "AXIS#.SAFEPARAM.SSM_*.FUNCTIONACTIVATION"},
    {134, "AXIS#.SAFEPARAM.SSM_*.VELLOWERLIMIT"},
    {135, "AXIS#.SAFEPARAM.SSM_*.VELUPPERLIMIT"},
    {16393, "AXIS#.SAFE.SSM_*.INTERNALSTATE"},
    {188, "AXIS#.SAFEPARAM.SSR_*.FUNCTIONACTIVATION"},
    {199, "AXIS#.SAFEPARAM.SSR_*.FSOE"},
    {136, "AXIS#.SAFEPARAM.SSR_*.SAFEINPUT"},
    {137, "AXIS#.SAFEPARAM.SSR_*.TIMETOVELMONITORING"},
    {138, "AXIS#.SAFEPARAM.SSR_*.DECLIMIT"},
    {139, "AXIS#.SAFEPARAM.SSR_*.TIMEDELAYDECMONITORING"},
    {140, "AXIS#.SAFEPARAM.SSR_*.TIMEFORVELINLIMITS"},
    {141, "AXIS#.SAFEPARAM.SSR_*.VELLOWERLIMIT"},
    {142, "AXIS#.SAFEPARAM.SSR_*.VELUPPERLIMIT"},
    {143, "AXIS#.SAFEPARAM.SSR_*.FAULTREACTION"},
    {16395, "AXIS#.SAFE.SSR_*.INTERNALSTATE"},
    {213, "AXIS#.SAFEPARAM.SSR_*.DECMONITOREN"},
    {189, "AXIS#.SAFEPARAM.SDI.FUNCTIONACTIVATION"},
    {200, "AXIS#.SAFEPARAM.SDIP.FSOE"},
    {201, "AXIS#.SAFEPARAM.SDIN.FSOE"},
    {144, "AXIS#.SAFEPARAM.SDIP.SAFEINPUT"},
    {145, "AXIS#.SAFEPARAM.SDIN.SAFEINPUT"},
    {146, "AXIS#.SAFEPARAM.SDIP.TIMEDELAYMONITORING"},
    {147, "AXIS#.SAFEPARAM.SDIN.TIMEDELAYMONITORING"},
    {148, "AXIS#.SAFEPARAM.SDI.POSZEROWINDOW"},
    {149, "AXIS#.SAFEPARAM.SDI.VELZEROWINDOW"},
    {150, "AXIS#.SAFEPARAM.SDI.FAULTREACTION"},
    {16396, "AXIS#.SAFE.SDIP.INTERNALSTATE"},
    {16397, "AXIS#.SAFE.SDIN.INTERNALSTATE"},
    {190, "AXIS#.SAFEPARAM.SLA.FUNCTIONACTIVATION"},
    {202, "AXIS#.SAFEPARAM.SLA.FSOE"},
    {151, "AXIS#.SAFEPARAM.SLA.SAFEINPUT"},
    {152, "AXIS#.SAFEPARAM.SLA.ACCLIMIT"},
    {153, "AXIS#.SAFEPARAM.SLA.FAULTREACTION"},
    {16399, "AXIS#.SAFE.SLA.INTERNALSTATE"},
    {191, "AXIS#.SAFEPARAM.SAR_*.FUNCTIONACTIVATION"},
    {203, "AXIS#.SAFEPARAM.SAR_*.FSOE"},
    {154, "AXIS#.SAFEPARAM.SAR_*.SAFEINPUT"},
    {155, "AXIS#.SAFEPARAM.SAR_*.ACCLOWERLIMIT"},
    {156, "AXIS#.SAFEPARAM.SAR_*.ACCUPPERLIMIT"},
    {157, "AXIS#.SAFEPARAM.SAR_*.FAULTREACTION"},
    {16404, "AXIS#.SAFE.SAR_*.INTERNALSTATE"},
    {192, "AXIS#.SAFEPARAM.SLI_*.FUNCTIONACTIVATION"},
    {204, "AXIS#.SAFEPARAM.SLI_*.FSOE"},
    {158, "AXIS#.SAFEPARAM.SLI_*.SAFEINPUT"},
    {159, "AXIS#.SAFEPARAM.SLI_*.TIMEDELAYMONITORING"},
    {160, "AXIS#.SAFEPARAM.SLI_*.POSRELLOWERLIMIT"},
    {161, "AXIS#.SAFEPARAM.SLI_*.POSRELUPPERLIMIT"},
    {162, "AXIS#.SAFEPARAM.SLI_*.FAULTREACTION"},
    {16402, "AXIS#.SAFE.SLI_*.INTERNALSTATE"},
    {193, "AXIS#.SAFEPARAM.SLP_*.FUNCTIONACTIVATION"},
    {205, "AXIS#.SAFEPARAM.SLP_*.FSOE"},
    {163, "AXIS#.SAFEPARAM.SLP_*.SAFEINPUT"},
    {164, "AXIS#.SAFEPARAM.SLP_*.POSLOWERLIMIT"},
    {165, "AXIS#.SAFEPARAM.SLP_*.POSUPPERLIMIT"},
    {166, "AXIS#.SAFEPARAM.SLP_*.TIMEDELAYMONITORING"},
    {167, "AXIS#.SAFEPARAM.SLP_*.FAULTREACTION"},
    {16403, "AXIS#.SAFE.SLP_*.INTERNALSTATE"},
    {173, "AXIS#.SAFEPARAM.SCA_*.FUNCTIONACTIVATION"},
    {168, "AXIS#.SAFEPARAM.SCA_*.POSLOWERLIMIT"},
    {169, "AXIS#.SAFEPARAM.SCA_*.POSUPPERLIMIT"},
    {16398, "AXIS#.SAFE.SCA_*.INTERNALSTATE"},
    {69, "AXIS#.SAFEPARAM.UNIT.POSINUSER"},
    {70, "AXIS#.SAFEPARAM.UNIT.POSINENC"},
    {206, "AXIS#.SAFEPARAM.UNIT.POSFACTOR"},
    {71, "AXIS#.SAFEPARAM.UNIT.POSLABEL"},
    {72, "AXIS#.SAFEPARAM.UNIT.VELINUSER"},
    {73, "AXIS#.SAFEPARAM.UNIT.VELINENC"},
    {207, "AXIS#.SAFEPARAM.UNIT.VELFACTOR"},
    {74, "AXIS#.SAFEPARAM.UNIT.VELLABEL"},
    {75, "AXIS#.SAFEPARAM.UNIT.ACCINUSER"},
    {76, "AXIS#.SAFEPARAM.UNIT.ACCINENC"},
    {208, "AXIS#.SAFEPARAM.UNIT.ACCFACTOR"},
    {77, "AXIS#.SAFEPARAM.UNIT.ACCLABEL"},
    {81, "AXIS#.SAFEPARAM.ENCODERSOURCE"},
    {85, "AXIS#.SAFEPARAM.SPEEDCOMPUTATIONINTERVAL"},
    {86, "AXIS#.SAFEPARAM.ACCCOMPUTATIONINTERVAL"},
    {87, "AXIS#.SAFEPARAM.ABSOLUTEPOSRESETSOURCE"},
    {78, "SAFEPARAM.ENCODERHDSLTYPE1"},
    {79, "SAFEPARAM.ENCODERHDSLTYPE2"},
};

constexpr SName GENERATION_2_NAMES[] = {
    {217, "SAFEPARAM.HDSLCHAN1SINGLETURNRES1"},
    {218, "SAFEPARAM.HDSLCHAN1SINGLETURNRES2"},
};

constexpr SName EXTENDED_NAMES_3[] = {
    {16389, "AXIS#.SAFE.POSITION"},
    {16390, "AXIS#.SAFE.ABSOLUTEPOSITION"},
    {16392, "AXIS#.SAFE.VELOCITY"},
    {16391, "AXIS#.SAFE.ACCELERATION"},
};

// The texts of the module's configuration error codes.
struct SErrorText
{
    std::uint8_t code;
    const char* text;
};

constexpr SErrorText ERROR_TEXTS[] = {
    {0, "No error"},
    {1, "Payload length mismatch"},
    {2, "Parameter invalid"},
    {3, "No write access"},
    {4, "No read access"},
    {5, "Version conflict"},
    {6, "Request length mismatch"},
    {7, "Response length mismatch"},
    {8, "Device in wrong state"},
    {9, "Wrong request type"},
    {10, "Wrong response type"},
    {11, "Wrong data length"},
    {12, "Safety parameter file not present"},
    {13, "Safety parameter file access"},
    {14, "Axis does not exist"},
    {18, "BCC calculation failed"},
    {19, "Timeout detected"},
    {20, "Receive buffer overrun"},
    {21, "Wrong parity"},
    {22, "Erroneous frame"},
    {23, "Erroneous frame counter"},
    {36, "Unexpected command"},
    {37, "Incorrect password"},
    {38, "Parameters not verified"},
    {39, "Duplicate username"},
    {40, "Out of range"},
    {41, "Unexpected request"},
    {42, "Login session expired"},
    {43, "SD Card not available"},
    {44, "Invalid checksum"},
    {46, "Safety parameter validation failed"},
};

const char* ErrorText(std::uint8_t code)
{
    for (const SErrorText& entry : ERROR_TEXTS) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return "Unrecognized error code";
}

}  // namespace

void CSafeMotionMonitor::RegisterCommands(CCommandList& list)
{
    using C = CSafeMotionMonitor;
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_TEST_FBUS_UART, "SAFE.TESTFBUSUART", 0,
        std::make_shared<CSimpleActionCommandData<C>>(this, [](C* card) { return card->RunUartTest(); })));
    for (std::uint16_t brake = 1; brake <= m_brake_count; ++brake) {
        list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
            ID_BRAKE_TEST_STATE, "BRAKE#.SAFE.SBT.STATE", brake, 0, ATT_GROUPED, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnExpectedWithArg<C, std::uint8_t, std::uint16_t>>(
                this,
                [](C* card, std::uint16_t b) -> CExpected<std::uint8_t> {
                    std::uint8_t* state = card->m_brake_test ? card->m_brake_test->GetBrakeState(b) : nullptr;
                    if (state == nullptr) {
                        return CExpected<std::uint8_t>(0, STATUS_BAD_ARGUMENT);
                    }
                    return *state;
                },
                brake)));
    }
    list.RegisterCommand(new CSafeParamCommand(1220, "SAFE.PARAM", *this));
    list.RegisterCommand(new CSafeValidate(1225, "SAFE.VALIDATEPARAM", *this));
    list.RegisterCommand(new CSafeVerifyFw(1227, "SAFE.VERIFYFW", *this));
    list.RegisterCommand(new CSafeInvalidateCommands(1228, "SAFE.INVALIDATEPARAMS", *this));
    list.RegisterCommand(new CSafeInvalidateCommands(1229, "SAFE.CLEARSAFEID", *this));
    list.RegisterCommand(new CSafeChangePassword(1230, "SAFE.CHANGEPASSWORD", *this));
    list.RegisterCommand(new CSafeSmmCommand(1226, "SAFE.SMMCOMMAND", *this));
    m_keywords->RegisterCommands(list, *this);
    list.RegisterCommand(new CReadOnlyCommand<const char*>(
        ID_DRIVE_SERIAL, "SAFE.SMM.DRIVESERIAL", 1, 0, 0, 0, FieldbusDataType::Info,
        std::make_shared<CGetCmdDataReturnType<C, const char*>>(this, [](C* card) { return card->m_drive_serial.c_str(); })));
    const auto set_capabilities = [](C* card) {
        card->m_previous_capabilities = card->m_drive_parameters.GetCapabilities();
        card->m_drive_parameters.SetCapabilities(17);
        return STATUS_SUCCESS;
    };
    list.RegisterCommand(CActionCommand::MakeAlt(ID_SET_CAPABILITIES_1, 1, 0,
                                                 std::make_shared<CSimpleActionCommandData<C>>(this, set_capabilities)));
    list.RegisterCommand(CActionCommand::MakeAlt(ID_SET_CAPABILITIES_2, 1, 0,
                                                 std::make_shared<CSimpleActionCommandData<C>>(this, set_capabilities)));
    list.RegisterCommand(CActionCommand::MakeAlt(
        ID_RESTART_MODULE, 1, 0,
        std::make_shared<CSimpleActionCommandData<C>>(this, [](C* card) { return card->RestartModule(); })));
    RegisterAxisCommands(list);
    RegisterStateCommands(list);
}

void CSafeMotionMonitor::RegisterAxisCommands(CCommandList& list)
{
    using C = CSafeMotionMonitor;
    for (std::uint16_t n = 1; n <= m_axis_count; ++n) {
        const auto start = [](C* card, CId axis) -> EStatus { return card->StartBrakeTest(axis.Get()); };
        auto* named = new CActionCommand(ID_SBT_MOVE, "AXIS#.SAFE.SBT.MOVE", n, 0,
                                         std::make_shared<CSimpleActionCommandDataWithArg<C, CId>>(this, start, CId(n)));
        const auto can_start = [](C* card, std::uint16_t, CId axis) { return card->GetBrakeTestBlockedStatus(axis); };
        named->SetCheckBlockedStatusFunction(
            std::make_shared<CCheckBlockedStatusFunctionWithArg<C, CId>>(this, can_start, CId(n)));
        list.RegisterCommand(named);
        const auto abort = [](C* card, CId axis) -> EStatus { return card->AbortBrakeTest(axis.Get()); };
        auto* nameless = new CActionCommand(ID_SBT_ABORT, "", n, 0,
                                            std::make_shared<CSimpleActionCommandDataWithArg<C, CId>>(this, abort, CId(n)));
        const auto can_abort = [](C* card, std::uint16_t, CId axis) { return card->GetBrakeTestAbortBlockedStatus(axis); };
        nameless->SetCheckBlockedStatusFunction(
            std::make_shared<CCheckBlockedStatusFunctionWithArg<C, CId>>(this, can_abort, CId(n)));
        list.RegisterCommand(nameless);
        list.RegisterCommand(new CReadOnlyCommand<std::uint64_t>(
            ID_FUNCTION_STATUS, "AXIS#.SAFE.FUNCTIONSTATUS", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnTypeWithArg<C, std::uint64_t, CId>>(
                this, [](C* card, CId axis) { return card->GetFunctionStatus(axis); }, CId(n))));
        const std::uint16_t number = ComposeParameterNumber(0xEA, 0, 0);
        list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
            ID_GENERAL_0XEA, "", n, 0, 0, 0, FieldbusDataType::Integer, false,
            std::make_shared<CGetSafeParametersCommandData<std::uint8_t>>(*this, number, CParameterEntry::TYPE_U8),
            std::make_shared<CSetSafeParametersCommandData<std::uint8_t>>(*this, number, CParameterEntry::TYPE_U8),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 2)));
    }
    m_keywords->RegisterAxisKeywords(*this, list);
    if (GetSafetyOption() == 3) {
        m_keywords->RegisterExtendedKeywords(*this, list);
    }
}

std::shared_ptr<CCommandLimits> CSafeMotionMonitor::GetAccelerationLimits(std::uint16_t axis) const
{
    if (m_axis_context.acceleration_limits) {
        if (std::shared_ptr<CCommandLimits> limits = m_axis_context.acceleration_limits(axis)) {
            return limits;
        }
    }
    return std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU);
}

void CSafeMotionMonitor::RegisterStateCommands(CCommandList& list)
{
    const auto bit = [this](std::size_t byte, std::uint8_t first, bool invert = false) {
        return std::make_shared<CGetSafetyCyclicDataCommand<bool>>(m_cyclic_data, byte, first, 1, invert);
    };
    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        ID_SAFE_STATE, "SAFE.STATE", 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetSafetyCyclicDataCommand<std::uint8_t>>(m_cyclic_data, 0, 0, 8, false)));
    list.RegisterCommand(new CReadOnlyCommand<std::int32_t>(
        1351, "SAFE.MONITOR1.DATA", 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetSafetyCyclicDataCommand<std::int32_t>>(m_cyclic_data, 5, 0, 32, false)));
    list.RegisterCommand(new CReadOnlyCommand<std::int32_t>(
        1352, "SAFE.MONITOR2.DATA", 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetSafetyCyclicDataCommand<std::int32_t>>(m_cyclic_data, 9, 0, 32, false)));
    const auto add_states = [&list, &bit](const auto& table) {
        for (const SafetyStateKeyword& k : table) {
            list.RegisterCommand(new CReadOnlyCommand<bool>(k.id, k.name, 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                            bit(k.byte, k.bit)));
        }
    };
    add_states(SAFE_INPUT_KEYWORDS);
    add_states(OUTPUT_KEYWORDS);
    const bool limited = GetSafetyOption() == 2;
    for (std::uint16_t n = 1; n <= m_axis_count; ++n) {
        VRX_ASSERT_AT(n <= 255, SOURCE_PATH, 1190);
        const std::size_t b = CCyclicData::AXIS_FUNCTIONS[n - 1U];
        const std::size_t state_byte = n;
        list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
            ID_FSOE_STATE, "AXIS#.SAFE.FSOE.STATE", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetSafetyCyclicDataCommand<std::uint8_t>>(m_cyclic_data, FSOE_STATE[n - 1U], 0, 8, false)));
        list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
            1330, "AXIS#.SAFE.STATE", n, 0, ATT_RECORDABLE, SAFE_MOTION_MONITOR_KEYWORDS_ACCESS_LEVEL_BIT, FieldbusDataType::Integer,
            std::make_shared<CGetSafetyCyclicDataCommand<std::uint8_t>>(m_cyclic_data, state_byte, 0, 8, false)));
        list.RegisterCommand(new CReadOnlyCommand<bool>(1315, "", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                        bit(state_byte, n == 1 ? 6 : 7)));
        list.RegisterCommand(new CReadOnlyCommand<bool>(1316, limited ? "" : "AXIS#.SAFE.ABSOLUTEPOSVALID", n, 0, 0,
                                                        0, FieldbusDataType::Integer, bit(state_byte, 5, true)));
        list.RegisterCommand(new CReadOnlyCommand<bool>(1314, "AXIS#.SAFE.SBC.ACTIVE", n, 0, ATT_RECORDABLE, 0,
                                                        FieldbusDataType::Integer, bit(state_byte, 1)));
        for (const SAxisBit& k : AXIS_BITS) {
            const char* name = (limited && !k.always_named) ? "" : k.name;
            list.RegisterCommand(new CReadOnlyCommand<bool>(k.id, name, n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                            bit(b + k.offset, k.bit)));
            if (k.id == 1479) {
                // The first stand-still bit follows the two speed-monitor bits.
                const char* sos = m_firmware_generation >= 2 ? "AXIS#.SAFE.SOS_1.ACTIVE" : "AXIS#.SAFE.SOS.ACTIVE";
                list.RegisterCommand(new CReadOnlyCommand<bool>(1455, limited ? "" : sos, n, 0, ATT_RECORDABLE, 0,
                                                                FieldbusDataType::Integer, bit(b, 3)));
            }
        }
        if (m_firmware_generation >= 2) {
            list.RegisterCommand(new CReadOnlyCommand<bool>(1456, limited ? "" : "AXIS#.SAFE.SOS_2.ACTIVE", n, 0,
                                                            ATT_RECORDABLE, 0, FieldbusDataType::Integer, bit(b + 4, 4)));
        }
    }
}

void CSafeMotionMonitor::CreateFunctionGraphs(CCommandList& list)
{
    const bool full = GetSafetyOption() == 3;
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        VRX_ASSERT_AT(axis != 0, SOURCE_PATH, 1240);
        m_function_graphs[axis - 1U] = std::make_unique<CFunctionGraph>(list, axis, full);
    }
    BuildKeywordNameMap();
    if (full) {
        BuildExtendedKeywordNameMap();
    }
}

void CSafeMotionMonitor::AddKeywordName(std::uint32_t number, const char* name)
{
    (void)m_keyword_names.emplace(number, name);
}

void CSafeMotionMonitor::BuildKeywordNameMap()
{
    for (const SName& entry : MODULE_VALUE_NAMES) {
        AddKeywordName(entry.number, entry.name);
    }
    for (const SName& entry : BASE_NAMES) {
        AddKeywordName(entry.number, entry.name);
    }
    if (m_firmware_generation < 2) {
        AddKeywordName(107, "AXIS#.SAFEPARAM.SDB.DELAYBEFORESWITCHING");
    }
    for (const SName& entry : BASE_NAMES_AFTER_SDB) {
        AddKeywordName(entry.number, entry.name);
    }
}

void CSafeMotionMonitor::BuildExtendedKeywordNameMap()
{
    for (const SName& entry : EXTENDED_NAMES_1) {
        AddKeywordName(entry.number, entry.name);
    }
    const std::string sos = m_firmware_generation >= 2 ? "SOS_*" : "SOS";
    for (const SName& entry : SOS_NAMES) {
        std::string name = entry.name;
        name.replace(name.find('@'), 1, sos);
        (void)m_keyword_names.emplace(entry.number, name);
    }
    for (const SName& entry : EXTENDED_NAMES_2) {
        AddKeywordName(entry.number, entry.name);
    }
    if (m_firmware_generation >= 2) {
        for (const SName& entry : GENERATION_2_NAMES) {
            AddKeywordName(entry.number, entry.name);
        }
    } else {
        AddKeywordName(80, "SAFEPARAM.ENCODERENDATTYPE");
    }
    for (const SName& entry : EXTENDED_NAMES_3) {
        AddKeywordName(entry.number, entry.name);
    }
}

EStatus CSafeMotionMonitor::PrintConfigurationError(CCharBuf& output)
{
    std::uint8_t bytes[3] = {};
    const std::uint16_t status = ReadValue(VALUE_CONFIG_ERROR, bytes, CParameterEntry::TYPE_ARRAY, sizeof(bytes));
    if (status != 0) {
        return status;
    }
    const std::uint8_t code = bytes[0];
    const std::uint16_t word = ReadU16(bytes + 1);
    const unsigned parameter = word & 0xFFU;
    const unsigned instance = (word >> 8) & 0xFU;
    const unsigned axis = (word >> 12) & 0x3U;
    const std::string name = GetKeywordName(parameter);
    if (!name.empty()) {
        output << "Parameter: [" << std::to_string(parameter) << "] " << name << "\r\n";
        output << "Axis: " << std::to_string(axis) << "\r\n";
        output << "Instance: " << std::to_string(instance) << "\r\n";
    } else if (parameter == 0) {
        output << "No error present";
        return STATUS_SUCCESS;
    } else {
        output << "Parameter: [" << std::to_string(parameter) << "] Unknown\r\n";
    }
    output << "Error: [" << std::to_string(code) << "] " << ErrorText(code) << "\r\n";
    return STATUS_SUCCESS;
}

}  // namespace Safety
