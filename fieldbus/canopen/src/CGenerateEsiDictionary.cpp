// The Dictionary of a Profile element: the data types and the objects that
// belong to one module identifier (0 the device itself, with the protocol
// core's own entries).
#include <set>
#include <string>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CGenerateEsi.h"
#include "CanCore.h"
#include "Safety/SafetyEnumDataTypes.h"
#include "Safety/SafetyModuleIdentifiers.h"

namespace {

constexpr const char* kGenerateEsiDictionary_BaseTypes =
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>BOOL</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>1</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>BYTE</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>8</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>DINT</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>32</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>INT</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>16</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>SINT</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>8</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>UDINT</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>32</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>UINT</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>16</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n\t\t\t\t\t\t\t\t<Name>USINT</Name>\r\n\t\t\t\t\t\t\t\t<BitSize>8</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n";

constexpr const char* kGenerateEsiDictionary_ArrayAndWord =
    "\t\t\t\t\t\t\t<DataType>\r\n"
    "\t\t\t\t\t\t\t\t<Name>ARRAY [0..5] OF BYTE</Name>\r\n"
    "\t\t\t\t\t\t\t\t<BaseType>BYTE</BaseType>\r\n"
    "\t\t\t\t\t\t\t\t<BitSize>48</BitSize>\r\n"
    "\t\t\t\t\t\t\t\t<ArrayInfo>\r\n"
    "\t\t\t\t\t\t\t\t\t<LBound>0</LBound>\r\n"
    "\t\t\t\t\t\t\t\t\t<Elements>6</Elements>\r\n"
    "\t\t\t\t\t\t\t\t</ArrayInfo>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n"
    "\t\t\t\t\t\t\t<DataType>\r\n"
    "\t\t\t\t\t\t\t\t<Name>WORD</Name>\r\n"
    "\t\t\t\t\t\t\t\t<BitSize>16</BitSize>\r\n"
    "\t\t\t\t\t\t\t</DataType>\r\n";

// The enumeration data-type objects: their types are listed, never they.
bool GenerateEsiDictionary_IsEnumTypeObject(std::uint16_t index)
{
    return index >= 0x0800 && index <= 0x0924;
}

// How often the index's module list names `module`.
std::size_t GenerateEsiDictionary_Memberships(const CanOpen::CObjectDictionary::ObjectVector& objects,
                                              std::uint32_t module)
{
    if (objects.empty() || objects.front() == nullptr || objects.front()->m_sub_index != 0 ||
        objects.front()->m_entry.sub_entries == nullptr) {
        return 0;
    }
    std::size_t count = 0;
    for (const CanOpen::EnumValueText& element : objects.front()->m_enum_texts) {
        count += element.value == module ? 1 : 0;
    }
    return count;
}

// Whether the name goes into CDATA (the SDO server's COB-ID names).
bool GenerateEsiDictionary_NeedsCdata(const std::string& name)
{
    return name.find("COB-ID") != std::string::npos && name.find("client") != std::string::npos;
}

bool GenerateEsiDictionary_HasEnumDescription(const CanOpen::CObject* object)
{
    return object != nullptr && object->m_enum_description != nullptr;
}

}  // namespace

// ---- data types ----

void CGenerateEsi::WriteBaseTypes()
{
    WriteText(kGenerateEsiDictionary_BaseTypes);
}

void CGenerateEsi::WriteStringTypes(std::uint32_t module)
{
    std::set<std::uint16_t> lengths;
    const auto add_length = [&lengths](const CanCoreSubEntry& sub_entry) {
        if (sub_entry.type_code == CanOpen::TYPE_STRING && sub_entry.default_value != nullptr) {
            lengths.insert(
                static_cast<std::uint16_t>(static_cast<const CanCoreString*>(sub_entry.default_value)->max_length));
        }
    };
    if (module == 0) {
        for (const CanCoreEntry& entry : CanCoreGetStaticEntries()) {
            for (std::uint8_t s = 0; s < entry.count; ++s) {
                add_length(entry.sub_entries[s]);
            }
        }
    }
    if (const CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance()) {
        for (const auto& [index, objects] : dictionary->GetTable()) {
            for (const auto& object : objects) {
                if (object == nullptr || object->m_entry.sub_entries == nullptr) {
                    continue;
                }
                for (const CanOpen::EnumValueText& element : object->m_enum_texts) {
                    if (element.value == module) {
                        add_length(object->m_entry.sub_entries[0]);
                        break;
                    }
                }
            }
        }
    }
    for (const std::uint16_t length : lengths) {
        WriteTabs(7);
        WriteText("<DataType>\r\n");
        WriteTabs(8);
        WriteFormatted("<Name>STRING(%d)</Name>\r\n", length);
        WriteTabs(8);
        WriteFormatted("<BitSize>%d</BitSize>\r\n", 8 * length);
        WriteTabs(7);
        WriteText("</DataType>\r\n");
    }
}

