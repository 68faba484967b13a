#include "CObjectDictionary.h"

#include "AssertException.h"
#include "CObjectT.h"
#include "Log.h"

namespace CanOpen {

namespace {
constexpr std::int32_t kObjectDictionary_LineSecond = 24;
constexpr std::int32_t kObjectDictionary_LineNoHeader = 93;
}  // namespace

CObjectDictionary* CObjectDictionary::s_instance = nullptr;

CObjectDictionary::CObjectDictionary()
{
    VRX_ASSERT_AT(s_instance == nullptr, SOURCE_PATH, kObjectDictionary_LineSecond);
    s_instance = this;
}

CObjectDictionary::~CObjectDictionary()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

std::uint16_t CObjectDictionary::Insert(std::unique_ptr<CObject> object)
{
    if (object == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", NULL_OBJECT_TEXT);
        return 1;
    }
    const std::uint16_t index = object->m_index;
    const auto found = m_table.find(index);
    if (found == m_table.end()) {
        ObjectVector objects;
        objects.push_back(std::move(object));
        m_table.emplace(index, std::move(objects));
        return 0;
    }
    ObjectVector& objects = found->second;
    if (object->m_sub_index == objects.size()) {
        objects.push_back(std::move(object));
        return 0;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, INSERT_FAILED_TEXT, static_cast<unsigned>(index),
            static_cast<int>(object->m_sub_index), static_cast<int>(objects.size()));
    return 1;
}

CObject* CObjectDictionary::Find(std::uint16_t index, std::uint8_t sub_index)
{
    const auto found = m_table.find(index);
    if (found == m_table.end() || sub_index >= found->second.size()) {
        return nullptr;
    }
    return found->second[sub_index].get();
}

const CObject* CObjectDictionary::Find(std::uint16_t index, std::uint8_t sub_index) const
{
    return const_cast<CObjectDictionary*>(this)->Find(index, sub_index);
}

const std::string& CObjectDictionary::GetIndexName(std::uint16_t index) const
{
    const auto found = m_table.find(index);
    if (found == m_table.end()) {
        return m_no_name;
    }
    const auto* header = dynamic_cast<const CObjectNumElements*>(found->second.front().get());
    VRX_ASSERT_AT(header != nullptr, SOURCE_PATH, kObjectDictionary_LineNoHeader);
    return header->GetIndexName();
}

}  // namespace CanOpen
