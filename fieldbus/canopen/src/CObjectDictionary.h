// The CoE object dictionary: every object of the object layer, held under
// unique ownership in a table ordered by index whose values are the objects
// of the index's sub-indices in sub-index order (an ARRAY or RECORD index
// starts with its header). There is at most one dictionary in the process;
// code without a reference to the stack reaches it through GetInstance.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CObject.h"

namespace CanOpen {

class CObjectDictionary
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CObjectDictionary";
    static constexpr const char* NULL_OBJECT_TEXT = "null object";
    static constexpr const char* INSERT_FAILED_TEXT = "Failed to insert 0x%X sub-index %d - vector size %d";

    using ObjectVector = std::vector<std::unique_ptr<CObject>>;
    using Table = std::map<std::uint16_t, ObjectVector>;

    // A second dictionary while one exists is an assertion.
    CObjectDictionary();
    // Clears the process-wide pointer, then destroys every object.
    ~CObjectDictionary();
    CObjectDictionary(const CObjectDictionary&) = delete;
    CObjectDictionary& operator=(const CObjectDictionary&) = delete;

    // The dictionary that exists, or null.
    static CObjectDictionary* GetInstance() { return s_instance; }

    // Takes the object: it starts a new index, or continues its index when
    // its sub-index is the index's next one. 0 on success; 1 (logged) for a
    // null object or one out of order, which is destroyed.
    std::uint16_t Insert(std::unique_ptr<CObject> object);
    // The object at (index, sub-index), or null.
    CObject* Find(std::uint16_t index, std::uint8_t sub_index);
    const CObject* Find(std::uint16_t index, std::uint8_t sub_index) const;
    // The name of the whole index kept by its header; empty for an absent
    // index; an index without a header is an assertion.
    const std::string& GetIndexName(std::uint16_t index) const;

    // Every index in rising order, its objects in sub-index order.
    const Table& GetTable() const { return m_table; }

private:
    static CObjectDictionary* s_instance;

    Table m_table;
    const std::string m_no_name;
};

}  // namespace CanOpen
