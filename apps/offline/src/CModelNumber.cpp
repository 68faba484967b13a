#include "CModelNumber.h"

#include "ModelCodes.h"

#include <stdexcept>
#include <vector>

namespace
{
using namespace ModelCodes;

// Splits at every "-": two in a row give an empty field, a leading one an empty
// first field, and one at the very end no further field.
std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto dash = text.find('-', start);
        if (dash == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, dash - start));
        start = dash + 1;
    }
    return fields;
}

bool IsFieldbusLetter(char letter)
{
    switch (letter) {
    case kFieldbusNone:
    case kFieldbusCanOpen:
    case kFieldbusEtherCat:
    case kFieldbusSystemBus:
    case kFieldbusEtherNetIp:
    case kFieldbusProfinet:
        return true;
    default:
        return false;
    }
}

template <std::size_t N>
const RatingCode* FindRating(const std::array<RatingCode, N>& codes, const std::string& code)
{
    for (const auto& entry : codes) {
        if (code == entry.code) {
            return &entry;
        }
    }
    return nullptr;
}

const VoltageCode* FindVoltage(char code)
{
    static constexpr std::array<const VoltageCode*, 4> kAll{
        &kVoltageNone, &kVoltageLower, &kVoltageHigher, &kVoltageDcBus};
    for (const auto* entry : kAll) {
        if (entry->code == code) {
            return entry;
        }
    }
    return nullptr;
}

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

bool IsSmm(std::int32_t safety) { return safety == 2 || safety == 3; }

} // namespace

