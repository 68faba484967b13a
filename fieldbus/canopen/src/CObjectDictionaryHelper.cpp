#include "CObjectDictionaryHelper.h"

#include <stdexcept>

#include "AssertException.h"
#include "DeviceIdentity.h"
#include "ModelCodes.h"

namespace {

constexpr std::size_t POSITION_TYPE = 6;
constexpr std::size_t POSITION_SECOND_TYPE = 7;
constexpr std::size_t POSITION_AXIS = 14;
constexpr std::size_t POSITION_SAFETY = 17;

constexpr std::uint32_t SHIFT_FAMILY = 24;
constexpr std::uint32_t SHIFT_AXES = 20;
constexpr std::uint32_t SHIFT_DRIVE = 16;
constexpr std::uint32_t SHIFT_SAFETY = 8;

constexpr char LINE_UP_LETTER = ModelCodes::kTypeSlice[0];
constexpr char SLICE_DRIVE_LETTER = ModelCodes::kTypeSlice[1];
constexpr char SUPPLY_LETTER = ModelCodes::kTypeCentralSupply[1];

// The character at `position`; the end of the string reads as NUL (refused by
// the caller's check), a position beyond it is out of range.
char At(const std::string& model, std::size_t position)
{
    if (position > model.size()) {
        throw std::out_of_range("model string too short");
    }
    return position == model.size() ? '\0' : model[position];
}

}  // namespace

std::uint32_t CObjectDictionaryHelper::GetProductCode(const char* text, std::size_t length)
{
    const std::string model(text, length);
    std::uint32_t family = 0;
    char drive_letter = ModelCodes::kTypeSeparator;
    const char type = At(model, POSITION_TYPE);
    if (type == ModelCodes::kTypeStandard) {
        family = DeviceIdentity::FAMILY_STANDARD;
    } else if (type == ModelCodes::kTypeOrvane) {
        family = DeviceIdentity::FAMILY_ORVANE;
    } else if (type == LINE_UP_LETTER) {
        const char second = At(model, POSITION_SECOND_TYPE);
        if (second == SLICE_DRIVE_LETTER) {
            family = DeviceIdentity::FAMILY_SLICE_DRIVE;
        } else if (second == SUPPLY_LETTER) {
            family = DeviceIdentity::FAMILY_CENTRAL_SUPPLY;
        } else {
            VRX_FAIL_AT(SOURCE_PATH, 256);
        }
        drive_letter = SLICE_DRIVE_LETTER;
    } else {
        VRX_FAIL_AT(SOURCE_PATH, 261);
    }
    std::uint32_t code = family << SHIFT_FAMILY;

    const char axis = At(model, POSITION_AXIS);
    if (axis == ModelCodes::kAxisSingle) {
        code |= 1U << SHIFT_AXES;
    } else if (axis == ModelCodes::kAxisDual) {
        code |= 2U << SHIFT_AXES;
    } else if (axis != ModelCodes::kAxisZero) {
        VRX_FAIL_AT(SOURCE_PATH, 282);
    }

    const char second = At(model, POSITION_SECOND_TYPE);
    if (second == drive_letter) {
        code |= 1U << SHIFT_DRIVE;
    } else if (second != SUPPLY_LETTER) {
        VRX_FAIL_AT(SOURCE_PATH, 299);
    }

    const char safety = At(model, POSITION_SAFETY);
    if (safety < '0' || safety > '4') {
        VRX_FAIL_AT(SOURCE_PATH, 328);
    }
    code |= static_cast<std::uint32_t>(safety - '0') << SHIFT_SAFETY;
    return code;
}

std::string CObjectDictionaryHelper::GetDeviceName(std::uint32_t product_code)
{
    std::string name = std::string(ModelCodes::kFamily) + " ";
    const std::uint32_t axes = (product_code >> SHIFT_AXES) & 0xFU;
    if (axes == 1) {
        name += "Single Axis ";
    } else if (axes == 2) {
        name += "Dual Axis ";
    }
    if (((product_code >> SHIFT_FAMILY) & 0xFU) == (DeviceIdentity::FAMILY_CENTRAL_SUPPLY & 0xFU)) {
        name += "Power Supply";
    }
    const std::uint32_t safety = (product_code >> SHIFT_SAFETY) & 0xFU;
    if (safety >= 1 && safety <= 4) {
        name += "FS" + std::to_string(safety);
    }
    return name;
}

std::uint16_t CObjectDictionaryHelper::AxisIndexStep(std::uint16_t index)
{
    if (static_cast<std::uint16_t>(index - 0x2000U) <= 0x3FFFU) {
        return 0x100;
    }
    if (static_cast<std::uint16_t>(index - 0x6000U) <= 0x0FFFU) {
        return 0x800;
    }
    if (static_cast<std::uint16_t>(index + 0x1A00U) <= 0x310U) {
        return 0x10;
    }
    VRX_FAIL_AT(HEADER_PATH, LINE_NOT_PER_AXIS);
}

std::uint16_t CObjectDictionaryHelper::AxisObjectIndex(std::uint16_t index, std::uint16_t axis)
{
    const std::uint16_t step = AxisIndexStep(index);
    return static_cast<std::uint16_t>(index + (axis - 1U) * step);
}

void CObjectDictionaryHelper::InsertObject(CanOpen::CObjectDictionary& dictionary,
                                           std::unique_ptr<CanOpen::CObject> object, std::uint16_t index,
                                           std::uint8_t sub_index)
{
    VRX_ASSERT_AT(object != nullptr, HEADER_PATH, LINE_NULL_OBJECT);
    if (sub_index != 0) {
        auto* header = dynamic_cast<CanOpen::CObjectNumElements*>(dictionary.Find(index, 0));
        VRX_ASSERT_AT(header != nullptr, HEADER_PATH, LINE_NO_HEADER);
        VRX_ASSERT_AT(header->AddSubIndex(*object, sub_index) == STATUS_SUCCESS, HEADER_PATH, LINE_REFUSED);
    }
    VRX_ASSERT_AT(dictionary.Insert(std::move(object)) == 0, HEADER_PATH, LINE_REFUSED);
}

CanOpen::CObjectNumElements* CObjectDictionaryHelper::AddNumElementsObject(CanOpen::CObjectDictionary& dictionary,
                                                                           std::uint16_t index,
                                                                           std::uint8_t object_code,
                                                                           std::uint16_t instance,
                                                                           const std::string& name)
{
    auto header = std::make_unique<CanOpen::CObjectNumElements>(name, CanOpen::CObjectNumElements::SUB_INDEX_0_NAME,
                                                                index, object_code, CanOpen::ACCESS_READ_ONLY);
    header->m_command_instance = instance;
    header->InitEntry(0);
    CanOpen::CObjectNumElements* inserted = header.get();
    if (dictionary.Insert(std::move(header)) != 0) {
        return nullptr;
    }
    return inserted;
}
