// The protocol every hardware-description set and configuration group speaks:
// it is fed one record at a time (name, type code, byte count, value bytes)
// from a description file or from a keyword text, answers text requests with
// its values, and writes itself back as records of a parameter file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EStatus.h"

class CCharBuf;
class CEdsParameter;
class CParameterFileWriter;

// A text request of the description keyword: a parameter name and its value
// texts (none for a read).
struct SEdsTextRequest
{
    std::string name;
    std::vector<std::string> values;
};

class CEdsParamsBase
{
public:
    // Longest group part and parameter part of a two-part name.
    static constexpr std::size_t NAME_PART_SIZE = 32;

    virtual ~CEdsParamsBase() = default;

    // Applies one record; the dispatch rules are those of the set or group.
    virtual EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                  const std::uint8_t* data) = 0;
    // Writes one parameter as one record with its own name, type and bytes.
    virtual EStatus WriteItem(CParameterFileWriter& writer, const CEdsParameter& parameter);

    // The first item of that name (compared over the name field), or null.
    CEdsParameter* FindItem(const char* name) const;
    // The first item of that name receives the record; 2 when there is none.
    EStatus FindAndSetItem(const char* name, std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data);

    // Splits "Group.Parameter" at the first '.'; false without a '.' and,
    // with an Error message, when a part is longer than 32 characters.
    static bool SplitGroupName(const char* full_name, char (&group)[NAME_PART_SIZE + 1],
                               char (&parameter)[NAME_PART_SIZE + 1]);

    // Parses the value texts of the request as values of the type into data
    // (replacing what it held): 0; 1 no values; 3 an unreadable text; 9 a
    // value outside the type; 146 a type that has no text form.
    static EStatus ParseValues(const SEdsTextRequest& request, std::uint8_t type, std::uint16_t& byte_count,
                               std::vector<std::uint8_t>& data);

    // Debug "Unknown Parameter %s, type = %d length = %d"; answers 0.
    static EStatus SkipUnknown(const char* name, std::uint8_t type, std::uint16_t byte_count);

    // Element size of a type in records and value texts; 0 for String and
    // the types without a size.
    static std::uint16_t ElementSize(std::uint8_t type);

protected:
    CEdsParamsBase() = default;
    CEdsParamsBase(const CEdsParamsBase&) = delete;
    CEdsParamsBase& operator=(const CEdsParamsBase&) = delete;

    // Parses the value texts with the type and applies them through
    // SetFromRecord under the parameter name; a parse failure is the answer.
    EStatus ApplyText(const char* parameter, std::uint8_t type, const SEdsTextRequest& request);

    void AddItem(CEdsParameter& parameter) { m_items.push_back(&parameter); }
    const std::vector<CEdsParameter*>& GetItems() const { return m_items; }
    std::vector<CEdsParameter*>& Items() { return m_items; }

    // The log path of the messages of this set or group.
    static constexpr const char* LOG_PATH = "base/src/CEdsParamsBase";

private:
    std::vector<CEdsParameter*> m_items;
};
