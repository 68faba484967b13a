// Typed safety parameters by 16-bit id, kept in big-endian wire form on the
// link: each entry points at a variable of the object that owns the set and
// writes it to the wire and reads it back. A set must not outlive its owner.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "EStatus.h"

namespace Safety {

class CParameterEntry
{
public:
    // Entry types; also the type numbers of the module-parameter keyword.
    enum EType : std::uint32_t
    {
        TYPE_BOOL = 1,
        TYPE_U8 = 2,
        TYPE_U16 = 3,
        TYPE_U32 = 4,
        TYPE_S32 = 5,
        TYPE_TEXT = 6,
        TYPE_ARRAY = 7
    };

    virtual ~CParameterEntry() = default;

    // Wire size: 1 for bool and U8, 2 for U16, 4 for U32 and S32, the length
    // for texts and byte arrays.
    std::uint8_t GetSize() const;
    // Writes the variable in wire form to `destination` (GetSize bytes).
    void Serialize(std::uint8_t* destination) const;
    // Reads the wire form from `source` (GetSize bytes) into the variable; a
    // bool takes 1 for any non-zero byte.
    void Deserialize(const std::uint8_t* source);

    bool IsWritable() const { return m_writable != 0; }
    std::uint32_t GetType() const { return m_type; }
    std::uint8_t GetLength() const { return m_length; }

    std::uint32_t m_writable = 0;
    std::uint32_t m_type = 0;
    std::uint8_t* m_u8 = nullptr;
    std::uint16_t* m_u16 = nullptr;
    std::uint32_t* m_u32 = nullptr;
    std::int32_t* m_s32 = nullptr;
    bool* m_bool = nullptr;
    char* m_text = nullptr;
    std::uint8_t* m_array = nullptr;
    std::uint8_t m_length = 0;
};

class CParameters
{
public:
    // (group << 12) | (instance << 8) | number.
    static constexpr std::uint16_t MakeId(std::uint8_t group, std::uint8_t instance, std::uint8_t number)
    {
        return static_cast<std::uint16_t>(((group & 0xFu) << 12) | ((instance & 0xFu) << 8) | number);
    }

    CParameters() = default;
    virtual ~CParameters() = default;
    CParameters(const CParameters&) = delete;
    CParameters& operator=(const CParameters&) = delete;

    // Adding an id that is present keeps the first entry. A null variable is
    // a broken invariant. A bool entry is always writable.
    void AddBool(std::uint16_t id, bool* value, bool writable);
    void AddU8(std::uint16_t id, std::uint8_t* value, bool writable);
    void AddU16(std::uint16_t id, std::uint16_t* value, bool writable);
    void AddU32(std::uint16_t id, std::uint32_t* value, bool writable);
    void AddS32(std::uint16_t id, std::int32_t* value, bool writable);
    void AddText(std::uint16_t id, char* value, std::uint8_t length, bool writable);
    void AddArray(std::uint16_t id, std::uint8_t* value, std::uint8_t length, bool writable);

    // The same under the id of group, instance and number; always writable.
    void AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, std::uint8_t* value);
    void AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, bool* value);
    void AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, std::uint16_t* value);
    void AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, std::uint32_t* value);
    void AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, std::int32_t* value);

    bool Contains(std::uint16_t id) const { return m_entries.count(id) != 0; }
    // Sets `entry` to null, then gives 0 and the entry, or 2 for an absent id.
    EStatus GetEntry(std::uint16_t id, CParameterEntry*& entry) const;
    std::size_t Count() const { return m_entries.size(); }

private:
    void Add(std::uint16_t id, std::unique_ptr<CParameterEntry> entry);

    std::map<std::uint16_t, std::unique_ptr<CParameterEntry>> m_entries;
};

}  // namespace Safety
