// Helpers of the CANopen object dictionary. The identity part derives the
// 32-bit product code and the device name from the drive's model string, so
// that every place that shows them agrees; the factories insert objects bound
// to drive data or to keywords.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "CCommand.h"
#include "CCommandRequest.h"
#include "CGetCommandData.h"
#include "CObjectDictionary.h"
#include "CSetCommandData.h"

class CObjectDictionaryHelper
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CObjectDictionaryHelper";

    // Family in bits 24-31, axis count in 20-23, drive letter in 16-19,
    // safety option in 8-11. A refused character is an assertion; a string
    // shorter than a position read is std::out_of_range.
    static std::uint32_t GetProductCode(const char* model, std::size_t length);
    // "VRX7T ", the axis text, "Power Supply" for the central supply, the
    // safety text.
    static std::string GetDeviceName(std::uint32_t product_code);

    // The header of an ARRAY or RECORD index: sub-index 0 "Highest sub-index
    // supported", which reads the number of sub-indexes present.
    static CanOpen::CObject& AddNumElementsObject(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                                                  std::uint8_t object_code, std::uint16_t instance,
                                                  const std::string& name);

    // An object read through `getter` and written through `setter` (null
    // for a read-only object), of the CANopen type of T. Its value at
    // creation is the getter's.
    template <typename T>
    static CanOpen::CObject& AddDataObject(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                                           std::uint8_t sub_index, const std::string& name, std::uint8_t access,
                                           std::uint8_t pdo_mapping, std::uint16_t /*instance*/,
                                           std::uint8_t category, bool /*setting*/, bool /*backup*/,
                                           std::shared_ptr<CGetCommandData> getter,
                                           std::shared_ptr<CSetCommandData> setter, T minimum, T maximum)
    {
        std::uint64_t initial = 0;
        (void)getter->Get(initial);
        auto object = std::make_unique<CanOpen::CObject>(index, sub_index, name, TypeCode<T>(),
                                                         static_cast<std::int64_t>(initial));
        object->SetAccess(access, pdo_mapping, category);
        object->SetLimits(static_cast<std::int64_t>(minimum), static_cast<std::int64_t>(maximum));
        object->Bind(
            [getter](std::int64_t& value) {
                std::uint64_t raw = 0;
                const EStatus status = getter->Get(raw);
                value = static_cast<std::int64_t>(raw);
                return status;
            },
            [setter](std::int64_t value) {
                return setter ? setter->SetValue(static_cast<std::uint64_t>(value)) : CmdStatus::ReadOnly;
            });
        return dictionary.Add(std::move(object));
    }

    // An object bound to a keyword: reads and writes go through the
    // keyword's own read and write (its limits and blocked checks apply).
    template <typename T>
    static CanOpen::CObject& AddCommandObject(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                                              std::uint8_t sub_index, std::uint8_t access, std::uint8_t pdo_mapping,
                                              CCommand& keyword, std::uint16_t /*instance*/,
                                              std::uint8_t /*milli_unit_mode*/)
    {
        CCommand* command = &keyword;
        auto object = std::make_unique<CanOpen::CObject>(index, sub_index, keyword.GetName(), TypeCode<T>(), 0);
        object->SetAccess(access, pdo_mapping, CanOpen::CATEGORY_OPTIONAL);
        object->Bind(
            [command](std::int64_t& value) {
                CCommandRequest request;
                request.id = command->GetId();
                request.operation = CmdOperation::Read;
                const EStatus status = command->Execute(request);
                value = static_cast<std::int64_t>(request.value);
                return status;
            },
            [command](std::int64_t value) {
                CCommandRequest request;
                request.id = command->GetId();
                request.operation = CmdOperation::Write;
                request.value = static_cast<std::uint64_t>(value);
                return command->Execute(request);
            });
        std::int64_t initial = 0;
        (void)object->ReadValue(initial);
        object->SetValue(initial);
        return dictionary.Add(std::move(object));
    }

private:
    template <typename T>
    static constexpr std::uint8_t TypeCode()
    {
        if constexpr (std::is_same_v<T, bool>) {
            return CanOpen::TYPE_BOOLEAN;
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            return CanOpen::TYPE_UNSIGNED8;
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            return CanOpen::TYPE_UNSIGNED16;
        } else {
            static_assert(std::is_same_v<T, std::uint32_t>);
            return CanOpen::TYPE_UNSIGNED32;
        }
    }
};
