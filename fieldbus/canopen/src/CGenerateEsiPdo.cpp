// The process data objects of the slave information document: the device's
// RxPdo and TxPdo lists, the fixed PDOs and safety parameter mappings of the
// modules, and the Exclude tables that keep the master from assigning a fixed
// PDO together with the free ones.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CGenerateEsi.h"
#include "CmdStatus.h"

namespace {

using EsiPdo_ExcludeTable = std::map<std::uint16_t, std::vector<std::uint16_t>>;

// The free PDOs exclude the fixed PDOs of an axis; each fixed PDO excludes
// the free ones and its two siblings.
EsiPdo_ExcludeTable EsiPdo_MakeExcludes(std::uint16_t rx_fixed, std::uint16_t tx_fixed)
{
    EsiPdo_ExcludeTable table;
    for (const auto& [free_first, fixed_first] : {std::pair{std::uint16_t{0x1600}, rx_fixed},
                                                  std::pair{std::uint16_t{0x1A00}, tx_fixed}}) {
        for (std::uint16_t free = free_first; free < free_first + 4; ++free) {
            table[free] = {fixed_first, static_cast<std::uint16_t>(fixed_first + 1),
                           static_cast<std::uint16_t>(fixed_first + 2)};
        }
        for (std::uint16_t fixed = fixed_first; fixed < fixed_first + 3; ++fixed) {
            std::vector<std::uint16_t>& excluded = table[fixed];
            for (std::uint16_t free = free_first; free < free_first + 4; ++free) {
                excluded.push_back(free);
            }
            for (std::uint16_t sibling = fixed_first; sibling < fixed_first + 3; ++sibling) {
                if (sibling != fixed) {
                    excluded.push_back(sibling);
                }
            }
        }
    }
    return table;
}

// Table 1 for the first axis (one axis and more), table 2 for the second.
const EsiPdo_ExcludeTable kEsiPdo_Excludes[2] = {EsiPdo_MakeExcludes(0x1700, 0x1B00),
                                                 EsiPdo_MakeExcludes(0x1720, 0x1B20)};

constexpr const char* kEsiPdo_OpenTags[3] = {"<RxPdo", "<TxPdo", "<SafetyParaMapping"};
constexpr const char* kEsiPdo_CloseTags[3] = {"</RxPdo>\r\n", "</TxPdo>\r\n", "</SafetyParaMapping>\r\n"};
constexpr const char* kEsiPdo_DefaultNames[3] = {"<Name>Outputs</Name>\r\n", "<Name>Inputs</Name>\r\n",
                                                 "<Name></Name>\r\n"};

// The 32-bit safe values of the safety frame objects travel as 16-bit halves.
constexpr const char* kEsiPdo_WordMarker = "actual value i32";

// The device's mapping objects; above the last free PDO they are fixed.
struct EsiPdo_Range
{
    std::uint16_t first;
    std::uint16_t last_free;
    std::uint16_t last;
};
constexpr EsiPdo_Range kEsiPdo_DeviceRanges[2] = {{0x1600, 0x1603, 0x17FF}, {0x1A00, 0x1A03, 0x1BFF}};

}  // namespace

const std::vector<std::uint16_t>* CGenerateEsi::GetExcludes(std::uint8_t table, std::uint16_t pdo_index)
{
    if (table < 1 || table > 2) {
        return nullptr;
    }
    const EsiPdo_ExcludeTable& excludes = kEsiPdo_Excludes[table - 1];
    const auto found = excludes.find(pdo_index);
    return found == excludes.end() ? nullptr : &found->second;
}

