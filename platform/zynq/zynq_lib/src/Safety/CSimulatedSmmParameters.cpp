#include "Safety/CSimulatedSmmParameters.h"

#include <iterator>

namespace {

using Entry = Safety::CParameterEntry;
constexpr std::uint8_t SimulatedSmmParametersB = Entry::TYPE_BOOL;
constexpr std::uint8_t U8 = Entry::TYPE_U8;
constexpr std::uint8_t U16 = Entry::TYPE_U16;
constexpr std::uint8_t U32 = Entry::TYPE_U32;
constexpr std::uint8_t S32 = Entry::TYPE_S32;

// Module-wide values of group 3.
constexpr CSimulatedModuleParameters::SRow GROUP_3[] = {
    {66, 1, 2, U8, 0}, {67, 0, 0, U8, 0}, {68, 0, 0, U8, 0}, {78, 0, 0, U8, 0},  {79, 0, 0, U8, 0},
    {80, 0, 0, U8, 0}, {88, 0, 0, SimulatedSmmParametersB, 0},  {89, 1, 2, U8, 0}, {90, 1, 2, U8, 0},  {91, 1, 4, U8, 0},
    {92, 1, 2, U8, 0}, {217, 0, 0, U8, 0}, {218, 0, 0, U8, 0},
};

// Module-wide values of groups 5 and 6.
constexpr CSimulatedModuleParameters::SRow GROUPS_5_6[] = {
    {1, 0, 0, U8, 0}, {2, 1, 3, U32, 0}, {3, 1, 1, U32, 0},
};

// Per-axis values (groups 1 and 2) beside the safety functions.
constexpr CSimulatedModuleParameters::SRow AXIS_VALUES[] = {
    {93, 0, 0, U8, 0},   {95, 0, 0, U8, 0},   {96, 0, 0, U8, 0},   {97, 0, 0, U8, 0},   {106, 0, 0, U8, 0},
    {175, 0, 0, U8, 0},  {176, 0, 0, U8, 0},  {177, 0, 0, U8, 0},  {214, 0, 0, U8, 0},  {215, 0, 0, U8, 0},
    {94, 0, 0, SimulatedSmmParametersB, 0},    {98, 0, 0, U16, 0},  {107, 0, 0, U16, 0}, {108, 0, 0, U16, 0}, {182, 0, 0, U16, 0},
    {178, 0, 0, U32, 0}, {179, 0, 0, U32, 0}, {180, 0, 0, U32, 0}, {181, 0, 0, U32, 0}, {216, 0, 0, S32, 0},
    {109, 1, 3, U8, 0},  {110, 1, 3, U16, 0},
};

// The safety functions of an axis with their instances.
constexpr CSimulatedModuleParameters::SRow AXIS_FUNCTIONS[] = {
    // STO
    {183, 0, 0, U8, 0}, {194, 0, 0, SimulatedSmmParametersB, 0},
    // SS1: instance 1 is on (activation set below).
    {184, 1, 3, U8, 0}, {195, 1, 3, SimulatedSmmParametersB, 0}, {111, 1, 3, U16, 0}, {112, 1, 3, U16, 0}, {113, 1, 3, U32, 0},
    {114, 1, 3, U32, 0}, {209, 1, 3, U8, 0},
    // SS2
    {185, 1, 2, U8, 0}, {196, 1, 2, SimulatedSmmParametersB, 0}, {115, 1, 2, U8, 0}, {116, 1, 2, U16, 0}, {117, 1, 2, U16, 0},
    {118, 1, 2, U16, 0}, {119, 1, 2, U32, 0}, {120, 1, 2, U8, 0}, {210, 1, 2, U8, 0},
    // SOS
    {186, 1, 2, U8, 0}, {197, 1, 2, SimulatedSmmParametersB, 0}, {121, 1, 2, U8, 0}, {122, 1, 2, U16, 0}, {123, 1, 2, U32, 0},
    {124, 1, 2, U32, 0}, {125, 1, 2, SimulatedSmmParametersB, 0}, {126, 1, 2, U8, 0}, {211, 1, 2, U8, 0},
    // SLS
    {187, 1, 3, U8, 0}, {198, 1, 3, SimulatedSmmParametersB, 0}, {127, 1, 3, U8, 0}, {128, 1, 3, U16, 0}, {129, 1, 3, U16, 0},
    {130, 1, 3, U16, 0}, {131, 1, 3, U32, 0}, {132, 1, 3, U32, 0}, {133, 1, 3, U8, 0}, {212, 1, 3, U8, 0},
    // SSM
    {172, 1, 2, U8, 0}, {134, 1, 2, S32, 0}, {135, 1, 2, S32, 0},
    // SSR
    {188, 1, 3, U8, 0}, {199, 1, 3, SimulatedSmmParametersB, 0}, {136, 1, 3, U8, 0}, {137, 1, 3, U16, 0}, {138, 1, 3, U32, 0},
    {139, 1, 3, U16, 0}, {140, 1, 3, U16, 0}, {141, 1, 3, S32, 0}, {142, 1, 3, S32, 0}, {143, 1, 3, U8, 0},
    {213, 1, 3, U8, 0},
    // SDI
    {189, 0, 0, U8, 0}, {200, 0, 0, SimulatedSmmParametersB, 0}, {201, 0, 0, SimulatedSmmParametersB, 0}, {144, 0, 0, U8, 0}, {145, 0, 0, U8, 0},
    {146, 0, 0, U16, 0}, {147, 0, 0, U16, 0}, {148, 0, 0, U32, 0}, {149, 0, 0, U32, 0}, {150, 0, 0, U8, 0},
    // SLA
    {190, 0, 0, U8, 0}, {202, 0, 0, SimulatedSmmParametersB, 0}, {151, 0, 0, U8, 0}, {152, 0, 0, U32, 0}, {153, 0, 0, U8, 0},
    // SAR
    {191, 1, 3, U8, 0}, {203, 1, 3, SimulatedSmmParametersB, 0}, {154, 1, 3, U8, 0}, {155, 1, 3, S32, 0}, {156, 1, 3, S32, 0},
    {157, 1, 3, U8, 0},
    // SLI
    {192, 1, 3, U8, 0}, {204, 1, 3, SimulatedSmmParametersB, 0}, {158, 1, 3, U8, 0}, {159, 1, 3, U16, 0}, {160, 1, 3, U32, 0},
    {161, 1, 3, U32, 0}, {162, 1, 3, U8, 0},
    // SLP
    {193, 1, 3, U8, 0}, {205, 1, 3, SimulatedSmmParametersB, 0}, {163, 1, 3, U8, 0}, {164, 1, 3, S32, 0}, {165, 1, 3, S32, 0},
    {166, 1, 3, U16, 0}, {167, 1, 3, U8, 0},
    // SCA
    {173, 1, 3, U8, 0}, {168, 1, 3, S32, 0}, {169, 1, 3, S32, 0},
    // Units and encoder.
    {69, 0, 0, U32, 360}, {70, 0, 0, U32, 1}, {206, 0, 0, U8, 4}, {71, 0, 0, U8, 4}, {72, 0, 0, U32, 60},
    {73, 0, 0, U32, 1},   {207, 0, 0, U8, 5}, {74, 0, 0, U8, 5},  {75, 0, 0, U32, 60}, {76, 0, 0, U32, 1},
    {208, 0, 0, U8, 5},   {77, 0, 0, U8, 5},  {81, 0, 0, U8, 0},  {85, 0, 0, U8, 1},  {86, 0, 0, U8, 1},
    {87, 0, 0, U8, 0},
};

constexpr std::uint8_t SS1_ACTIVATION = 184;

}  // namespace

