// Read-write array keywords over a value type T: the value is a range of
// elements, first to last index inclusive, addressed by the low 16 bits of the
// request's argument. Operation 10 answers every element at once through an
// element buffer the keyword keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CReadWriteCommand.h"

// The element count of an inclusive index range (0 for a reversed range).
inline std::size_t CmdElementCount(std::uint16_t first, std::uint16_t last)
{
    return last >= first ? static_cast<std::size_t>(last - first) + 1U : 0U;
}

// Operation 10 of the array keywords: reads every element with `read`, keeps
// each (widened) in `buffer` and answers the count and the buffer's address.
// The first failing read or conversion ends the answer with its status.
template <typename Read>
EStatus CmdAnswerArrayData(CCommandRequest& request, std::uint16_t first, std::uint16_t last,
                           std::vector<std::uint64_t>& buffer, Read read)
{
    const std::size_t count = CmdElementCount(first, last);
    buffer.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t value = 0;
        const EStatus status = read(static_cast<std::uint16_t>(first + i), value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        buffer[i] = value;
    }
    request.SetList(static_cast<std::uint32_t>(count), buffer.data());
    return STATUS_SUCCESS;
}

template <typename T>
class CReadWriteArrayCommand : public CReadWriteCommand<T>
{
public:
    using ElementDefaultFunction = std::function<T(std::uint16_t)>;

    CReadWriteArrayCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, T default_value,
                           std::uint16_t first, std::uint16_t last, std::uint64_t flags_low, std::uint32_t flags_high,
                           std::uint8_t fieldbus_type, std::shared_ptr<CGetCommandData> getter,
                           std::shared_ptr<CSetCommandData> setter, std::shared_ptr<CCommandLimits> limits,
                           ElementDefaultFunction element_default = nullptr)
        : CReadWriteCommand<T>(id, name_pattern, instance, default_value, flags_low, flags_high, fieldbus_type, false,
                               getter, std::move(setter), std::move(limits)),
          m_first(first),
          m_last(last),
          m_element_default(std::move(element_default))
    {
        if (auto* direct = dynamic_cast<CGetCmdArrayDataDirect<T>*>(getter.get())) {
            this->SetFastAccessAddress(direct->GetAddress());
        }
        this->AddFlags(ATT_ARRAY);
        this->ElementLabels().assign(Count(), "");
        this->SetNvOrder(4);
        m_elements.assign(Count(), 0);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::ArrayData) {
            return CmdAnswerArrayData(request, m_first, m_last, m_elements,
                                      [this](std::uint16_t index, std::uint64_t& value) { return ReadFitting(index, value); });
        }
        if (!IsInRange(request)) {
            return CmdStatus::InvalidIndex;
        }
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: {
            const EStatus status = this->GetGetter()->GetElement(request.GetIndex(), request.value);
            if (status == STATUS_SUCCESS) {
                this->UpdateEnumText(request.value);
            }
            return status;
        }
        case CmdOperation::Write: {
            EStatus status = this->GetBlockedStatus(request.requester);
            if (status == STATUS_SUCCESS) {
                status = this->Limits()->Check(request.value);
            }
            return status != STATUS_SUCCESS ? status : this->WriteSteps(request, true);
        }
        case CmdOperation::WriteInternal: {
            const EStatus status = this->GetBlockedStatus(request.requester);
            return status != STATUS_SUCCESS ? status : this->WriteSteps(request, true);
        }
        case CmdOperation::Default:
            request.value = CCommandValue::From<T>(ElementDefault(request.GetIndex()));
            return STATUS_SUCCESS;
        default: return CReadWriteCommand<T>::Execute(request);
        }
    }

    // Every element to its default through the setter; the first failing
    // write ends the reset. No blocked check, observer or write callback.
    EStatus ResetToDefault() override
    {
        for (std::size_t i = 0; i < Count(); ++i) {
            const auto index = static_cast<std::uint16_t>(m_first + i);
            std::uint64_t value = CCommandValue::From<T>(ElementDefault(index));
            const EStatus status = this->GetSetter()->SetElement(index, value);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
        return STATUS_SUCCESS;
    }

    void SetElementLabels(const char* label) override { this->ElementLabels().assign(Count(), label); }

    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        first = m_first;
        last = m_last;
        return STATUS_SUCCESS;
    }

    // Rebinds the keyword to an array that moved or changed size. A keyword
    // whose fast-access address is another array's only tells its data
    // observer; otherwise new direct policies over the new address are made
    // (by the data-type code) and every element is reset to its default.
    EStatus SetIndexRange(std::uint16_t first, std::uint16_t last, void* old_address, void* new_address) override
    {
        m_first = first;
        m_last = last;
        // Elements a larger range adds take the label the others have, or
        // the array's units text when it had none.
        std::vector<const char*>& labels = this->ElementLabels();
        const char* label = labels.empty() ? this->GetUnits() : labels.back();
        labels.resize(Count(), label);
        m_elements.assign(Count(), 0);

        const void* current = this->GetFastAccessAddress();
        if (current != nullptr && current != old_address) {
            if (this->GetDataObserver()) {
                (void)this->GetDataObserver()->SetIndexRange(first, last, old_address, new_address);
            }
            return STATUS_SUCCESS;
        }
        this->SetGetter(nullptr);
        this->SetSetter(nullptr);
        this->SetFastAccessAddress(nullptr);
        if (new_address != nullptr) {
            this->SetFastAccessAddress(new_address);
            BindDirect(new_address);
        }
        (void)ResetToDefault();
        return STATUS_SUCCESS;
    }

    std::uint16_t GetFirstIndex() const { return m_first; }
    std::uint16_t GetLastIndex() const { return m_last; }