void CGenerateEsi::WritePdoOpen(std::uint16_t pdo_index, std::uint8_t kind, std::int32_t fixed, bool with_sm,
                                bool sra, bool mandatory, const char* name)
{
    VRX_ASSERT_AT(kind <= PDO_KIND_SAFETY_PARAMETERS, SOURCE_PATH, __LINE__);
    WriteTabs(4);
    WriteText(kEsiPdo_OpenTags[kind]);
    if (kind == PDO_KIND_SAFETY_PARAMETERS) {
        WriteText(sra ? " SRA_Parameter=\"1\"" : " Fixed=\"1\"");
    } else {
        if (mandatory) {
            WriteText(" Mandatory=\"1\"");
        }
        WriteFormatted(" Fixed=\"%d\"", static_cast<int>(fixed));
        if (with_sm) {
            WriteText(kind == PDO_KIND_RX ? " Sm=\"2\"" : " Sm=\"3\"");
        }
    }
    WriteText(">\r\n");
    WriteTabs(5);
    WriteFormatted("<Index>#x%X</Index>\r\n", static_cast<unsigned>(pdo_index));
    WriteTabs(5);
    if (name != nullptr) {
        WriteText("<Name>");
        WriteEscaped(name);
        WriteText("</Name>\r\n");
    } else {
        WriteText(kEsiPdo_DefaultNames[kind]);
    }
    for (std::uint8_t table = 1; table <= 2 && table <= m_axis_count; ++table) {
        if (const std::vector<std::uint16_t>* excluded = GetExcludes(table, pdo_index)) {
            for (const std::uint16_t index : *excluded) {
                WriteTabs(5);
                WriteFormatted("<Exclude>#x%X</Exclude>\r\n", static_cast<unsigned>(index));
            }
        }
    }
}

void CGenerateEsi::WritePdoClose(std::uint8_t kind)
{
    VRX_ASSERT_AT(kind <= PDO_KIND_SAFETY_PARAMETERS, SOURCE_PATH, __LINE__);
    WriteTabs(4);
    WriteText(kEsiPdo_CloseTags[kind]);
}

void CGenerateEsi::WritePdoEntry(std::uint16_t index, std::uint8_t sub_index, bool bool_allowed)
{
    const CanCoreEntry& entry = FindEntry(index);
    const std::string object_name = GetObjectName(entry);
    const std::size_t marker = object_name.find(kEsiPdo_WordMarker);
    WriteTabs(5);
    WriteText("<Entry>\r\n");
    if (marker != std::string::npos && marker != 0) {
        // One 16-bit half of a 32-bit safe value: the first half names the
        // object, the second is written as index 0.
        WriteTabs(6);
        WriteFormatted("<Index>#x%X</Index>\r\n", sub_index == 0 ? static_cast<unsigned>(index) : 0U);
        WriteTabs(6);
        WriteText("<SubIndex>0</SubIndex>\r\n");
        WriteTabs(6);
        WriteText("<BitLen>16</BitLen>\r\n");
        WriteTabs(6);
        WriteText("<Name>");
        WriteEscaped(object_name);
        WriteText("</Name>\r\n");
        WriteTabs(6);
        WriteText("<DataType>WORD</DataType>\r\n");
    } else {
        WriteTabs(6);
        WriteFormatted("<Index>#x%X</Index>\r\n", static_cast<unsigned>(index));
        WriteTabs(6);
        WriteFormatted("<SubIndex>%d</SubIndex>\r\n", static_cast<int>(sub_index));
        WriteTabs(6);
        WriteFormatted("<BitLen>%d</BitLen>\r\n", static_cast<int>(GetBitSize(entry, sub_index, bool_allowed)));
        WriteTabs(6);
        WriteText("<Name>");
        WriteEscaped(sub_index != 0 ? GetSubIndexName(entry, sub_index) : object_name);
        WriteText("</Name>\r\n");
        const CanOpen::CObject* object = FindObject(index, sub_index);
        const std::string type = object != nullptr && object->m_enum_description != nullptr
                                     ? GetEnumTypeNameOf(*object)
                                     : GetTypeName(entry, sub_index, bool_allowed);
        WriteTabs(6);
        WriteText("<DataType>");
        WriteEscaped(type);
        WriteText("</DataType>\r\n");
    }
    WriteTabs(5);
    WriteText("</Entry>\r\n");
}

