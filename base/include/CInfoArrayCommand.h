// An Info keyword over an array of items: operation 1 prints the item given by
// the request's argument, operation 10 prints every item, each ending with
// CR LF.
#pragma once

#include <cstdint>
#include <functional>

#include "CCharBuf.h"
#include "CInfoCommand.h"
#include "CReadWriteArrayCommand.h"

template <typename C>
class CInfoArrayCommand : public CCommand
{
public:
    using PrintFunction = std::function<EStatus(C*, std::uint16_t, CCharBuf*)>;

    CInfoArrayCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, C* owner,
                      PrintFunction print, std::uint16_t first, std::uint16_t last)
        : CCommand(id, name_pattern, instance, ATT_INFO | ATT_ARRAY, 0, FieldbusDataType::Info),
          m_owner(owner),
          m_print(std::move(print)),
          m_first(first),
          m_last(last)
    {
        ElementLabels().assign(CmdElementCount(first, last), "");
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: {
            const std::uint16_t index = request.GetIndex();
            if (index < m_first || index > m_last) {
                return CmdStatus::InvalidIndex;
            }
            if (request.output == nullptr) {
                return CmdStatus::UnknownFault;
            }
            return m_print(m_owner, index, request.output);
        }
        case CmdOperation::ArrayData: return PrintAll(request.output);
        default: return CmdStatus::InvalidData;
        }
    }

    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        first = m_first;
        last = m_last;
        return STATUS_SUCCESS;
    }

private:
    // An element whose print changed the buffer's fill ends with CR LF.
    EStatus PrintAll(CCharBuf* output)
    {
        if (output == nullptr) {
            return CmdStatus::UnknownFault;
        }
        std::uint32_t previous_fill = output->GetLength();
        for (std::size_t i = 0; i < CmdElementCount(m_first, m_last); ++i) {
            const EStatus status = m_print(m_owner, static_cast<std::uint16_t>(m_first + i), output);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            const std::uint32_t fill = output->GetLength();
            if (fill != previous_fill) {
                *output << "\r\n";
            }
            previous_fill = fill;
        }
        return STATUS_SUCCESS;
    }

    C* m_owner;
    PrintFunction m_print;
    std::uint16_t m_first;
    std::uint16_t m_last;
};
