// The constant table of the safety module's enumeration data types. The
// entries other than "DT0801EN08" are listed value by value; the six variants
// of "DT0801EN08" are picked from one shared value list by a column mask.
#include "Safety/SafetyEnumDataTypes.h"

#include <utility>

namespace Safety {
namespace {

using namespace SafetyModuleIdentifiers;

const std::vector<std::uint32_t> ALL{M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12};
const std::vector<std::uint32_t> SET_A{M7, M8, M9};
const std::vector<std::uint32_t> SET_B{M10, M11, M12};
const std::vector<std::uint32_t> SETS_A_B{M7, M8, M9, M10, M11, M12};

struct PlainEntry
{
    std::uint8_t key;
    const char* title;
    std::map<std::int16_t, std::string> values;
};

// Every entry except the "DT0801EN08" variants.
const PlainEntry PLAIN_ENTRIES[] = {
    {1, "DT0800EN08", {
        {0, "Disabled"},
        {1, "Activated"},
    }},
    {2, "DT0807EN08", {
        {0, "Not configured"},
        {1, "Configured without SDB"},
        {2, "Configured with SDB"},
    }},
    {3, "DT0824EN08", {
        {0, "Not configured"},
    }},
    {10, "DT0802EN08", {
        {0, "Not Used"},
        {1, "Safe input 1 (SIN1)"},
        {2, "Safe input 2 (SIN2)"},
        {3, "Safe input 3 (SIN3)"},
        {4, "Safe input 4 (SIN4)"},
    }},
    {11, "DT0803EN08", {
        {0, "Not used"},
        {1, "Safe input 1 (SIN1)"},
        {2, "Safe input 2 (SIN2)"},
        {3, "Safe input 3 (SIN3)"},
        {4, "Safe input 4 (SIN4)"},
        {5, "Safe dual input 1 (SIN1/SIN2)"},
        {6, "Safe dual input 2 (SIN3/SIN4)"},
    }},
    {12, "DT0806EN08", {
        {0, "Nano"},
        {1, "Micro"},
        {2, "Milli"},
        {3, "Centi"},
        {4, "Deci"},
        {5, "None"},
        {6, "Deca"},
        {7, "Hecto"},
        {8, "Kilo"},
    }},
    {13, "DT0808EN08", {
        {0, "No Encoder"},
        {1, "Encoder 1 (HF-DSL)"},
        {2, "Encoder 2 (HF-DSL)"},
        {3, "Encoder 3 (EnDat)"},
    }},
    {14, "DT0808EN08", {
        {0, "No Encoder"},
        {1, "Encoder 1 (HF-DSL)"},
        {2, "Encoder 2 (HF-DSL)"},
    }},
    {15, "DT0809EN08", {
        {0, "Unused"},
        {1, "EEM37-2KF0A017A"},
    }},
    {16, "DT0809EN08", {
        {0, "Unused"},
        {1, "EKS36"},
        {2, "EKM36"},
        {3, "EES37"},
        {4, "EEM37"},
        {5, "EFS50"},
        {6, "EFM50"},
        {7, "EDS35"},
        {8, "EDM35"},
    }},
    {18, "DT0810EN08", {
        {0, "Unused"},
        {1, "EQI 1131"},
        {2, "EQI 1331"},
    }},
    {19, "DT0811EN08", {
        {1, "STO"},
        {2, "SS1"},
    }},
    {20, "DT0812EN08", {
        {1, "STO"},
        {2, "SS1"},
        {3, "SS2"},
    }},
    {21, "DT0813EN08", {
        {0, "Not Used"},
        {1, "Used"},
    }},
    {22, "DT0814EN08", {
        {0, "Never Active"},
        {1, "Ready for Activation"},
    }},
    {23, "DT0822EN08", {
        {1, "Ready for Activation"},
    }},
    {24, "DT0815EN08", {
        {0, "Never Active"},
        {2, "Always Active"},
    }},
    {25, "DT0817EN08", {
        {0, "Disabled"},
        {1, "Enabled"},
    }},
    {26, "DT0818EN08", {
        {0, "Unsigned"},
        {1, "Signed"},
    }},
    {27, "DT0819EN08", {
        {0, "Count"},
        {1, "Degree"},
        {2, "Rev"},
        {3, "Radian"},
        {4, "Arcminute"},
        {5, "Meter"},
        {6, "Inch"},
    }},
    {28, "DT0820EN08", {
        {0, "Counts per second"},
        {1, "Degree per second"},
        {2, "RPS"},
        {3, "Radian per second"},
        {4, "Arcminute per second"},
        {5, "RPM"},
        {6, "Meter per second"},
        {7, "Inch per second"},
    }},
    {29, "DT0821EN08", {
        {0, "Counts per second square"},
        {1, "Degree per second square"},
        {2, "RPS per second"},
        {3, "Radian per second square"},
        {4, "Arcminute per second square"},
        {5, "RPM per second"},
        {6, "Meter per second square"},
        {7, "Inch per second square"},
    }},
    {30, "DT0823EN08", {
        {0, "Automatic Restart"},
        {1, "Manual Restart"},
    }},
};

constexpr const char* TITLE_0801 = "DT0801EN08";
constexpr std::uint8_t FIRST_0801_KEY = 4;
constexpr std::size_t VARIANTS_0801 = 6;

// One value of "DT0801EN08": its text, which of the variants (keys 4 to 9,
// one mask character each, 'x' present, '-' absent) hold it, and the text
// key 9 gives it where that differs.
struct Row0801
{
    std::int16_t value;
    const char* text;
    const char* variants;
    const char* key9Text = nullptr;
};

const Row0801 ROWS_0801[] = {
    {0, "Off", "xxxxxx"},
    {1, "STO Active - Axis 1", "xxxxxx"},
    {2, "STO Active - Axis 2", "x-x-x-"},
    {3, "SS1 Active - Axis 1 - Instance 1", "xxxxxx"},
    {4, "SS1 Active - Axis 1 - Instance 2", "xxxxxx"},
    {5, "SS1 Active - Axis 1 - Instance 3", "xxxxxx"},
    {6, "SS1 Active - Axis 2 - Instance 1", "x-x-x-"},
    {7, "SS1 Active - Axis 2 - Instance 2", "x-x-x-"},
    {8, "SS1 Active - Axis 2 - Instance 3", "x-x-x-"},
    {9, "SS2 Active - Axis 1 - Instance 1", "--xxxx"},
    {10, "SS2 Active - Axis 1 - Instance 2", "--xxxx"},
    {11, "SS2 Active - Axis 2 - Instance 1", "--x-x-"},
    {12, "SS2 Active - Axis 2 - Instance 2", "--x-x-"},
    {13, "SOS Active - Axis 1", "--xxxx", "SOS Active - Axis 1 - Instance 1"},
    {14, "SOS Active - Axis 2", "--x-x-"},
    {15, "SLS Active - Axis 1 - Instance 1", "--xxxx"},
    {16, "SLS Active - Axis 1 - Instance 2", "--xxxx"},
    {17, "SLS Active - Axis 1 - Instance 3", "--xxxx"},
    {18, "SLS Active - Axis 2 - Instance 1", "--x-x-"},
    {19, "SLS Active - Axis 2 - Instance 2", "--x-x-"},
    {20, "SLS Active - Axis 2 - Instance 3", "--x-x-"},
    {21, "SSM InRange - Axis 1 - Instance 1", "--xxxx"},
    {22, "SSM InRange - Axis 2 - Instance 1", "--x-x-"},
    {23, "SSR Active - Axis 1 - Instance 1", "--xxxx"},
    {24, "SSR Active - Axis 1 - Instance 2", "--xxxx"},
    {25, "SSR Active - Axis 1 - Instance 3", "--xxxx"},
    {26, "SSR Active - Axis 2 - Instance 1", "--x-x-"},
    {27, "SSR Active - Axis 2 - Instance 2", "--x-x-"},
    {28, "SSR Active - Axis 2 - Instance 3", "--x-x-"},
    {29, "SDIp Active - Axis 1", "--xxxx"},
    {30, "SDIp Active - Axis 2", "--x-x-"},
    {31, "SDIn Active - Axis 1", "--xxxx"},
    {32, "SDIn Active - Axis 2", "--x-x-"},
    {33, "SLA Active - Axis 1", "--xxxx"},
    {34, "SLA Active - Axis 2", "--x-x-"},
    {35, "SAR Active - Axis 1 - Instance 1", "--xxxx"},
    {36, "SAR Active - Axis 1 - Instance 2", "--xxxx"},
    {37, "SAR Active - Axis 1 - Instance 3", "--xxxx"},
    {38, "SAR Active - Axis 2 - Instance 1", "--x-x-"},
    {39, "SAR Active - Axis 2 - Instance 2", "--x-x-"},
    {40, "SAR Active - Axis 2 - Instance 3", "--x-x-"},
    {41, "SLI Active - Axis 1 - Instance 1", "--xxxx"},
    {42, "SLI Active - Axis 1 - Instance 2", "--xxxx"},
    {43, "SLI Active - Axis 1 - Instance 3", "--xxxx"},
    {44, "SLI Active - Axis 2 - Instance 1", "--x-x-"},
    {45, "SLI Active - Axis 2 - Instance 2", "--x-x-"},
    {46, "SLI Active - Axis 2 - Instance 3", "--x-x-"},
    {47, "SLP Active - Axis 1 - Instance 1", "--xxxx"},
    {48, "SLP Active - Axis 1 - Instance 2", "--xxxx"},
    {49, "SLP Active - Axis 1 - Instance 3", "--xxxx"},
    {50, "SLP Active - Axis 2 - Instance 1", "--x-x-"},
    {51, "SLP Active - Axis 2 - Instance 2", "--x-x-"},
    {52, "SLP Active - Axis 2 - Instance 3", "--x-x-"},
    {53, "SCA InRange - Axis 1 - Instance 1", "--xxxx"},
    {54, "SCA InRange - Axis 1 - Instance 2", "--xxxx"},
    {55, "SCA InRange - Axis 1 - Instance 3", "--xxxx"},
    {56, "SCA InRange - Axis 2 - Instance 1", "--x-x-"},
    {57, "SCA InRange - Axis 2 - Instance 2", "--x-x-"},
    {58, "SCA InRange - Axis 2 - Instance 3", "--x-x-"},
    {59, "SDB - Axis 1", "xxxxxx"},
    {60, "SDB - Axis 2", "x-x-x-"},
    {61, "SBC Active -- Axis 1", "xxxxxx"},
    {62, "SBC Active -- Axis 2", "x-x-x-"},
    {63, "SBA State -- Axis 1", "xxxxxx"},
    {64, "SBA State -- Axis 2", "x-x-x-"},
    {67, "Ready signal", "xxxxxx"},
    {69, "Restart acknowledge request - Axis 1", "xxxxxx"},
    {70, "Restart acknowledge request - Axis 2", "x-x-x-"},
    {71, "SSM InRange - Axis 1 - Instance 2", "--xxxx"},
    {72, "SSM InRange - Axis 2 - Instance 2", "--x-x-"},
    {73, "SOS Active - Axis 1 - Instance 2", "----xx"},
    {74, "SOS Active - Axis 2 - Instance 2", "----x-"},
    {255, "On", "xxxxxx"},
};

const std::map<std::uint8_t, std::vector<std::uint32_t>> MODULES_OF_KEY = {
    {1, ALL},
    {2, ALL},
    {3, ALL},
    {4, {M1, M5}},
    {5, {M2, M4}},
    {6, {M8}},
    {7, {M7}},
    {8, {M11}},
    {9, {M10}},
    {10, ALL},
    {11, ALL},
    {12, ALL},
    {13, SET_A},
    {14, SET_B},
    {15, SET_A},
    {16, SET_B},
    {18, SET_A},
    {19, SETS_A_B},
    {20, SETS_A_B},
    {21, ALL},
    {22, ALL},
    {23, ALL},
    {24, ALL},
    {25, ALL},
    {26, SETS_A_B},
    {27, SETS_A_B},
    {28, SETS_A_B},
    {29, SETS_A_B},
    {30, ALL},
};

std::map<std::uint8_t, SafetyEnumDataType> Build()
{
    std::map<std::uint8_t, SafetyEnumDataType> table;
    for (const PlainEntry& plain : PLAIN_ENTRIES) {
        SafetyEnumDataType& entry = table[plain.key];
        entry.title = plain.title;
        entry.values = plain.values;
    }
    for (std::size_t variant = 0; variant < VARIANTS_0801; ++variant) {
        const auto key = static_cast<std::uint8_t>(FIRST_0801_KEY + variant);
        SafetyEnumDataType& entry = table[key];
        entry.title = TITLE_0801;
        for (const Row0801& row : ROWS_0801) {
            if (row.variants[variant] != 'x') {
                continue;
            }
            const bool key9 = variant == VARIANTS_0801 - 1;
            entry.values.emplace(row.value, key9 && row.key9Text != nullptr ? row.key9Text : row.text);
        }
    }
    for (auto& [key, entry] : table) {
        entry.moduleIdentifiers = MODULES_OF_KEY.at(key);
    }
    return table;
}

}  // namespace

const std::map<std::uint8_t, SafetyEnumDataType> SafetyEnumDataTypes = Build();

const SafetyEnumDataType* FindSafetyEnumDataType(std::uint8_t key)
{
    const auto it = SafetyEnumDataTypes.find(key);
    return it == SafetyEnumDataTypes.end() ? nullptr : &it->second;
}

}  // namespace Safety
