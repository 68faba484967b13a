// The product codes of the model string, in one place: the characters of every
// field, the ratings they stand for, and the power-board codes built from them.
// The decoder, the model list and the power-board table all take them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ModelCodes
{
// Field 1: the product family.
inline constexpr const char* kFamily = "VRX7T";

// Field 2, characters 1 and 2: the drive type. The standard and the Orvane
// drive use character 1 alone; the slice drive and the central power supply
// use both characters and share the first, which neither one-character code uses.
inline constexpr char kTypeStandard = 'S';
inline constexpr char kTypeOrvane = 'O';
inline constexpr const char* kTypeSlice = "LD";
inline constexpr const char* kTypeCentralSupply = "LC";

// Field 2, character 2 of the standard and the Orvane drive: the character
// the model list writes after the type letter.
inline constexpr char kTypeSeparator = 'P';

// Field 2, character 3: the fieldbus.
inline constexpr char kFieldbusNone = 'N';
inline constexpr char kFieldbusCanOpen = 'C';
inline constexpr char kFieldbusEtherCat = 'E';
inline constexpr char kFieldbusSystemBus = 'S';
inline constexpr char kFieldbusEtherNetIp = 'I';
inline constexpr char kFieldbusProfinet = 'P';

// The family tag of the firmware model name ("VRX7T-S-" tag "-A") by
// fieldbus letter. PROFINET drives have none.
struct FamilyTag
{
    char fieldbus;
    const char* tag;
};
inline constexpr std::array<FamilyTag, 5> kFirmwareFamilyTags{{
    {kFieldbusEtherCat, "(EC)"},
    {kFieldbusCanOpen, "(CO)"},
    {kFieldbusNone, "(GN)"},
    {kFieldbusSystemBus, "(GN)"},
    {kFieldbusEtherNetIp, "(GN)"},
}};

// Field 3, character 1: the voltage code, and the class number it stands for.
struct VoltageCode
{
    char code;
    std::int32_t voltage_class;
};
inline constexpr VoltageCode kVoltageNone{'0', 0};
inline constexpr VoltageCode kVoltageLower{'2', 1};
inline constexpr VoltageCode kVoltageHigher{'4', 2};
inline constexpr VoltageCode kVoltageDcBus{'D', 3};

// Field 3, character 2: the separator the generated codes use.
inline constexpr char kPowerSeparator = 'V';

// Field 3, characters 3 and 4 of a drive: the current code, and the rated
// current in amperes. Index 0 is "no power stage"; 1 to 5 are the first to the
// fifth rating.
struct RatingCode
{
    const char* code;
    std::int32_t rating;
};
inline constexpr std::array<RatingCode, 6> kCurrentCodes{{
    {"00", 0}, {"03", 3}, {"06", 6}, {"12", 12}, {"24", 24}, {"40", 40},
}};
inline constexpr std::int32_t kFirstRating = 3;
inline constexpr std::int32_t kSecondRating = 6;
inline constexpr std::int32_t kThirdRating = 12;
inline constexpr std::int32_t kFourthRating = 24;
inline constexpr std::int32_t kFifthRating = 40;

// Field 3, characters 3 and 4 of the central power supply: the power code, and
// its rating in kilowatts. Index 0 is "no power".
inline constexpr std::array<RatingCode, 3> kPowerCodes{{
    {"00", 0}, {"10", 10}, {"20", 20},
}};

// Field 3, character 5: the axis count.
inline constexpr char kAxisZero = 'Z';
inline constexpr char kAxisSingle = 'S';
inline constexpr char kAxisDual = 'D';

// Field 4, character 1: what the generated strings carry (not examined).
inline constexpr char kOptionLead = 'A';

// Field 4, character 2: the safety option 0 to 4.
inline constexpr std::array<char, 5> kSafetyCodes{{'0', '1', '2', '3', '4'}};

// Field 4, characters 3 and 4: the option bundle.
inline constexpr const char* kBundleBase = "00";
inline constexpr const char* kBundleFeedback = "F0";
inline constexpr const char* kBundleIo = "0I";
inline constexpr const char* kBundleCombined = "FI";

// Field 5, character 1 of the generated strings: a digit, then a letter.
inline constexpr std::array<char, 2> kTailCharacters{{'0', 'A'}};

// The power-board code of a board: voltage code, separator, current code and
// axis letter, as in the power field of the model string.
inline std::string BoardCode(const VoltageCode& voltage, const char* current_code, char axis)
{
    std::string code;
    code += voltage.code;
    code += kPowerSeparator;
    code += current_code;
    code += axis;
    return code;
}

// The eleven power boards of the power-board table, in column order: the lower
// voltage class with five boards, then the higher class with six (the last is
// the highest-rated board, at the fourth rating).
inline std::array<std::string, 11> PowerBoardCodes()
{
    const char* const first = kCurrentCodes[1].code;
    const char* const second = kCurrentCodes[2].code;
    const char* const third = kCurrentCodes[3].code;
    const char* const fourth = kCurrentCodes[4].code;
    return {
        BoardCode(kVoltageLower, first, kAxisSingle),
        BoardCode(kVoltageLower, first, kAxisDual),
        BoardCode(kVoltageLower, second, kAxisSingle),
        BoardCode(kVoltageLower, second, kAxisDual),
        BoardCode(kVoltageLower, third, kAxisSingle),
        BoardCode(kVoltageHigher, first, kAxisSingle),
        BoardCode(kVoltageHigher, first, kAxisDual),
        BoardCode(kVoltageHigher, second, kAxisSingle),
        BoardCode(kVoltageHigher, second, kAxisDual),
        BoardCode(kVoltageHigher, third, kAxisSingle),
        BoardCode(kVoltageHigher, fourth, kAxisSingle),
    };
}

// The board whose column the no-power-stage code falls back to (the axis letter
// stays), and the board every central power supply uses.
inline std::string NoPowerStageCode()
{
    return std::string(1, kVoltageNone.code) + kPowerSeparator + kCurrentCodes[0].code;
}
inline std::string NoPowerStageReplacement()
{
    return std::string(1, kVoltageLower.code) + kPowerSeparator + kCurrentCodes[1].code;
}
inline std::string CentralSupplyBoardCode()
{
    return BoardCode(kVoltageLower, kCurrentCodes[2].code, kAxisDual);
}

} // namespace ModelCodes

namespace ModelCodes
{
// The model-type prefixes the offline control protocol checks the model
// text against.
inline std::string CentralSupplyPrefix()
{
    return std::string(kFamily) + "-" + kTypeCentralSupply;
}
inline std::string SliceDrivePrefix()
{
    return std::string(kFamily) + "-" + kTypeSlice;
}
inline std::string StandardDrivePrefix()
{
    return std::string(kFamily) + "-" + kTypeStandard + kTypeSeparator;
}
inline std::string OrvaneDrivePrefix()
{
    return std::string(kFamily) + "-" + kTypeOrvane + kTypeSeparator;
}

// Position of the safety option character in a model text.
inline constexpr std::size_t kSafetyCharacterIndex = 17;
}  // namespace ModelCodes