void CGenerateEsi::WriteArrayAndWordBlock()
{
    WriteText(kGenerateEsiDictionary_ArrayAndWord);
}

void CGenerateEsi::WriteEnumTypes(std::uint32_t module)
{
    const bool second_axis = (module & Safety::SafetyModuleIdentifiers::RENAME_BIT) != 0;
    for (const auto& [key, type] : Safety::SafetyEnumDataTypes) {
        for (const std::uint32_t identifier : type.moduleIdentifiers) {
            if (identifier != module) {
                continue;
            }
            WriteTabs(7);
            WriteText("<DataType>\r\n");
            WriteTabs(8);
            WriteText("<Name>");
            WriteEscaped(GetEnumTypeName(type.title, second_axis));
            WriteText("</Name>\r\n");
            WriteTabs(8);
            WriteText("<BaseType>USINT</BaseType>\r\n");
            WriteTabs(8);
            WriteText("<BitSize>8</BitSize>\r\n");
            for (const auto& [value, text] : type.values) {
                WriteTabs(8);
                WriteText("<EnumInfo>\r\n");
                WriteTabs(9);
                WriteText("<Text>");
                WriteEscaped(text);
                WriteText("</Text>\r\n");
                WriteTabs(9);
                WriteText("<Enum>");
                WriteI16(value);
                WriteText("</Enum>\r\n");
                WriteTabs(8);
                WriteText("</EnumInfo>\r\n");
            }
            WriteTabs(7);
            WriteText("</DataType>\r\n");
        }
    }
}

void CGenerateEsi::WriteCommonTypes(std::uint32_t module, bool with_array_block)
{
    WriteBaseTypes();
    WriteStringTypes(module);
    if (with_array_block) {
        WriteArrayAndWordBlock();
    }
    WriteEnumTypes(module);
}

void CGenerateEsi::WriteDataTypes(std::uint32_t module)
{
    WriteTabs(6);
    WriteText("<DataTypes>\r\n");
    bool common_written = false;
    if (module == 0) {
        for (const CanCoreEntry& entry : CanCoreGetStaticEntries()) {
            if (!common_written) {
                WriteCommonTypes(0, false);
                common_written = true;
            }
            if (entry.count > 1) {
                WriteDataType(entry, nullptr);
            }
        }
    }
    if (const CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance()) {
        for (const auto& [index, objects] : dictionary->GetTable()) {
            const std::size_t memberships = GenerateEsiDictionary_Memberships(objects, module);
            for (std::size_t i = 0; i < memberships; ++i) {
                if (!common_written) {
                    WriteCommonTypes(module, true);
                    common_written = true;
                }
                const CanCoreEntry& entry = objects.front()->m_entry;
                if (entry.count > 1) {
                    WriteDataType(entry, &objects);
                }
            }
        }
    }
    WriteTabs(6);
    WriteText("</DataTypes>\r\n");
}