CSimulatedSmmParameters::CSimulatedSmmParameters() : CSimulatedModuleParameters(38)
{
    AddU16(7, &m_value_7, true);
    AddU16(8, &m_value_8, true);
    AddU32(9, &m_temperature_2, false);
    AddU16(11, &m_brake1_current, false);
    AddU16(12, &m_brake2_current, false);
    AddU32(13, &m_brake_test_elapsed, false);
    AddU32(14, &m_brake_test_elapsed, false);
    AddArray(15, m_config_error.data(), static_cast<std::uint8_t>(m_config_error.size()), false);
    AddValidationLog();

    AddRows(3, GROUP_3, std::size(GROUP_3));
    AddRows(5, GROUPS_5_6, std::size(GROUPS_5_6));
    AddRows(6, GROUPS_5_6, std::size(GROUPS_5_6));
    AddFsoeAxisEntries();
    for (std::uint8_t axis = 1; axis <= 2; ++axis) {
        AddRows(axis, AXIS_VALUES, std::size(AXIS_VALUES));
        AddRows(axis, AXIS_FUNCTIONS, std::size(AXIS_FUNCTIONS));
        Safety::CParameterEntry* ss1 = nullptr;
        if (GetEntry(MakeId(axis, 1, SS1_ACTIVATION), ss1) == STATUS_SUCCESS) {
            *ss1->m_u8 = 1;
        }
    }
}
