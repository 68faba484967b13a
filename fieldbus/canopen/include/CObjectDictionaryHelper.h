// Helpers of the CANopen object dictionary. The identity part derives the
// 32-bit product code and the device name from the drive's model string, so
// that every place that shows them agrees; the axis part gives the index of a
// per-axis object for another axis; the factories insert objects bound to
// drive data or to keywords.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CScaling.h"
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

    // The header of an ARRAY or RECORD index (object code 8 or 9, else an
    // assertion): sub-index 0 "Highest sub-index supported", UNSIGNED8,
    // default 0, named after the expanded pattern. A header the dictionary
    // refuses (a second one for an index) is discarded: null.
    static CanOpen::CObjectNumElements* AddNumElementsObject(CanOpen::CObjectDictionary& dictionary,
                                                             const std::string& name_pattern, std::uint16_t index,
                                                             std::uint8_t object_code, std::uint16_t instance,
                                                             std::uint8_t access = CanOpen::ACCESS_READ_ONLY);

    // An object that reads and writes `command` (one element of an array
    // keyword). Its entry default is the keyword's default: a float or
    // double keyword's times 1000 in milli mode 2, truncated toward zero; an
    // integer keyword's as it is (milli mode 1 does not divide it). With
    // `use_command_limits` an integer keyword's limits become the entry's,
    // else the full range of T. A value outside T is an assertion.
    template <typename T>
    static CanOpen::CObject* AddCommandObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                              std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                              std::uint8_t pdo_mapping, CCommand& command, std::uint16_t instance,
                                              std::uint8_t milli_mode, bool setting, bool use_command_limits,
                                              std::uint16_t element_index = 0)
    {
        using Object = CanOpen::CObjectCommandT<T>;
        using Integer = typename Object::Integer;
        if constexpr (std::is_same_v<Integer, bool>) {
            milli_mode = 0;
        }
        auto object = std::make_unique<Object>(CCommand::ExpandName(name_pattern.c_str(), instance), index, sub_index,
                                               CanOpen::OBJECT_CODE_VAR, access, pdo_mapping,
                                               CanOpen::CATEGORY_OPTIONAL, setting, false, command, milli_mode,
                                               element_index);
        const std::uint64_t flags = command.GetFlags();
        const bool fractional = (flags & (ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE)) != 0;
        T limits[2]{};
        bool has_limits = false;
        if (use_command_limits) {
            const std::uint64_t maximum = command.GetMax();
            const std::uint64_t minimum = command.GetMin();
            limits[1] = static_cast<T>(Object::Narrow(static_cast<std::int64_t>(maximum)));
            limits[0] = static_cast<T>(Object::Narrow(static_cast<std::int64_t>(minimum)));
            has_limits = true;
        }
        const std::uint64_t raw_default = ReadCommandDefault(command);
        T initial{};
        if (fractional) {
            const double scale = milli_mode == 2 ? 1000.0 : 1.0;
            initial = static_cast<T>(Object::Narrow(TruncateToInt64(CCommandValue(raw_default).ToDouble() * scale)));
            has_limits = false;
        } else {
            initial = static_cast<T>(Object::Narrow(static_cast<std::int64_t>(raw_default)));
        }
        object->InitEntry(initial, has_limits ? limits : nullptr);
        ApplyCommandRules(*object, command);
        LinkEnumeration(*object, command);
        InsertObject(dictionary, std::move(object), index, sub_index);
        return dictionary.Find(index, sub_index);
    }

    // A CiA 402 view of `command` through `scale`: read-only for access 0
    // or 3, read-write (checked by `limits`) for access 2; access 1 is an
    // assertion. Its default is the keyword's: a double keyword's truncated
    // toward zero; an integer keyword's divided by 1000 when the scale's
    // name contains "Velocity".
    template <typename T>
    static CanOpen::CObject* AddScaledCommandObject(CanOpen::CObjectDictionary& dictionary,
                                                    const std::string& name_pattern, std::uint16_t index,
                                                    std::uint8_t sub_index, std::uint8_t access,
                                                    std::uint8_t pdo_mapping, CCommand& command,
                                                    const CanOpen::CScale& scale, std::uint16_t instance,
                                                    std::uint8_t category, bool setting, std::uint16_t element_index,
                                                    std::shared_ptr<CCommandLimits> limits)
    {
        return AddScaledCommandNamed<T>(dictionary, CCommand::ExpandName(name_pattern.c_str(), instance), index,
                                        sub_index, access, pdo_mapping, command, scale, category, setting,
                                        element_index, std::move(limits));
    }

    // A RECORD header and one scaled object per element of an array
    // keyword, named "<name> <element>" at sub-indices 1, 2, ... A keyword
    // that is no array is an assertion.
    template <typename T>
    static void AddScaledCommandArray(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                      std::uint16_t index, std::uint8_t access, std::uint8_t pdo_mapping,
                                      CCommand& command, const CanOpen::CScale& scale, std::uint16_t instance,
                                      std::shared_ptr<CCommandLimits> limits)
    {
        const std::uint16_t count = ArrayElementCount(command, HEADER_PATH, LINE_SCALED_NOT_ARRAY);
        const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
        AddNumElementsObject(dictionary, name_pattern, index, CanOpen::OBJECT_CODE_RECORD, instance,
                             CanOpen::ACCESS_READ_ONLY);
        for (std::uint16_t element = 0; element < count; ++element) {
            AddScaledCommandNamed<T>(dictionary, name + " " + std::to_string(element), index,
                                     static_cast<std::uint8_t>(element + 1), access, pdo_mapping, command, scale,
                                     CanOpen::CATEGORY_OPTIONAL, false, element, limits);
        }
    }

    // A RECORD header and one keyword object of T (UNSIGNED32) per element
    // of an array keyword, named "<name> <element>" at sub-indices 1, 2, ...
    // (element 0 first, whatever the keyword's first index). A keyword whose
    // type is not a 32-bit unsigned integer is logged and still made; one
    // that is no array is an assertion.
    template <typename T>
    static void AddCommandArray(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                std::uint16_t index, std::uint8_t access, CCommand& command, std::uint16_t instance)
    {
        static_assert(std::is_same_v<T, std::uint32_t>, "arrays of keywords are UNSIGNED32");
        CheckArrayDataType(command, name_pattern, index);
        const std::uint16_t count = ArrayElementCount(command, HEADER_PATH, LINE_COMMAND_NOT_ARRAY);
        const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
        AddNumElementsObject(dictionary, name_pattern, index, CanOpen::OBJECT_CODE_RECORD, instance,
                             CanOpen::ACCESS_READ_ONLY);
        for (std::uint16_t element = 0; element < count; ++element) {
            // The name is complete: no "#" is left to expand.
            AddCommandObject<T>(dictionary, name + " " + std::to_string(element), index,
                                static_cast<std::uint8_t>(element + 1), access, CanOpen::PDO_MAPPING_NONE, command,
                                instance, 0, false, false, element);
        }
    }

    // An object read through `getter` (access 0) or also written through
    // `setter` within `limits` (access 2); access 1 or 3 is an assertion.
    // Its default is `initial` when given, else the getter's value. Returns
    // the inserted object.
    template <typename T>
    static CanOpen::CObject* AddDataObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                           std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                           std::uint8_t pdo_mapping, std::uint16_t instance, std::uint8_t category,
                                           bool setting, bool backup, std::uint8_t write_state,
                                           std::uint16_t keyword_id, std::shared_ptr<CGetCommandData> getter,
                                           std::shared_ptr<CSetCommandData> setter,
                                           std::shared_ptr<CCommandLimits> limits,
                                           std::optional<T> initial = std::nullopt)
    {
        const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
        std::unique_ptr<CanOpen::CObjectT<T>> object;
        if (access == CanOpen::ACCESS_READ_ONLY) {
            object = std::make_unique<CanOpen::CObjectReadOnlyT<T>>(name, index, sub_index, CanOpen::OBJECT_CODE_VAR,
                                                                    access, pdo_mapping, category, setting, backup,
                                                                    std::move(getter));
        } else {
            VRX_ASSERT_AT(access == CanOpen::ACCESS_READ_WRITE, HEADER_PATH, LINE_DATA_ACCESS);
            object = std::make_unique<CanOpen::CObjectReadWriteT<T>>(
                name, index, sub_index, CanOpen::OBJECT_CODE_VAR, access, pdo_mapping, category, setting, backup,
                std::move(getter), setter, setter, std::move(limits));
            object->m_write_state = write_state;
        }
        InitDefault(*object, initial);
        object->m_command_id = keyword_id;
        object->m_command_instance = instance;
        InsertObject(dictionary, std::move(object), index, sub_index);
        return dictionary.Find(index, sub_index);
    }

    // A read-only object over `getter` (access 0 or 3, else an assertion;
    // the INTEGER32 form is always read-only whatever its access).
    template <typename T>
    static void AddReadOnlyDataObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                      std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                      std::uint8_t pdo_mapping, std::uint16_t instance, std::uint8_t category,
                                      bool setting, bool backup, std::uint16_t keyword_id,
                                      std::shared_ptr<CGetCommandData> getter,
                                      std::optional<T> initial = std::nullopt)
    {
        if constexpr (std::is_same_v<T, std::int32_t>) {
            access = CanOpen::ACCESS_READ_ONLY;
        }
        VRX_ASSERT_AT(access == CanOpen::ACCESS_READ_ONLY || access == CanOpen::ACCESS_CONSTANT, HEADER_PATH,
                      LINE_READ_ONLY_ACCESS);
        auto object = std::make_unique<CanOpen::CObjectReadOnlyT<T>>(
            CCommand::ExpandName(name_pattern.c_str(), instance), index, sub_index, CanOpen::OBJECT_CODE_VAR, access,
            pdo_mapping, category, setting, backup, std::move(getter));
        InitDefault(*object, initial);
        object->m_command_id = keyword_id;
        object->m_command_instance = instance;
        InsertObject(dictionary, std::move(object), index, sub_index);
    }

    // A read-write object whose checked writes go to `setter` and unchecked
    // ones to `raw_setter`; its default is read through the getter.
    template <typename T>
    static void AddReadWriteDataObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                       std::uint16_t index, std::uint8_t sub_index, std::uint8_t pdo_mapping,
                                       std::uint16_t instance, std::uint8_t category, bool setting, bool backup,
                                       std::shared_ptr<CGetCommandData> getter,
                                       std::shared_ptr<CSetCommandData> setter,
                                       std::shared_ptr<CSetCommandData> raw_setter,
                                       std::shared_ptr<CCommandLimits> limits)
    {
        auto object = std::make_unique<CanOpen::CObjectReadWriteT<T>>(
            CCommand::ExpandName(name_pattern.c_str(), instance), index, sub_index, CanOpen::OBJECT_CODE_VAR,
            CanOpen::ACCESS_READ_WRITE, pdo_mapping, category, setting, backup, std::move(getter), std::move(setter),
            std::move(raw_setter), std::move(limits));
        InitDefault<T>(*object, std::nullopt);
        InsertObject(dictionary, std::move(object), index, sub_index);
    }

    // An object over a plain variable: read-only (access 0 or 3) or
    // read-write within the full range of T (access 2); not mappable.
    template <typename T>
    static void AddVariableObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                  std::uint16_t index, std::uint8_t sub_index, std::uint8_t access, T* variable,
                                  std::uint16_t instance, std::uint16_t keyword_id)
    {
        const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
        auto getter = std::make_shared<CGetCmdDataDirect<T>>(variable);
        std::unique_ptr<CanOpen::CObjectT<T>> object;
        if (access == CanOpen::ACCESS_READ_WRITE) {
            auto setter = std::make_shared<CSetCmdDataDirect<T>>(variable);
            object = std::make_unique<CanOpen::CObjectReadWriteT<T>>(
                name, index, sub_index, CanOpen::OBJECT_CODE_VAR, access, CanOpen::PDO_MAPPING_NONE,
                CanOpen::CATEGORY_OPTIONAL, false, false, getter, setter, setter,
                std::make_shared<CCommandLimitsMinMax<T>>(std::numeric_limits<T>::lowest(),
                                                          std::numeric_limits<T>::max()));
        } else {
            VRX_ASSERT_AT(access == CanOpen::ACCESS_READ_ONLY || access == CanOpen::ACCESS_CONSTANT, HEADER_PATH,
                          LINE_VARIABLE_ACCESS);
            object = std::make_unique<CanOpen::CObjectReadOnlyT<T>>(name, index, sub_index, CanOpen::OBJECT_CODE_VAR,
                                                                    access, CanOpen::PDO_MAPPING_NONE,
                                                                    CanOpen::CATEGORY_OPTIONAL, false, false, getter);
        }
        InitDefault<T>(*object, std::nullopt);
        object->m_command_id = keyword_id;
        object->m_command_instance = instance;
        InsertObject(dictionary, std::move(object), index, sub_index);
    }

    // A VISIBLE_STRING object of `max_length` bytes over a getter (access 0
    // or 3, no setter) or a getter and a setter (access 2).
    static void AddStringDataObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                    std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                    std::uint32_t max_length, std::uint16_t instance, std::uint8_t category,
                                    bool setting, bool backup, std::uint16_t keyword_id,
                                    std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter);
    // A VISIBLE_STRING object over a string keyword's getter (access 0) or
    // getter and setter (access 2).
    static void AddStringCommandObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                       std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                       CCommand& command, std::uint32_t max_length, std::uint16_t instance);
    // A write-only UNSIGNED32 object running the keyword's action.
    static void AddActionObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                std::uint16_t index, std::uint8_t sub_index, CCommand& command, std::uint16_t instance,
                                bool record_keyword);
    // A RECORD header and one action object per element of an array keyword.
    static void AddActionArrayObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                     std::uint16_t index, CCommand& command, std::uint16_t instance);
    // Replaces the enumeration texts of the object at (index, sub-index).
    static void SetEnumInfo(CanOpen::CObjectDictionary& dictionary, std::uint16_t index, std::uint8_t sub_index,
                            const std::vector<CanOpen::EnumValueText>& texts);

    // "Reserved <index>h sub <sub-index>h", lower-case hexadecimal, the
    // sub-index with two digits.
    static std::string ReservedSubIndexName(std::uint16_t index, std::uint8_t sub_index);