protected:
    std::size_t Count() const { return CmdElementCount(m_first, m_last); }

    bool IsInRange(const CCommandRequest& request) const
    {
        const std::uint16_t index = request.GetIndex();
        return index >= m_first && index <= m_last;
    }

    T ElementDefault(std::uint16_t index) const
    {
        return m_element_default ? m_element_default(index) : this->GetDefault();
    }

    std::vector<std::uint64_t>& ElementBuffer() { return m_elements; }

private:
    // One element read for operation 10: it must fit T.
    EStatus ReadFitting(std::uint16_t index, std::uint64_t& value)
    {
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
    }

    template <typename E>
    void BindDirectAs(void* address)
    {
        auto* array = static_cast<E*>(address);
        this->SetGetter(std::make_shared<CGetCmdArrayDataDirect<E>>(array));
        this->SetSetter(std::make_shared<CSetCmdArrayDataDirect<E>>(array));
    }

    void BindDirect(void* address)
    {
        if (this->GetDataType() == DataType::None) {
            this->DetermineDataType();
        }
        switch (this->GetDataType()) {
        case DataType::ArrayS64: BindDirectAs<std::int64_t>(address); break;
        case DataType::ArrayDouble: BindDirectAs<double>(address); break;
        case DataType::ArrayS8: BindDirectAs<std::int8_t>(address); break;
        case DataType::ArrayU8: BindDirectAs<std::uint8_t>(address); break;
        case DataType::ArrayS16: BindDirectAs<std::int16_t>(address); break;
        case DataType::ArrayU16: BindDirectAs<std::uint16_t>(address); break;
        case DataType::ArrayS32: BindDirectAs<std::int32_t>(address); break;
        case DataType::ArrayU32: BindDirectAs<std::uint32_t>(address); break;
        case DataType::ArrayU64: BindDirectAs<std::uint64_t>(address); break;
        default: break;
        }
    }

    std::uint16_t m_first;
    std::uint16_t m_last;
    ElementDefaultFunction m_element_default;
    std::vector<std::uint64_t> m_elements;
};
