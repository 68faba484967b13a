#include "KeywordListing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CCharBuf.h"
#include "CCommand.h"
#include "Utilities.h"

namespace NvParameters {

namespace {

constexpr std::size_t LINE_SIZE = 160;

bool KeywordListingIsNumericArray(std::uint8_t data_type)
{
    return data_type == DataType::ArrayS64 || (data_type >= DataType::ArrayDouble && data_type <= DataType::ArrayU64);
}

bool KeywordListingIsSignedCode(std::uint8_t code)
{
    return code == DataType::S8 || code == DataType::S16 || code == DataType::S32 || code == DataType::S64 ||
           code == DataType::ArrayS8 || code == DataType::ArrayS16 || code == DataType::ArrayS32 ||
           code == DataType::ArrayS64;
}

// The value text of one number of the keyword into `text`.
void FormatNumber(const CCommand& command, std::uint8_t data_type, std::uint64_t value, char* text, std::size_t size)
{
    const bool thousandths = (command.GetFlags() & ATT_FLOAT) != 0;
    if (data_type == DataType::Float) {
        std::snprintf(text, size, "%f", CCommandValue(value).ToDouble());
    } else if (data_type == DataType::Double || data_type == DataType::ArrayDouble) {
        std::snprintf(text, size, data_type == DataType::Double ? "%lf" : "%f", CCommandValue(value).ToDouble());
    } else if (data_type == DataType::IpAddress) {
        std::snprintf(text, size, "%u.%u.%u.%u", static_cast<unsigned>((value >> 24) & 0xFFU),
                      static_cast<unsigned>((value >> 16) & 0xFFU), static_cast<unsigned>((value >> 8) & 0xFFU),
                      static_cast<unsigned>(value & 0xFFU));
    } else if (KeywordListingIsSignedCode(data_type)) {
        const auto number = static_cast<std::int64_t>(value);
        if (thousandths) {
            std::snprintf(text, size, "%s", FixedPoint3ToString(number).c_str());
        } else {
            std::snprintf(text, size, "%lld", static_cast<long long>(number));
        }
    } else if (thousandths) {
        std::snprintf(text, size, "%s", UFixedPoint3ToString(value).c_str());
    } else {
        std::snprintf(text, size, "%llu", static_cast<unsigned long long>(value));
    }
}

void AppendLine(std::string& lines, const char* prefix, const char* name, const char* index, const char* value)
{
    lines.append(prefix).append(name).append(" ");
    if (index != nullptr) {
        lines.append(index).append(" ");
    }
    lines.append(value).append("\r\n");
}

const char* TextOf(std::uint64_t value)
{
    const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
    return text != nullptr ? text : "";
}

bool IsScalarNumber(std::uint8_t data_type)
{
    return (data_type >= DataType::S8 && data_type <= DataType::U64) || data_type == DataType::IpAddress ||
           data_type == DataType::Float || data_type == DataType::Double;
}

}  // namespace

EStatus FormatKeywordValue(CCommand& command, std::optional<std::uint16_t> element, std::string& text)
{
    const std::uint8_t data_type = command.GetDataType();
    const bool array = KeywordListingIsNumericArray(data_type) || data_type == DataType::ArrayText;
    const bool scalar = IsScalarNumber(data_type) || data_type == DataType::Text;
    if ((array && !element.has_value()) || (scalar && element.has_value()) || (!array && !scalar)) {
        return CmdStatus::UnknownDataType;
    }
    std::uint64_t value = 0;
    const EStatus status = IsScalarNumber(data_type) ? command.GetListedValue(value)
                                                     : command.GetValue(value, element.value_or(0));
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (data_type == DataType::Text || data_type == DataType::ArrayText) {
        text = TextOf(value);
        return STATUS_SUCCESS;
    }
    char number[LINE_SIZE];
    FormatNumber(command, data_type, value, number, sizeof number);
    text = number;
    return STATUS_SUCCESS;
}

EStatus CollectKeywordLines(CCommand& command, const char* name, const char* prefix, std::string& lines)
{
    const std::uint8_t data_type = command.GetDataType();
    char text[LINE_SIZE];
    char index_text[8];
    if (IsScalarNumber(data_type) || data_type == DataType::Text) {
        std::string value;
        const EStatus status = FormatKeywordValue(command, std::nullopt, value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        AppendLine(lines, prefix, name, nullptr, value.c_str());
        return STATUS_SUCCESS;
    }
    if (!KeywordListingIsNumericArray(data_type) && data_type != DataType::ArrayText) {
        return CmdStatus::UnknownDataType;
    }
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    EStatus status = command.GetIndexRange(first, last);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint64_t default_value = 0;
    if (data_type != DataType::ArrayText) {
        status = command.GetDefaultValue(default_value, first);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    for (std::uint32_t index = first; index <= last; ++index) {
        std::uint64_t value = 0;
        status = command.GetValue(value, index);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        std::snprintf(index_text, sizeof index_text, "%u", static_cast<unsigned>(index));
        if (data_type == DataType::ArrayText) {
            AppendLine(lines, prefix, name, index_text, TextOf(value));
            continue;
        }
        if (command.CheckElementCondition(static_cast<std::uint16_t>(index))) {
            value = default_value;
        }
        FormatNumber(command, data_type, value, text, sizeof text);
        AppendLine(lines, prefix, name, index_text, text);
    }
    return STATUS_SUCCESS;
}

EStatus WriteKeywordListing(CCommand& command, const char* name, CCharBuf& buffer, const char* prefix)
{
    std::string lines;
    const EStatus status = CollectKeywordLines(command, name, prefix, lines);
    if (status == STATUS_SUCCESS) {
        buffer << lines;
    }
    return status;
}

}  // namespace NvParameters