void CGenerateEsi::WriteDataType(const CanCoreEntry& entry, const CanOpen::CObjectDictionary::ObjectVector* sub_objects)
{
    const std::uint16_t index = entry.index;
    if (IsHidden(index, 0)) {
        return;
    }
    const bool bool_allowed = IsSafetyBitRange(index);
    const std::uint32_t elements = entry.count - 1U;
    if (IsArray(entry)) {
        const std::uint32_t element_size = GetBitSize(entry, 1, bool_allowed);
        WriteTabs(7);
        WriteText("<DataType>\r\n");
        WriteTabs(8);
        WriteFormatted("<Name>DT%XARR</Name>\r\n", index);
        WriteTabs(8);
        WriteFormatted("<BaseType>%s</BaseType>\r\n", GetTypeName(entry, 1, bool_allowed).c_str());
        if (element_size != 0) {
            WriteTabs(8);
            WriteFormatted("<BitSize>%u</BitSize>\r\n", elements * element_size);
        }
        WriteTabs(8);
        WriteText("<ArrayInfo>\r\n");
        WriteTabs(9);
        WriteText("<LBound>1</LBound>\r\n");
        WriteTabs(9);
        WriteFormatted("<Elements>%u</Elements>\r\n", elements);
        WriteTabs(8);
        WriteText("</ArrayInfo>\r\n");
        WriteTabs(7);
        WriteText("</DataType>\r\n");

        WriteTabs(7);
        WriteText("<DataType>\r\n");
        WriteTabs(8);
        WriteFormatted("<Name>DT%X</Name>\r\n", index);
        if (element_size != 0) {
            WriteTabs(8);
            WriteFormatted("<BitSize>%u</BitSize>\r\n", element_size * elements + 16);
        }
        std::uint32_t offset = 0;
        WriteTypeSubItem(entry, 0, offset, nullptr);
        const CanOpen::CObject* first = FindObject(index, 1);
        WriteTabs(8);
        WriteText("<SubItem>\r\n");
        WriteTabs(9);
        WriteText("<Name>Elements</Name>\r\n");
        WriteTabs(9);
        WriteFormatted("<Type>DT%XARR</Type>\r\n", index);
        WriteTabs(9);
        WriteFormatted("<BitSize>%u</BitSize>\r\n", element_size * elements);
        WriteTabs(9);
        WriteText("<BitOffs>16</BitOffs>\r\n");
        WriteTabs(9);
        WriteText("<Flags>\r\n");
        WriteTabs(10);
        if (first != nullptr && first->m_write_state == 0) {
            WriteFormatted("<Access WriteRestrictions=\"PreOP\">%s</Access>\r\n", GetAccessText(entry, 1).c_str());
        } else {
            WriteFormatted("<Access>%s</Access>\r\n", GetAccessText(entry, 1).c_str());
        }
        WriteTabs(10);
        WriteFormatted("<Category>%s</Category>\r\n", GetCategoryText(entry, 1).c_str());
        if (HasBackup(entry, 1)) {
            WriteTabs(10);
            WriteText("<Backup>1</Backup>\r\n");
        }
        if ((entry.sub_entries[1].access_flags & CanOpen::FLAG_PDO_MAPPABLE) != 0) {
            WriteTabs(10);
            WriteFormatted("<PdoMapping>%s</PdoMapping>\r\n", GetPdoMappingText(entry, 1).c_str());
        }
        if (HasSetting(entry, 1)) {
            WriteTabs(10);
            WriteText("<Setting>1</Setting>\r\n");
        }
        WriteTabs(9);
        WriteText("</Flags>\r\n");
        WriteTabs(8);
        WriteText("</SubItem>\r\n");
        WriteTabs(7);
        WriteText("</DataType>\r\n");
        return;
    }

    std::uint32_t total = 16;
    for (std::uint8_t s = 1; s < entry.count; ++s) {
        total += GetBitSize(entry, s, bool_allowed);
    }
    WriteTabs(7);
    WriteText("<DataType>\r\n");
    WriteTabs(8);
    WriteFormatted("<Name>DT%X</Name>\r\n", index);
    WriteTabs(8);
    WriteFormatted("<BitSize>%u</BitSize>\r\n", total);
    std::uint32_t offset = 0;
    for (std::uint8_t s = 0; s < entry.count; ++s) {
        if (IsHidden(index, s)) {
            offset += GetBitSize(entry, s, bool_allowed);
            continue;
        }
        const CanOpen::CObject* sub_object =
            sub_objects != nullptr && s < sub_objects->size() ? (*sub_objects)[s].get() : nullptr;
        WriteTypeSubItem(entry, s, offset, sub_object);
    }
    WriteTabs(7);
    WriteText("</DataType>\r\n");
}

