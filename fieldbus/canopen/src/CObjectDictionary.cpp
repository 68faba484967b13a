#include "CObjectDictionary.h"

#include "CmdStatus.h"

namespace CanOpen {

EStatus CObject::ReadValue(std::int64_t& value) const
{
    if (!m_readable) {
        return CmdStatus::DataNotFound;
    }
    if (m_reader) {
        return m_reader(value);
    }
    value = m_value;
    return STATUS_SUCCESS;
}

EStatus CObject::WriteValue(std::int64_t value)
{
    if (m_access == ACCESS_READ_ONLY) {
        return CmdStatus::ReadOnly;
    }
    if (value < m_minimum) {
        return CmdStatus::BelowMinimum;
    }
    if (value > m_maximum) {
        return CmdStatus::AboveMaximum;
    }
    if (m_writer) {
        return m_writer(value);
    }
    m_value = value;
    return STATUS_SUCCESS;
}

CObject* CObjectDictionary::Find(std::uint16_t index, std::uint8_t sub_index)
{
    const auto found = m_objects.find(Key(index, sub_index));
    return found == m_objects.end() ? nullptr : found->second.get();
}

const CObject* CObjectDictionary::Find(std::uint16_t index, std::uint8_t sub_index) const
{
    const auto found = m_objects.find(Key(index, sub_index));
    return found == m_objects.end() ? nullptr : found->second.get();
}

std::uint8_t CObjectDictionary::CountSubIndexes(std::uint16_t index) const
{
    std::uint8_t count = 0;
    for (auto it = m_objects.lower_bound(Key(index, 1)); it != m_objects.end() && it->first <= Key(index, 0xFF); ++it) {
        ++count;
    }
    return count;
}

CObject& CObjectDictionary::Add(std::unique_ptr<CObject> object)
{
    std::unique_ptr<CObject>& slot = m_objects[Key(object->GetIndex(), object->GetSubIndex())];
    slot = std::move(object);
    ++m_generation;
    return *slot;
}

}  // namespace CanOpen
