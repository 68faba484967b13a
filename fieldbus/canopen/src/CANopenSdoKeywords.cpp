#include "CANopenSdoKeywords.h"

#include "CmdStatus.h"

namespace {
constexpr std::uint8_t kSdoKeywords_FieldbusInteger = 1;
constexpr std::uint8_t kSdoKeywords_FieldbusInformation = 12;
}  // namespace

CANopenSdoValue::CANopenSdoValue(std::uint16_t id, const char* name, CCanOpenStack& stack)
    : CCommand(id, name, 1, ATT_READONLY | ATT_STRING | ATT_MAINTAINER, 0, kSdoKeywords_FieldbusInformation),
      m_stack(stack)
{
}

EStatus CANopenSdoValue::Execute(CCommandRequest& /*request*/)
{
    return CmdStatus::UnknownFault;
}

CANopenSdoIndex::CANopenSdoIndex(std::uint16_t id, const char* name, CCanOpenStack& stack)
    : CCommand(id, name, 1, ATT_INT16 | ATT_MAINTAINER, 0, kSdoKeywords_FieldbusInteger), m_stack(stack)
{
}

EStatus CANopenSdoIndex::Execute(CCommandRequest& /*request*/)
{
    return CmdStatus::UnknownFault;
}

CANopenSdoSubIndex::CANopenSdoSubIndex(std::uint16_t id, const char* name, CCanOpenStack& stack)
    : CCommand(id, name, 1, ATT_INT16 | ATT_MAINTAINER, 0, kSdoKeywords_FieldbusInteger), m_stack(stack)
{
}

EStatus CANopenSdoSubIndex::Execute(CCommandRequest& /*request*/)
{
    return CmdStatus::UnknownFault;
}