void CGenerateEsi::WriteTypeSubItem(const CanCoreEntry& entry, std::uint8_t sub_index, std::uint32_t& bit_offset,
                                    const CanOpen::CObject* sub_object)
{
    const bool bool_allowed = IsSafetyBitRange(entry.index);
    const std::string name = GetSubIndexName(entry, sub_index);
    WriteTabs(8);
    WriteText("<SubItem>\r\n");
    WriteTabs(9);
    WriteFormatted("<SubIdx>%d</SubIdx>\r\n", sub_index);
    WriteTabs(9);
    if (GenerateEsiDictionary_NeedsCdata(name)) {
        WriteText("<Name><![CDATA[");
        WriteText(name);
        WriteText("]]></Name>\r\n");
    } else {
        WriteText("<Name>");
        WriteEscaped(name);
        WriteText("</Name>\r\n");
    }
    std::uint32_t size = 8;
    WriteTabs(9);
    if (sub_index == 0) {
        WriteText("<Type>USINT</Type>\r\n");
        WriteTabs(9);
        WriteText("<BitSize>8</BitSize>\r\n");
    } else {
        const std::string type = GenerateEsiDictionary_HasEnumDescription(sub_object)
                                     ? GetEnumTypeNameOf(*sub_object)
                                     : GetTypeName(entry, sub_index, bool_allowed);
        WriteText("<Type>");
        WriteEscaped(type);
        WriteText("</Type>\r\n");
        size = GetBitSize(entry, sub_index, bool_allowed);
        WriteTabs(9);
        WriteFormatted("<BitSize>%u</BitSize>\r\n", size);
    }
    WriteTabs(9);
    WriteFormatted("<BitOffs>%u</BitOffs>\r\n", bit_offset);
    WriteFlags(9, entry, sub_index);
    WriteTabs(8);
    WriteText("</SubItem>\r\n");
    // The sub-index 0 count is followed by a padding byte.
    bit_offset += sub_index == 0 ? 16 : size;
}

// ---- objects ----

void CGenerateEsi::WriteObjects(std::uint32_t module)
{
    WriteTabs(6);
    WriteText("<Objects>\r\n");
    const auto static_entries = CanCoreGetStaticEntries();
    std::size_t next_static = 0;
    if (const CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance()) {
        for (const auto& [index, objects] : dictionary->GetTable()) {
            const std::size_t memberships = GenerateEsiDictionary_Memberships(objects, module);
            for (std::size_t i = 0; i < memberships; ++i) {
                if (module == 0) {
                    while (next_static < static_entries.size() && static_entries[next_static].index <= index) {
                        // A dictionary object hides the core's entry of its index.
                        VRX_ASSERT_AT(static_entries[next_static].index != index, SOURCE_PATH, __LINE__);
                        WriteObject(static_entries[next_static], nullptr);
                        ++next_static;
                    }
                }
                WriteObject(objects.front()->m_entry, &objects);
            }
        }
    }
    if (module == 0) {
        for (; next_static < static_entries.size(); ++next_static) {
            WriteObject(static_entries[next_static], nullptr);
        }
    }
    WriteTabs(6);
    WriteText("</Objects>\r\n");
}