CModelNumber::CModelNumber(const std::string& model_string)
{
    const std::string& ms = model_string;
    const auto fields = SplitFields(ms);
    if (fields.size() != 5) {
        Fail("Invalid model number");
    }
    static constexpr std::size_t kWidths[5] = {5, 3, 5, 4, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        if (fields[i].size() != kWidths[i]) {
            Fail("Invalid model number");
        }
    }
    const std::string& family = fields[0];
    const std::string& type = fields[1];
    const std::string& power = fields[2];
    const std::string& options = fields[3];

    if (family != kFamily) {
        Fail("Unsupported product family '" + family + "' in model string " + ms);
    }

    m_model_number = ms;
    const std::string type_pair = type.substr(0, 2);
    m_is_standard = type[0] == kTypeStandard;
    m_is_orvane = type[0] == kTypeOrvane;
    m_is_slice = type_pair == kTypeSlice;
    m_is_central_supply = type_pair == kTypeCentralSupply;
    if (!m_is_standard && !m_is_orvane && !m_is_slice && !m_is_central_supply) {
        Fail("Unsupported format characters '" + std::string(1, type[0]) + "' in model string " + ms);
    }

    const char fieldbus = type[2];
    if (m_is_standard || m_is_orvane) {
        m_short_model_number = family + "-" + type[0] + "-" + fieldbus + "-" + options[0];
    } else {
        m_short_model_number =
            family + "-" + type[0] + "-" + type[1] + "-" + fieldbus + "-" + options[0];
    }
    m_power_code = power;

    m_fieldbus = fieldbus;
    const std::string letter(1, fieldbus);
    if (!IsFieldbusLetter(fieldbus)) {
        Fail("Unsupported fieldbus character '" + letter + "' in model string " + ms);
    }
    if (m_is_orvane && fieldbus != kFieldbusEtherCat) {
        Fail("Unsupported Orvane fieldbus '" + letter + "' in model string " + ms);
    }
    if (m_is_slice && fieldbus != kFieldbusSystemBus) {
        Fail("Slice drives only supports Halvestrom system bus (EtherCAT) in the model string " + ms);
    }
    if (m_is_central_supply && fieldbus != kFieldbusEtherCat) {
        Fail("The central power supply only supports EtherCAT in the model string " + ms);
    }

    const std::string rating_code = power.substr(2, 2);
    if (m_is_central_supply) {
        const auto* entry = FindRating(kPowerCodes, rating_code);
        if (entry == nullptr) {
            Fail("Unsupported power '" + rating_code + "' from model string: " + ms);
        }
        m_current = 0;
        m_power = entry->rating;
    } else {
        const auto* entry = FindRating(kCurrentCodes, rating_code);
        if (entry == nullptr) {
            Fail("Unsupported amperage '" + rating_code + "' from model string: " + ms);
        }
        m_current = entry->rating;
        m_power = 0;
    }
    if (m_is_orvane && m_current != 0 && m_current != kFirstRating && m_current != kSecondRating &&
        m_current != kThirdRating) {
        Fail("Unsupported amperage for Orvane from model string: " + ms);
    }

    const auto* voltage = FindVoltage(power[0]);
    if (voltage == nullptr) {
        Fail("Unsupported voltage '" + std::string(1, power[0]) + "' from model string: " + ms);
    }
    m_voltage = voltage->voltage_class;
    const bool dc_bus = voltage == &kVoltageDcBus;
    if (m_is_orvane && dc_bus) {
        Fail("Unsupported voltage for Orvane from model string: " + ms);
    }
    if (m_is_central_supply && voltage != &kVoltageHigher && voltage != &kVoltageNone) {
        Fail("The central power supply only supports high-voltage input in the model string " + ms);
    }
    if (m_is_slice && dc_bus) {
        Fail("A proto slice drive can not support DC bus in the model string " + ms);
    }
    if (m_is_standard && dc_bus) {
        Fail("A standard drive can not support DC bus in the model string " + ms);
    }

    const char axis = power[4];
    if (axis == kAxisZero) {
        m_axis_count = 0;
    } else if (axis == kAxisSingle) {
        m_axis_count = 1;
    } else if (axis == kAxisDual) {
        m_axis_count = 2;
    } else {
        Fail("Unsupported axis count '" + std::string(1, axis) + "' from model string: " + ms);
    }
    if (m_is_orvane && m_axis_count == 2) {
        Fail("Unsupported axis count for Orvane drive from model string: " + ms);
    }
    if (m_is_central_supply && m_axis_count != 0) {
        Fail("The central power_supply only supports zero axis in the model string " + ms);
    }
    if (!m_is_central_supply && m_axis_count == 0) {
        Fail("A drive does not support zero axes in the model string " + ms);
    }

    const char safety = options[1];
    bool safety_found = false;
    for (std::size_t i = 0; i < kSafetyCodes.size(); ++i) {
        if (kSafetyCodes[i] == safety) {
            m_safety = static_cast<std::int32_t>(i);
            safety_found = true;
        }
    }
    if (!safety_found) {
        Fail("Unsupported safety value '" + std::string(1, safety) + "' from model string: " + ms);
    }
    if (m_is_orvane && m_safety != 1) {
        Fail("Orvane only supports FS1 from model string: " + ms);
    }
    if (m_is_central_supply && m_safety != 0) {
        Fail("The central power_supply only supports the no safety option the model string " + ms);
    }
    if (!m_is_central_supply && m_safety == 0) {
        Fail("Any drive can not support the no safety option the model string " + ms);
    }

    m_option_bundle = options.substr(2, 2);
    const std::string& bundle = m_option_bundle;

    if (m_is_standard) {
        const bool single = m_axis_count == 1;
        const bool smm = IsSmm(m_safety);
        const bool fourth = m_current == kFourthRating;
        if (bundle == kBundleBase) {
            m_option_configuration = !single ? 2 : smm ? 4 : fourth ? 6 : 0;
        } else if (bundle == kBundleFeedback) {
            m_option_configuration = !single ? 3 : smm ? 5 : fourth ? 7 : 1;
        } else if (bundle == kBundleIo) {
            if (smm) {
                Fail(std::string("SMM safety model does not support '") + kBundleIo + "' option bundle");
            }
            m_option_configuration = (single && fourth) ? 4 : 2;
        } else if (bundle == kBundleCombined) {
            m_option_configuration = (single && (smm || fourth)) ? 5 : 3;
        } else {
            Fail("Unsupported option bundle '" + bundle + "' from model string: " + ms);
        }
    } else if (m_is_orvane) {
        if (bundle != kBundleBase) {
            Fail(std::string("Orvane only supports the '") + kBundleBase +
                 "' option bundle from model string: " + ms);
        }
    } else if (m_is_central_supply) {
        if (bundle != kBundleBase) {
            Fail(std::string("A central power supply only supports the '") + kBundleBase +
                 "' option bundle from model string: " + ms);
        }
    } else if (bundle != kBundleBase && bundle != kBundleFeedback) {
        Fail(std::string("A slice drive only supports the '") + kBundleBase + "' and '" +
             kBundleFeedback + "' option bundles from model string: " + ms);
    }
}

CModelNumber DecodeModelString(const std::string& model_string)
{
    return CModelNumber(model_string);
}