private:
    static constexpr std::int32_t LINE_HEADER_CODE = 102;
    static constexpr std::int32_t LINE_VARIABLE_ACCESS = 140;
    static constexpr std::int32_t LINE_DATA_ACCESS = 288;
    static constexpr std::int32_t LINE_READ_ONLY_ACCESS = 393;
    static constexpr std::int32_t LINE_SCALED_ACCESS = 445;
    static constexpr std::int32_t LINE_SCALED_NOT_ARRAY = 612;
    static constexpr std::int32_t LINE_COMMAND_NOT_ARRAY = 574;

    // The data-type check of AddCommandArray: a keyword that is not a 32-bit
    // unsigned integer logs one warning (creation goes on).
    static void CheckArrayDataType(const CCommand& command, const std::string& name_pattern, std::uint16_t index);

    // The keyword's default (a request for operation 7).
    static std::uint64_t ReadCommandDefault(CCommand& command);
    // Truncation toward zero; beyond the 64-bit range the extremes (which
    // no object type holds), NaN 0.
    static std::int64_t TruncateToInt64(double value);
    // Marks the object deferred when the keyword has an extended time-out.
    static void ApplyCommandRules(CanOpen::CObject& object, const CCommand& command);
    // Links the keyword's enumeration table when its title names an ESI
    // data type ("DT...").
    static void LinkEnumeration(CanOpen::CObject& object, const CCommand& command);
    // The element count of an array keyword; a keyword that is no array is
    // an assertion at `path`, `line`.
    static std::uint16_t ArrayElementCount(const CCommand& command, const char* path, std::int32_t line);

    template <typename T>
    static CanOpen::CObject* AddScaledCommandNamed(CanOpen::CObjectDictionary& dictionary, std::string name,
                                                   std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                                   std::uint8_t pdo_mapping, CCommand& command,
                                                   const CanOpen::CScale& scale, std::uint8_t category,
                                                   bool setting, std::uint16_t element_index,
                                                   std::shared_ptr<CCommandLimits> limits)
    {
        using Object = CanOpen::CObjectT<T>;
        std::unique_ptr<Object> object;
        if (access == CanOpen::ACCESS_READ_WRITE) {
            object = std::make_unique<CanOpen::CObjectReadWriteScaleT<T, T>>(
                std::move(name), index, sub_index, CanOpen::OBJECT_CODE_VAR, access, pdo_mapping, category, setting,
                scale, command, element_index, std::move(limits));
        } else {
            VRX_ASSERT_AT(access == CanOpen::ACCESS_READ_ONLY || access == CanOpen::ACCESS_CONSTANT, HEADER_PATH,
                          LINE_SCALED_ACCESS);
            object = std::make_unique<CanOpen::CObjectReadOnlyScaleT<T>>(std::move(name), index, sub_index,
                                                                         CanOpen::OBJECT_CODE_VAR, access,
                                                                         pdo_mapping, category, setting, scale,
                                                                         command, element_index);
        }
        const std::uint64_t raw_default = ReadCommandDefault(command);
        T initial{};
        if ((command.GetFlags() & ATT_DOUBLE_IEEE) != 0) {
            initial = static_cast<T>(Object::Narrow(TruncateToInt64(CCommandValue(raw_default).ToDouble())));
        } else {
            initial = static_cast<T>(Object::Narrow(static_cast<std::int64_t>(raw_default)));
            if (scale.GetName().find("Velocity") != std::string::npos) {
                initial = static_cast<T>(initial / 1000);
            }
        }
        object->InitEntry(initial);
        ApplyCommandRules(*object, command);
        InsertObject(dictionary, std::move(object), index, sub_index);
        return dictionary.Find(index, sub_index);
    }

    // The entry with `initial` as default, else with the object's own value
    // (read once; a failed read gives 0). The value must fit T.
    template <typename T>
    static void InitDefault(CanOpen::CObjectT<T>& object, const std::optional<T>& initial)
    {
        if (initial.has_value()) {
            object.InitEntry(*initial);
            return;
        }
        std::int64_t value = 0;
        if (object.ReadValue(value) != STATUS_SUCCESS) {
            value = 0;
        }
        object.InitEntry(static_cast<T>(CanOpen::CObjectT<T>::Narrow(value)));
    }
};
