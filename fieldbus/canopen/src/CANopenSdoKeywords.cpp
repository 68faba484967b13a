#include "CANopenSdoKeywords.h"

#include <cstdio>
#include <cstring>

#include "CCanOpenStack.h"
#include "CmdStatus.h"
#include "SdoResultCodes.h"

namespace {

constexpr std::uint16_t kSdoKeywords_IndexMinimum = 0x1000;
constexpr std::uint16_t kSdoKeywords_IndexMaximum = 0xFFFF;
constexpr std::uint8_t kSdoKeywords_SubIndexMaximum = 255;
// Core results of the local read.
constexpr std::uint8_t kSdoKeywords_TypeUnsupported = 5;

// The value of (index, sub-index) as the protocol core holds it, as text in
// `text` (SDO_VALUE_TEXT_SIZE bytes, cleared first); a core result code.
std::uint8_t SdoKeywords_ReadText(std::uint16_t index, std::uint8_t sub_index, char* text)
{
    std::memset(text, 0, CCanOpenStack::SDO_VALUE_TEXT_SIZE);
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr) {
        return CanCoreResult::NoObject;
    }
    std::uint8_t* address = nullptr;
    std::uint32_t length = 0;
    const std::uint8_t located = CanCoreLocateValue(index, sub_index, address, length);
    if (located != CanCoreResult::Success) {
        return located;
    }
    const CanCoreSubEntry& sub =
        sub_index > 0 && (entry->sub_entries[0].access_flags & CanOpen::FLAG_ARRAY) != 0 ? entry->sub_entries[1]
                                                                                         : entry->sub_entries[sub_index];
    if (length > CCanOpenStack::SDO_VALUE_TEXT_SIZE) {
        return CanCoreResult::LengthMismatch;
    }
    switch (sub.type_code) {
    case CanOpen::TYPE_BOOLEAN:
    case CanOpen::TYPE_UNSIGNED8:
    case CanOpen::TYPE_UNSIGNED16:
    case CanOpen::TYPE_UNSIGNED32:
    case CanOpen::TYPE_INTEGER8:
    case CanOpen::TYPE_INTEGER16:
    case CanOpen::TYPE_INTEGER32: {
        // The stored bytes as they are: a negative value shows its unsigned
        // bit pattern of the stored width.
        std::uint32_t value = 0;
        std::memcpy(&value, address, length < sizeof(value) ? length : sizeof(value));
        std::snprintf(text, CCanOpenStack::SDO_VALUE_TEXT_SIZE, "%u", static_cast<unsigned>(value));
        return CanCoreResult::Success;
    }
    case CanOpen::TYPE_STRING: std::memcpy(text, address, length); return CanCoreResult::Success;
    default: return kSdoKeywords_TypeUnsupported;
    }
}

}  // namespace

CANopenSdoValue::CANopenSdoValue(std::uint16_t id, const char* name, CCanOpenStack& stack)
    : CCommand(id, name, 1, ATT_READONLY | ATT_STRING | ATT_MAINTAINER, 0, FieldbusDataType::Info),
      m_stack(stack)
{
}

EStatus CANopenSdoValue::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: break;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return CmdStatus::ReadOnly;
    case CmdOperation::Default: request.SetText(""); return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
    const std::uint16_t index = m_stack.m_sdo_index;
    const std::uint8_t sub_index = m_stack.m_sdo_sub_index;
    if (m_stack.StartLocalSdoAccess(index, sub_index) == CanCoreResult::Deferred) {
        // The background task has the read while the working record's local
        // flag is set: a bounded number of looks, no wait.
        int looks = 0;
        while (m_stack.m_sdo_working.local != 0) {
            if (looks++ == CCanOpenStack::SDO_VALUE_LOOKS) {
                return CmdStatus::NotFinished;
            }
        }
    }
    char* text = m_stack.GetSdoValueText();
    const EStatus status = StatusFromSdoResult(SdoKeywords_ReadText(index, sub_index, text));
    if (status != STATUS_SUCCESS) {
        return status;
    }
    request.SetText(text);
    return STATUS_SUCCESS;
}

CANopenSdoIndex::CANopenSdoIndex(std::uint16_t id, const char* name, CCanOpenStack& stack)
    : CCommand(id, name, 1, ATT_INT16 | ATT_MAINTAINER, 0, FieldbusDataType::Integer), m_stack(stack)
{
}

EStatus CANopenSdoIndex::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        request.value = (request.value & ~std::uint64_t{0xFFFF}) | m_stack.m_sdo_index;
        return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        // The lower bound is tested on the low 16 bits first, so 65536 is
        // below the minimum.
        const auto low = static_cast<std::uint16_t>(request.value & 0xFFFF);
        if (low < kSdoKeywords_IndexMinimum) {
            return CmdStatus::BelowMinimum;
        }
        if ((request.value & 0xFFFFFFFFU) > kSdoKeywords_IndexMaximum) {
            return CmdStatus::AboveMaximum;
        }
        m_stack.m_sdo_index = low;
        return STATUS_SUCCESS;
    }
    case CmdOperation::Maximum: request.value = kSdoKeywords_IndexMaximum; return STATUS_SUCCESS;
    case CmdOperation::Minimum:
    case CmdOperation::Default: request.value = kSdoKeywords_IndexMinimum; return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

CANopenSdoSubIndex::CANopenSdoSubIndex(std::uint16_t id, const char* name, CCanOpenStack& stack)
    : CCommand(id, name, 1, ATT_INT16 | ATT_MAINTAINER, 0, FieldbusDataType::Integer), m_stack(stack)
{
}

EStatus CANopenSdoSubIndex::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        request.value = (request.value & ~std::uint64_t{0xFF}) | m_stack.m_sdo_sub_index;
        return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const auto low = static_cast<std::uint16_t>(request.value & 0xFFFF);
        if (low > kSdoKeywords_SubIndexMaximum) {
            return CmdStatus::AboveMaximum;
        }
        m_stack.m_sdo_sub_index = static_cast<std::uint8_t>(low);
        return STATUS_SUCCESS;
    }
    case CmdOperation::Maximum: request.value = kSdoKeywords_SubIndexMaximum; return STATUS_SUCCESS;
    case CmdOperation::Minimum:
    case CmdOperation::Default: request.value = 0; return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}
