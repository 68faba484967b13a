// Read-only array keywords over a value type T: elements first to last index
// inclusive, read one at a time (operations 1 and 3) or all at once
// (operation 10); every write is refused with 7.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"

template <typename T>
class CReadOnlyArrayCommand : public CReadOnlyCommand<T>
{
public:
    CReadOnlyArrayCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint16_t first,
                          std::uint16_t last, std::uint64_t flags_low, std::uint32_t flags_high,
                          std::uint8_t fieldbus_type, std::shared_ptr<CGetCommandData> getter)
        : CReadOnlyCommand<T>(id, name_pattern, instance, 0, flags_low, flags_high, fieldbus_type, getter),
          m_first(first),
          m_last(last)
    {
        if (auto* direct = dynamic_cast<CGetCmdArrayDataDirect<T>*>(getter.get())) {
            this->SetFastAccessAddress(direct->GetAddress());
        }
        this->AddFlags(ATT_ARRAY);
        this->ElementLabels().assign(Count(), "");
        m_elements.assign(Count(), 0);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: {
            if (!IsInRange(request)) {
                return CmdStatus::InvalidIndex;
            }
            const EStatus status = this->GetGetter()->GetElement(request.GetIndex(), request.value);
            if (status == STATUS_SUCCESS) {
                this->UpdateEnumText(request.value);
            }
            return status;
        }
        case CmdOperation::ArrayData:
            return CmdAnswerArrayData(request, m_first, m_last, m_elements,
                                      [this](std::uint16_t index, std::uint64_t& value) {
                                          const EStatus status = this->GetGetter()->GetElement(index, value);
                                          if (status != STATUS_SUCCESS) {
                                              return status;
                                          }
                                          T narrowed{};
                                          const EStatus fits = CCommandValue(value).TryTo(narrowed);
                                          if (fits == STATUS_SUCCESS) {
                                              value = CCommandValue::From<T>(narrowed);
                                          }
                                          return fits;
                                      });
        default: return CReadOnlyCommand<T>::Execute(request);
        }
    }

    void SetElementLabels(const char* label) override { this->ElementLabels().assign(Count(), label); }

    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        first = m_first;
        last = m_last;
        return STATUS_SUCCESS;
    }

protected:
    std::size_t Count() const { return CmdElementCount(m_first, m_last); }
    std::uint16_t FirstIndex() const { return m_first; }
    std::uint16_t LastIndex() const { return m_last; }
    std::vector<std::uint64_t>& ElementBuffer() { return m_elements; }

    bool IsInRange(const CCommandRequest& request) const
    {
        const std::uint16_t index = request.GetIndex();
        return index >= m_first && index <= m_last;
    }

private:
    std::uint16_t m_first;
    std::uint16_t m_last;
    std::vector<std::uint64_t> m_elements;
};