void CGenerateEsi::WriteObject(const CanCoreEntry& entry, const CanOpen::CObjectDictionary::ObjectVector* sub_objects)
{
    const std::uint16_t index = entry.index;
    if (IsHidden(index, 0) || GenerateEsiDictionary_IsEnumTypeObject(index)) {
        return;
    }
    const bool bool_allowed = IsSafetyBitRange(index);
    WriteTabs(7);
    WriteText("<Object>\r\n");
    WriteTabs(8);
    WriteFormatted("<Index>#x%X</Index>\r\n", index);
    WriteTabs(8);
    WriteText("<Name>");
    WriteEscaped(GetObjectName(entry));
    WriteText("</Name>\r\n");
    if (entry.count == 1) {
        const CanCoreSubEntry& sub_entry = entry.sub_entries[0];
        if (!GetTypeName(entry, 0, false).empty()) {
            const CanOpen::CObject* object =
                sub_objects != nullptr && !sub_objects->empty() ? sub_objects->front().get() : nullptr;
            const std::string type = GenerateEsiDictionary_HasEnumDescription(object) ? GetEnumTypeNameOf(*object)
                                                                                        : GetTypeName(entry, 0, true);
            WriteTabs(8);
            WriteText("<Type>");
            WriteEscaped(type);
            WriteText("</Type>\r\n");
            WriteTabs(8);
            WriteFormatted("<BitSize>%d</BitSize>\r\n", GetBitSize(entry, 0, true));
        }
        const bool write_only = (sub_entry.access_flags & 0x60) == CanOpen::FLAG_WRITABLE;
        const bool without_default = index == 0x60E0 || index == 0x68E0 || index == 0x60E1 || index == 0x68E1 ||
                                     index == 0x6087 || index == 0x6887 || index == 0x6072 || index == 0x6872 ||
                                     index == 0x6073 || index == 0x6873;
        const bool numeric = (sub_entry.access_flags & CanOpen::FLAG_NUMERIC) != 0;
        if ((!write_only && !without_default && numeric) || sub_entry.limits_supplied != 0) {
            WriteTabs(8);
            WriteText("<Info>");
            if (WriteLimitsAndDefault(9, entry, 0, false)) {
                WriteTabs(8);
            }
            WriteText("</Info>\r\n");
        }
        WriteFlags(8, entry, 0);
    } else {
        const bool array = IsArray(entry);
        std::uint32_t total = 16;
        if (array) {
            const std::uint32_t element_size = GetBitSize(entry, 1, bool_allowed);
            WriteTabs(8);
            WriteFormatted("<Type>DT%X</Type>\r\n", index);
            if (!GetTypeName(entry, 0, false).empty() && element_size != 0) {
                WriteTabs(8);
                WriteFormatted("<BitSize>%u</BitSize>\r\n", element_size * (entry.count - 1U) + 16);
            }
        } else {
            for (std::uint8_t s = 1; s < entry.count; ++s) {
                total += GetBitSize(entry, s, bool_allowed);
            }
            WriteTabs(8);
            WriteFormatted("<Type>DT%X</Type>\r\n", index);
            WriteTabs(8);
            WriteFormatted("<BitSize>%u</BitSize>\r\n", total);
        }
        WriteTabs(8);
        WriteText("<Info>\r\n");
        for (std::uint8_t s = 0; s < entry.count; ++s) {
            WriteObjectSubItem(entry, s);
        }
        WriteTabs(8);
        WriteText("</Info>\r\n");
    }
    WriteTabs(7);
    WriteText("</Object>\r\n");
}

void CGenerateEsi::WriteObjectSubItem(const CanCoreEntry& entry, std::uint8_t sub_index)
{
    if (IsHidden(entry.index, sub_index)) {
        return;
    }
    const std::string name = GetSubIndexName(entry, sub_index);
    const bool array_element = sub_index != 0 && IsArray(entry);
    WriteTabs(9);
    WriteText("<SubItem>\r\n");
    WriteTabs(10);
    if (GenerateEsiDictionary_NeedsCdata(name)) {
        WriteText("<Name><![CDATA[");
        WriteText(name);
        WriteText("]]></Name>\r\n");
    } else if (array_element) {
        WriteFormatted("<Name>SubIndex %03d</Name>\r\n", sub_index);
    } else {
        WriteText("<Name>");
        WriteEscaped(name);
        WriteText("</Name>\r\n");
    }
    WriteTabs(10);
    WriteText("<Info>");
    const bool written = WriteLimitsAndDefault(11, entry, sub_index, true);
    if (array_element) {
        if (!written) {
            WriteText("\r\n");
        }
        WriteTabs(11);
        WriteText("<DisplayName>");
        WriteEscaped(name);
        WriteText("</DisplayName>\r\n");
        WriteTabs(10);
    } else if (written) {
        WriteTabs(10);
    }
    WriteText("</Info>\r\n");
    WriteTabs(9);
    WriteText("</SubItem>\r\n");
}