void CGenerateEsi::WritePdoGap(std::uint8_t bit_length)
{
    WriteTabs(5);
    WriteText("<Entry>\r\n");
    WriteTabs(6);
    WriteText("<Index>#x0</Index>\r\n");
    WriteTabs(6);
    WriteFormatted("<BitLen>%d</BitLen>\r\n", static_cast<int>(bit_length));
    WriteTabs(6);
    WriteText("<Name></Name>\r\n");
    WriteTabs(5);
    WriteText("</Entry>\r\n");
}

namespace {

// The mapping words of a PDO mapping index, sub-index 1 to its count. A
// mapping object that cannot be read fails the generation rather than
// printing a PDO that differs from the drive's.
std::vector<std::uint32_t> EsiPdo_ReadMapping(const CanOpen::CObject& header, std::uint16_t index,
                                              const std::function<const CanOpen::CObject*(std::uint8_t)>& find)
{
    std::int64_t count = 0;
    if (header.ReadValue(count) != STATUS_SUCCESS) {
        CGenerateEsi::Fail(__LINE__, "mapping not readable for index=" + std::to_string(index) + " sub-index=0");
    }
    std::vector<std::uint32_t> words;
    for (std::int64_t sub_index = 1; sub_index <= count && sub_index <= 0xFF; ++sub_index) {
        const CanOpen::CObject* object = find(static_cast<std::uint8_t>(sub_index));
        std::int64_t value = 0;
        if (object == nullptr || object->ReadValue(value) != STATUS_SUCCESS) {
            CGenerateEsi::Fail(__LINE__, "mapping not readable for index=" + std::to_string(index) +
                                             " sub-index=" + std::to_string(sub_index));
        }
        words.push_back(static_cast<std::uint32_t>(value));
    }
    return words;
}

}  // namespace

void CGenerateEsi::WriteDevicePdos(std::uint8_t kind)
{
    VRX_ASSERT_AT(kind <= PDO_KIND_TX, SOURCE_PATH, __LINE__);
    const EsiPdo_Range& range = kEsiPdo_DeviceRanges[kind];
    for (std::uint32_t index = range.first; index <= range.last; ++index) {
        const auto pdo_index = static_cast<std::uint16_t>(index);
        const CanOpen::CObject* header = FindObject(pdo_index, 0);
        if (header == nullptr || header->GetFirstEnumValue() != 0) {
            continue;  // absent, or the PDO of a module
        }
        const std::int32_t fixed = pdo_index > range.last_free ? 1 : 0;
        const std::vector<std::uint32_t> words = EsiPdo_ReadMapping(
            *header, pdo_index, [this, pdo_index](std::uint8_t s) { return FindObject(pdo_index, s); });
        WritePdoOpen(pdo_index, kind, fixed, !words.empty() && fixed == 0, false, false, nullptr);
        for (const std::uint32_t word : words) {
            if ((word >> 16) == 0) {
                WritePdoGap(static_cast<std::uint8_t>(word & 0xFF));
            } else {
                WritePdoEntry(static_cast<std::uint16_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), false);
            }
        }
        WritePdoClose(kind);
    }
}

void CGenerateEsi::WriteModulePdo(std::uint16_t pdo_index, std::uint8_t kind)
{
    VRX_ASSERT_AT(kind <= PDO_KIND_TX, SOURCE_PATH, __LINE__);
    FindEntry(pdo_index);  // an index the dictionary lacks ends the generation here
    const CanOpen::CObject* header = FindObject(pdo_index, 0);
    if (header == nullptr) {
        Fail(__LINE__, "list element not found for index=" + std::to_string(pdo_index));
    }
    const std::vector<std::uint32_t> words = EsiPdo_ReadMapping(
        *header, pdo_index, [this, pdo_index](std::uint8_t s) { return FindObject(pdo_index, s); });
    const char* name = header->m_enum_texts.empty() ? nullptr : header->m_enum_texts.front().text.c_str();
    WritePdoOpen(pdo_index, kind, 1, true, false, true, name);
    for (const std::uint32_t word : words) {
        if ((word >> 16) == 0) {
            WritePdoGap(static_cast<std::uint8_t>(word & 0xFF));
        } else {
            WritePdoEntry(static_cast<std::uint16_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), true);
        }
    }
    WritePdoClose(kind);
}
