// Helpers of the CANopen object dictionary. The identity part derives the
// 32-bit product code and the device name from the drive's model string, so
// that every place that shows them agrees; the axis part gives the index of a
// per-axis object for another axis; the factories insert objects bound to
// drive data or to keywords.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CCommand.h"
#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CSetCommandData.h"

class CObjectDictionaryHelper
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CObjectDictionaryHelper";
    static constexpr const char* HEADER_PATH = "fieldbus/canopen/include/CObjectDictionaryHelper";
    static constexpr std::int32_t LINE_NULL_OBJECT = 33;
    static constexpr std::int32_t LINE_NO_HEADER = 41;
    static constexpr std::int32_t LINE_REFUSED = 52;
    static constexpr std::int32_t LINE_NOT_PER_AXIS = 80;

    // Family in bits 24-31, axis count in 20-23, drive letter in 16-19,
    // safety option in 8-11. A refused character is an assertion; a string
    // shorter than a position read is std::out_of_range.
    static std::uint32_t GetProductCode(const char* model, std::size_t length);
    // "VRX7T ", the axis text, "Power Supply" for the central supply, the
    // safety text.
    static std::string GetDeviceName(std::uint32_t product_code);

    // The index step from one axis to the next: 0x100 for 0x2000-0x5FFF,
    // 0x800 for 0x6000-0x6FFF, 0x10 for 0xE600-0xE910; any other index has
    // no per-axis form (assertion).
    static std::uint16_t AxisIndexStep(std::uint16_t index);
    // The index of the axis-1 object `index` for the one-based `axis`.
    static std::uint16_t AxisObjectIndex(std::uint16_t index, std::uint16_t axis);

    // Inserts `object` at (index, sub-index); a sub-index other than 0 is
    // first added to the index's header. A null object, a missing header
    // or a refusal of the header or the dictionary is an assertion.
    static void InsertObject(CanOpen::CObjectDictionary& dictionary, std::unique_ptr<CanOpen::CObject> object,
                             std::uint16_t index, std::uint8_t sub_index);

    // The header of an ARRAY or RECORD index: sub-index 0 "Highest sub-index
    // supported" reading the number of sub-indexes added after it. A header
    // the dictionary refuses is discarded (null).
    static CanOpen::CObjectNumElements* AddNumElementsObject(CanOpen::CObjectDictionary& dictionary,
                                                             std::uint16_t index, std::uint8_t object_code,
                                                             std::uint16_t instance, const std::string& name);

    // An object read through `getter` and, with access 2, written through
    // `setter` within `minimum` and `maximum`; any other access makes it
    // read-only. Its default is the getter's value at creation.
    template <typename T>
    static CanOpen::CObject* AddDataObject(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                                           std::uint8_t sub_index, const std::string& name, std::uint8_t access,
                                           std::uint8_t pdo_mapping, std::uint16_t instance, std::uint8_t category,
                                           bool setting, bool backup, std::shared_ptr<CGetCommandData> getter,
                                           std::shared_ptr<CSetCommandData> setter, T minimum, T maximum)
    {
        std::unique_ptr<CanOpen::CObjectT<T>> object;
        if (access == CanOpen::ACCESS_READ_WRITE) {
            object = std::make_unique<CanOpen::CObjectReadWriteT<T>>(
                name, index, sub_index, CanOpen::OBJECT_CODE_VAR, access, pdo_mapping, category, setting, backup,
                getter, setter, setter, std::make_shared<CCommandLimitsMinMax<T>>(minimum, maximum));
        } else {
            object = std::make_unique<CanOpen::CObjectReadOnlyT<T>>(name, index, sub_index, CanOpen::OBJECT_CODE_VAR,
                                                                    access, pdo_mapping, category, setting, backup,
                                                                    getter);
        }
        object->m_command_instance = instance;
        InitFromRead(*object);
        InsertObject(dictionary, std::move(object), index, sub_index);
        return dictionary.Find(index, sub_index);
    }

    // An object bound to a keyword and named after it: reads and writes go
    // through the keyword's own read and write (its limits and blocked checks
    // apply). With `use_command_limits` the entry takes the keyword's limits,
    // else the full range of T.
    template <typename T>
    static CanOpen::CObject* AddCommandObject(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                                              std::uint8_t sub_index, std::uint8_t access, std::uint8_t pdo_mapping,
                                              CCommand& keyword, std::uint16_t instance,
                                              std::uint8_t /*milli_unit_mode*/, bool use_command_limits = false)
    {
        using Object = CanOpen::CObjectT<T>;
        auto getter = std::make_shared<CGetCmdDataLecacy<T>>(&keyword);
        const bool backup = (keyword.GetFlags() & ATT_NV) != 0;
        std::unique_ptr<Object> object;
        if (access == CanOpen::ACCESS_READ_WRITE) {
            std::shared_ptr<CCommandLimits> limits;
            if (use_command_limits) {
                const std::uint64_t maximum = keyword.GetMax();
                const std::uint64_t minimum = keyword.GetMin();
                limits = std::make_shared<CCommandLimitsMinMax<T>>(CCommandValue(minimum).To<T>(),
                                                                   CCommandValue(maximum).To<T>());
            } else {
                limits = std::make_shared<CCommandLimitsMinMax<T>>(std::numeric_limits<T>::lowest(),
                                                                   std::numeric_limits<T>::max());
            }
            auto setter = std::make_shared<CSetCmdDataLecacy<T>>(&keyword);
            object = std::make_unique<CanOpen::CObjectReadWriteT<T>>(
                keyword.GetName(), index, sub_index, CanOpen::OBJECT_CODE_VAR, access, pdo_mapping,
                CanOpen::CATEGORY_OPTIONAL, false, backup, getter, setter, setter, limits);
        } else {
            object = std::make_unique<CanOpen::CObjectReadOnlyT<T>>(keyword.GetName(), index, sub_index,
                                                                    CanOpen::OBJECT_CODE_VAR, access, pdo_mapping,
                                                                    CanOpen::CATEGORY_OPTIONAL, false, backup,
                                                                    getter);
        }
        object->m_command_id = keyword.GetId();
        object->m_command_instance = instance;
        InitFromRead(*object);
        InsertObject(dictionary, std::move(object), index, sub_index);
        return dictionary.Find(index, sub_index);
    }

private:
    // The entry with the object's own current value as default; a value
    // that cannot be read gives 0.
    template <typename T>
    static void InitFromRead(CanOpen::CObjectT<T>& object)
    {
        std::int64_t value = 0;
        if (object.ReadValue(value) != STATUS_SUCCESS) {
            value = 0;
        }
        object.InitEntry(static_cast<T>(CanOpen::CObjectT<T>::Narrow(value)));
    }
};
