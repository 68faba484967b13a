#include "BuildModelStringList.h"

#include "ModelCodes.h"

#include <array>
#include <cstdio>

std::vector<std::string> BuildModelStringList()
{
    using namespace ModelCodes;
    // The supported drives: single-axis Orvane drives on EtherCAT with safety
    // option 1 and the base bundle, in both voltage classes and the first three
    // current ratings.
    static constexpr char kType = kTypeOrvane;
    static constexpr std::array<char, 1> kFieldbuses{{kFieldbusEtherCat}};
    static constexpr std::array<char, 2> kVoltages{{kVoltageLower.code, kVoltageHigher.code}};
    static constexpr std::array<int, 3> kCurrents{{kFirstRating, kSecondRating, kThirdRating}};
    static constexpr std::array<char, 1> kAxes{{kAxisSingle}};
    static constexpr std::array<char, 1> kSafeties{{kSafetyCodes[1]}};
    static constexpr std::array<const char*, 1> kBundles{{kBundleBase}};

    std::vector<std::string> list;
    for (const char fieldbus : kFieldbuses) {
        for (const char voltage : kVoltages) {
            for (const int current : kCurrents) {
                for (const char axis : kAxes) {
                    for (const char safety : kSafeties) {
                        for (const char* bundle : kBundles) {
                            for (const char tail : kTailCharacters) {
                                char buffer[30];
                                std::snprintf(buffer, sizeof(buffer),
                                              "VRX7T-%c%c%c-%cV%02d%c-A%c%s-%c000", kType, kTypeSeparator,
                                              fieldbus, voltage, current, axis, safety, bundle,
                                              tail);
                                list.emplace_back(buffer);
                            }
                        }
                    }
                }
            }
        }
    }
    return list;
}
