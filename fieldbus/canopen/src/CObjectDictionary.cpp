#include "CObjectDictionary.h"

#include "CmdStatus.h"

namespace CanOpen {

EStatus CObject::ReadValue(std::int64_t& value) const
{
    if (!m_readable) {
        return CmdStatus::DataNotFound;
    }
    value = m_value;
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

CObject& CObjectDictionary::Add(std::unique_ptr<CObject> object)
{
    std::unique_ptr<CObject>& slot = m_objects[Key(object->GetIndex(), object->GetSubIndex())];
    slot = std::move(object);
    return *slot;
}

}  // namespace CanOpen
