// The one table of all keywords of the drive, indexed by command id and
// instance. It owns the keywords registered in it, gives automatic ids, keeps
// the instances of one keyword under one id and checks each keyword's
// attributes against the registration rules.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CExpected.h"
#include "EStatus.h"

class CCommand;

class CCommandList
{
public:
    static constexpr const char* ASSERT_PATH = "base/src/CCommandList";
    static constexpr std::uint16_t ID_COUNT = 3735;
    static constexpr std::uint16_t AUTOMATIC_ID = 1735;
    static constexpr std::uint16_t LAST_AUTOMATIC_ID = 3734;

    // Runtime-error texts of the registration checks.
    static constexpr const char* ERR_UNLISTED_NV = "Command cannot be unlisted and NV";
    static constexpr const char* ERR_RECORDABLE_NO_TYPE = "Internal data type is required for command to be recordable";
    static constexpr const char* ERR_FLOAT_AS_INTEGER = "Internal data type is float and fieldbus data type is integer";
    static constexpr const char* ERR_NOT_FLOAT =
        "Internal data type is not a float but fieldbus data type is position, velocity, or acceleration";
    static constexpr const char* ERR_NOT_GROUPED = "Non-AXIS instanced keyword must have ATT_GROUPED attribute";
    static constexpr const char* ERR_NON_AXIS_POSITION =
        "Non-AXIS position keywords must use AxisPosition or FeedbackPosition types with SetScaledInstance";

    CCommandList();
    virtual ~CCommandList();
    CCommandList(const CCommandList&) = delete;
    CCommandList& operator=(const CCommandList&) = delete;

    // Operation 3 with the low 32 bits of `value` preset; the result replaces `value`.
    virtual EStatus GetRawValue(std::uint16_t id, std::uint64_t& value, std::uintptr_t argument,
                                std::uint16_t instance);
    // Operation 4.
    virtual EStatus SetRawValue(std::uint16_t id, std::uint64_t value, std::uintptr_t argument,
                                std::uint16_t instance, std::uint16_t requester = 1, std::uint64_t value2 = 0);
    // Operation 2.
    virtual EStatus SetValue(std::uint16_t id, std::uint64_t value, std::uintptr_t argument, std::uint16_t instance,
                             std::uint16_t requester = 1, std::uint64_t value2 = 0, std::uint8_t flag = 0);
    // Operation 1.
    virtual EStatus GetValue(std::uint16_t id, std::uint64_t& result, std::uintptr_t argument,
                             std::uint16_t instance);

    // Takes ownership (also when it throws), gives the automatic id, validates
    // and stores; returns the keyword's id.
    std::uint16_t RegisterCommand(CCommand* command);
    // RegisterCommand for keywords that outside input describes: a keyword
    // the registration checks would refuse, or whose id and instance are
    // taken, is deleted and 0 answered (with the refusal's text in `reason`
    // when given) instead of throwing.
    std::uint16_t TryRegisterCommand(CCommand* command, std::string* reason = nullptr);

    // The available keyword at (id, instance), else status 1.
    CExpected<CCommand*> GetCommand(std::uint16_t id, std::uint16_t instance) const;
    // The keyword object at (id, instance) without the availability test;
    // asserts on an instance outside the places.
    CCommand* GetCommandInstance(std::uint16_t id, std::uint16_t instance) const;
    std::vector<CCommand*> GetInstances(std::uint16_t id) const;
    // The same places without a copy (empty outside the ids); valid until the
    // next registration.
    const std::vector<CCommand*>& InstancesOf(std::uint16_t id) const;
    bool IsInstanceAvailable(std::uint16_t id, std::uint16_t instance) const;
    // Exact (case-sensitive) name search in id order.
    CExpected<std::uint16_t> FindIdByName(const std::string& name) const;
    // Case-insensitive name search: the first match in id order, then
    // instance order.
    CExpected<CCommand*> FindCommand(const std::string& name) const;
    CExpected<CCommand*> FindInstance(const char* name_pattern, std::uint16_t instance) const;

    // The fixed id of a keyword name registered with the automatic marker (0 none).
    static std::uint16_t FixedId(const std::string& name);

private:
    void InsertCommand(std::uint16_t id, CCommand* command);
    void ValidateCommand(CCommand* command) const;
    std::uint16_t AssignAutomaticId(CCommand* command);
    CCommand* CheckedInstance(std::uint16_t id, std::uint16_t instance) const;
    void IndexName(std::uint16_t id, const CCommand* command);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>>* NamePlaces(const std::string& name) const;

    std::vector<std::vector<CCommand*>> m_commands;
    // The places {id, instance} of every registered keyword with a display
    // name, by the upper-cased name, in ascending order: the name searches
    // answer from here instead of walking all ids. Display names are set
    // before registration and never change afterwards.
    std::unordered_map<std::string, std::vector<std::pair<std::uint16_t, std::uint16_t>>> m_name_index;
    std::uint16_t m_next_automatic_id = AUTOMATIC_ID;
};
