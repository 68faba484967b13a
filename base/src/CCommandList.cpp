#include "CCommandList.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "CCommand.h"
#include "CEmptyCommand.h"
#include "Log.h"
#include "Utilities.h"

namespace {

// Keywords that keep a fixed id when registered with the automatic marker.
// Sorted by name once at start-up.
struct FixedIdEntry
{
    std::string_view name;
    std::uint16_t id;
};

constexpr std::array<FixedIdEntry, 53> FIXED_IDS_UNSORTED = {{
    {"AXIS1.IL.FRICTION", 135},
    {"AXIS1.IL.KACCFF", 136},
    {"AXIS1.IL.KVFF", 140},
    {"AXIS1.IL.LIMITN", 101},
    {"AXIS1.IL.LIMITP", 100},
    {"AXIS1.IL.OFFSET", 134},
    {"AXIS1.VL.KP", 743},
    {"AXIS1.VL.KI", 744},
    {"AXIS1.VL.KVFF", 747},
    {"AXIS1.VL.KFB", 742},
    {"AXIS1.VL.ARTYPE1", 750},
    {"AXIS1.VL.ARZF1", 753},
    {"AXIS1.VL.ARZQ1", 754},
    {"AXIS1.VL.ARPF1", 751},
    {"AXIS1.VL.ARPQ1", 752},
    {"AXIS1.VL.ARTYPE2", 755},
    {"AXIS1.VL.ARZF2", 758},
    {"AXIS1.VL.ARZQ2", 759},
    {"AXIS1.VL.ARPF2", 756},
    {"AXIS1.VL.ARPQ2", 757},
    {"AXIS1.VL.ARTYPE3", 760},
    {"AXIS1.VL.ARZF3", 763},
    {"AXIS1.VL.ARZQ3", 764},
    {"AXIS1.VL.ARPF3", 761},
    {"AXIS1.VL.ARPQ3", 762},
    {"AXIS1.VL.ARTYPE4", 765},
    {"AXIS1.VL.ARZF4", 768},
    {"AXIS1.VL.ARZQ4", 769},
    {"AXIS1.VL.ARPF4", 766},
    {"AXIS1.VL.ARPQ4", 767},
    {"AXIS1.PL.KP", 791},
    {"AXIS1.PL.KI", 792},
    {"AXIS1.PL.INTOUTMAX", 790},
    {"AXIS1.IL.CMDACC", 89},
    {"AXIS1.OBS.BW", 186},
    {"AXIS1.OBS.ENABLE", 187},
    {"AXIS1.OBS.KO", 188},
    {"AXIS1.PL.FILTER.FREQ", 786},
    {"AXIS1.IL.RATELIMITU", 142},
    {"AXIS1.PL.KFB", 787},
    {"AXIS1.PL.KFB.PIN", 788},
    {"AXIS1.PL.KFB.POUT", 789},
    {"AXIS1.VL.INTERPOLATORCOUNT", 774},
    {"AXIS1.IL.COMPTABLE.DATA", 145},
    {"AXIS1.IL.COMPTABLE.DATA.SIZE", 146},
    {"AXIS1.IL.COMPTABLE.ENABLE", 147},
    {"AXIS1.IL.COMPTABLE.MAX", 149},
    {"AXIS1.IL.COMPTABLE.MIN", 150},
    {"AXIS1.IL.COMPTABLE.MODULO", 151},
    {"AXIS1.IL.COMPTABLE.MODULOVALUE", 152},
    {"AXIS1.IL.COMPTABLE.OUTPUT", 153},
    {"AXIS1.IL.COMPTABLE.INPUT", 148},
    {"TEST.CUSTOMCMD", 1249},
}};

const std::array<FixedIdEntry, 53>& FixedIds()
{
    static const std::array<FixedIdEntry, 53> sorted = [] {
        auto table = FIXED_IDS_UNSORTED;
        std::sort(table.begin(), table.end(), [](const FixedIdEntry& a, const FixedIdEntry& b) { return a.name < b.name; });
        return table;
    }();
    return sorted;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The place of the instance number in a keyword name: the first occurrence
// that stands as a whole number (no digit just before or after), else the
// first occurrence at all; npos when the text does not occur.
std::size_t FindInstanceText(const std::string& name, const std::string& number)
{
    std::size_t first = name.find(number);
    for (std::size_t pos = first; pos != std::string::npos; pos = name.find(number, pos + 1)) {
        const bool digit_before = pos > 0 && IsDigit(name[pos - 1]);
        const std::size_t end = pos + number.size();
        const bool digit_after = end < name.size() && IsDigit(name[end]);
        if (!digit_before && !digit_after) {
            return pos;
        }
    }
    return first;
}

bool BeginsWithAxis(const std::string& name) { return name.rfind("AXIS", 0) == 0; }

// The key of the name index: the name with its ASCII letters upper-cased, the
// same folding as the case-insensitive comparison of names.
std::string NameKey(const std::string& name) { return ToUpperAscii(name); }

}  // namespace

CEmptyCommand* CEmptyCommand::Instance()
{
    static CEmptyCommand placeholder;
    return &placeholder;
}

CCommandList::CCommandList() : m_commands(ID_COUNT, std::vector<CCommand*>{CEmptyCommand::Instance()})
{
    (void)FixedIds();
}

CCommandList::~CCommandList()
{
    CCommand* placeholder = CEmptyCommand::Instance();
    for (auto& places : m_commands) {
        for (CCommand* command : places) {
            if (command != nullptr && command != placeholder) {
                delete command;
            }
        }
    }
}

std::uint16_t CCommandList::FixedId(const std::string& name)
{
    const auto& table = FixedIds();
    const auto it = std::lower_bound(table.begin(), table.end(), name,
                                     [](const FixedIdEntry& entry, const std::string& key) { return entry.name < key; });
    return (it != table.end() && it->name == name) ? it->id : 0;
}

std::uint16_t CCommandList::RegisterCommand(CCommand* command)
{
    // The list owns the keyword from here on, also when a check refuses it.
    std::unique_ptr<CCommand> owned(command);
    VRX_ASSERT_AT(command != nullptr, ASSERT_PATH, __LINE__);
    VRX_ASSERT_AT(command->GetId() != 0 && command->GetId() < ID_COUNT, ASSERT_PATH, __LINE__);

    std::uint16_t id = command->GetId();
    if (id == AUTOMATIC_ID) {
        id = AssignAutomaticId(command);
        if (command->GetId() == AUTOMATIC_ID) {
            command->SetId(id);
        }
    }
    InsertCommand(id, command);
    (void)owned.release();
    return id;
}

std::uint16_t CCommandList::TryRegisterCommand(CCommand* command, std::string* reason)
{
    std::unique_ptr<CCommand> owned(command);
    VRX_ASSERT_AT(command != nullptr, ASSERT_PATH, __LINE__);
    VRX_ASSERT_AT(command->GetId() != 0 && command->GetId() < ID_COUNT, ASSERT_PATH, __LINE__);
    const auto refuse = [&](const char* text) -> std::uint16_t {
        if (reason != nullptr) {
            *reason = text;
        }
        return 0;
    };
    if (command->GetInstance() == 0) {
        return refuse("instance 0");
    }

    const std::uint16_t next_automatic = m_next_automatic_id;
    std::uint16_t id = command->GetId();
    const bool automatic = id == AUTOMATIC_ID;
    if (automatic) {
        id = AssignAutomaticId(command);
    }
    // A refused keyword gives its automatic id back.
    const auto refuse_id = [&](const char* text) {
        m_next_automatic_id = next_automatic;
        return refuse(text);
    };
    const auto& places = m_commands[id];
    const std::size_t instance = command->GetInstance();
    if (places.size() >= instance && dynamic_cast<CEmptyCommand*>(places[instance - 1]) == nullptr) {
        return refuse_id("id and instance taken");
    }
    if (command->GetDataType() == 0) {
        command->DetermineDataType();
    }
    try {
        ValidateCommand(command);
    } catch (const std::runtime_error& error) {
        if (reason != nullptr) {
            *reason = error.what();
        }
        m_next_automatic_id = next_automatic;
        return 0;
    }
    if (automatic && command->GetId() == AUTOMATIC_ID) {
        command->SetId(id);
    }
    InsertCommand(id, command);
    (void)owned.release();
    return id;
}

std::uint16_t CCommandList::AssignAutomaticId(CCommand* command)
{
    const std::string& name = command->GetNameString();
    if (command->GetInstance() > 1) {
        // The sibling of instance 1: the instance number in the name replaced by "1".
        const std::string number = std::to_string(command->GetInstance());
        const std::size_t pos = FindInstanceText(name, number);
        VRX_ASSERT_AT(pos != std::string::npos, ASSERT_PATH, __LINE__);
        const std::string sibling = name.substr(0, pos) + "1" + name.substr(pos + number.size());
        const auto found = FindIdByName(sibling);
        if (found.HasValue()) {
            return found.Value();
        }
    }
    const std::uint16_t fixed = FixedId(name);
    if (fixed != 0) {
        return fixed;
    }
    ++m_next_automatic_id;
    VRX_ASSERT_AT(m_next_automatic_id <= LAST_AUTOMATIC_ID, ASSERT_PATH, __LINE__);
    return m_next_automatic_id;
}

void CCommandList::InsertCommand(std::uint16_t id, CCommand* command)
{
    if (id >= ID_COUNT || command == nullptr) {
        VRX_LOG(CCommandList::ASSERT_PATH, Log::Thread, Log::Error, "Invalid parameters to RegisterCommand()");
        return;
    }
    if (command->GetDataType() == 0) {
        command->DetermineDataType();
    }
    if (command->IsNotPresent()) {
        command->ClearFlags(ATT_NV | ATT_RECORDABLE);
        command->AddFlags(ATT_HIDDEN);
        command->SetGetter(std::make_shared<CGetCmdSubIndexDoesNotExist>());
        command->SetSetter(std::make_shared<CSetCmdSubIndexDoesNotExist>());
    }
    ValidateCommand(command);

    const std::size_t instance = command->GetInstance();
    VRX_ASSERT_AT(instance != 0, CCommand::ASSERT_PATH, __LINE__);
    auto& places = m_commands[id];
    if (places.size() < instance) {
        places.resize(instance - 1, CEmptyCommand::Instance());
        places.push_back(command);
        IndexName(id, command);
        return;
    }
    CCommand*& place = places[instance - 1];
    auto* empty = dynamic_cast<CEmptyCommand*>(place);
    VRX_ASSERT_AT(empty != nullptr, ASSERT_PATH, __LINE__);  // registered twice
    if (empty != CEmptyCommand::Instance()) {
        delete empty;
    }
    place = command;
    IndexName(id, command);
}

void CCommandList::IndexName(std::uint16_t id, const CCommand* command)
{
    const std::string& name = command->GetNameString();
    if (name.empty()) {
        return;
    }
    auto& places = m_name_index[NameKey(name)];
    const std::pair<std::uint16_t, std::uint16_t> place{id, command->GetInstance()};
    places.insert(std::upper_bound(places.begin(), places.end(), place), place);
}

const std::vector<std::pair<std::uint16_t, std::uint16_t>>* CCommandList::NamePlaces(const std::string& name) const
{
    const auto it = m_name_index.find(NameKey(name));
    return it == m_name_index.end() ? nullptr : &it->second;
}

void CCommandList::ValidateCommand(CCommand* command) const
{
    const std::uint64_t flags = command->GetFlags();
    const std::string& name = command->GetNameString();
    const std::uint8_t fieldbus = command->GetFieldbusType();

    if ((flags & ATT_NOLIST) != 0 && (flags & ATT_NV) != 0) {
        throw std::runtime_error(ERR_UNLISTED_NV);
    }
    if (command->IsRecordable() && command->GetDataType() == 0) {
        VRX_LOG(CCommandList::ASSERT_PATH, Log::Thread, Log::Error, "Command, recordable, but no data type: %s", name.c_str());
        throw std::runtime_error(ERR_RECORDABLE_NO_TYPE);
    }
    if ((flags & ATT_FLOAT) != 0 && fieldbus == FieldbusDataType::Integer) {
        throw std::runtime_error(ERR_FLOAT_AS_INTEGER);
    }
    if ((flags & (ATT_FLOAT | ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE)) == 0 && fieldbus >= FieldbusDataType::Velocity &&
        fieldbus <= FieldbusDataType::Acceleration16kHz) {
        throw std::runtime_error(ERR_NOT_FLOAT);
    }
    if (command->GetInstance() != 1 && !name.empty() && !BeginsWithAxis(name) && (flags & ATT_GROUPED) == 0) {
        throw std::runtime_error(ERR_NOT_GROUPED);
    }
    if (!name.empty() && !BeginsWithAxis(name) && fieldbus == FieldbusDataType::Position) {
        throw std::runtime_error(ERR_NON_AXIS_POSITION);
    }
    VRX_ASSERT_AT((flags & ATT_NV_LAST) == 0 || command->GetNvOrder() == 4, ASSERT_PATH, __LINE__);
}

CExpected<CCommand*> CCommandList::GetCommand(std::uint16_t id, std::uint16_t instance) const
{
    if (id >= ID_COUNT || instance == 0 || instance > m_commands[id].size()) {
        return CExpected<CCommand*>(nullptr, 1);
    }
    CCommand* command = m_commands[id][instance - 1];
    if (command == nullptr || !command->IsAvailable()) {
        return CExpected<CCommand*>(nullptr, 1);
    }
    return CExpected<CCommand*>(command);
}

CCommand* CCommandList::CheckedInstance(std::uint16_t id, std::uint16_t instance) const
{
    VRX_ASSERT_AT(id < ID_COUNT, ASSERT_PATH, __LINE__);
    VRX_ASSERT_AT(instance != 0 && instance <= m_commands[id].size(), CCommand::ASSERT_PATH,
                  CCommand::INSTANCE_ASSERT_LINE);
    return m_commands[id][instance - 1];
}

CCommand* CCommandList::GetCommandInstance(std::uint16_t id, std::uint16_t instance) const
{
    return CheckedInstance(id, instance);
}

std::vector<CCommand*> CCommandList::GetInstances(std::uint16_t id) const
{
    return InstancesOf(id);
}

const std::vector<CCommand*>& CCommandList::InstancesOf(std::uint16_t id) const
{
    static const std::vector<CCommand*> none;
    return id < ID_COUNT ? m_commands[id] : none;
}

bool CCommandList::IsInstanceAvailable(std::uint16_t id, std::uint16_t instance) const
{
    if (id >= ID_COUNT) {
        return false;
    }
    for (const CCommand* command : m_commands[id]) {
        if (command != nullptr && command->GetInstance() == instance) {
            return command->IsAvailable();
        }
    }
    return false;
}

CExpected<std::uint16_t> CCommandList::FindIdByName(const std::string& name) const
{
    if (!name.empty()) {
        if (const auto* places = NamePlaces(name)) {
            for (const auto& [id, instance] : *places) {
                if (m_commands[id][instance - 1]->GetNameString() == name) {
                    return CExpected<std::uint16_t>(id);
                }
            }
        }
        return CExpected<std::uint16_t>(0, 1);
    }
    // Only the free places are nameless: the first of them answers.
    for (std::uint16_t id = 0; id < ID_COUNT; ++id) {
        for (const CCommand* command : m_commands[id]) {
            if (command != nullptr && command->GetNameString() == name) {
                return CExpected<std::uint16_t>(id);
            }
        }
    }
    return CExpected<std::uint16_t>(0, 1);
}

CExpected<CCommand*> CCommandList::FindCommand(const std::string& name) const
{
    if (!name.empty()) {
        const auto* places = NamePlaces(name);
        if (places == nullptr) {
            return CExpected<CCommand*>(nullptr, 1);
        }
        const auto& [id, instance] = places->front();
        return CExpected<CCommand*>(CheckedInstance(id, instance));
    }
    // Only the free places are nameless: the first of them answers.
    for (std::uint16_t id = 0; id < ID_COUNT; ++id) {
        for (const CCommand* command : m_commands[id]) {
            if (command != nullptr && EqualsIgnoreCase(command->GetNameString(), name)) {
                return CExpected<CCommand*>(CheckedInstance(id, command->GetInstance()));
            }
        }
    }
    return CExpected<CCommand*>(nullptr, 1);
}

CExpected<CCommand*> CCommandList::FindInstance(const char* name_pattern, std::uint16_t instance) const
{
    return FindCommand(CCommand::ExpandName(name_pattern, instance));
}

EStatus CCommandList::GetRawValue(std::uint16_t id, std::uint64_t& value, std::uintptr_t argument,
                                  std::uint16_t instance)
{
    return CheckedInstance(id, instance)->GetRawValue(value, argument);
}

EStatus CCommandList::SetRawValue(std::uint16_t id, std::uint64_t value, std::uintptr_t argument,
                                  std::uint16_t instance, std::uint16_t requester, std::uint64_t value2)
{
    return CheckedInstance(id, instance)->SetRawValue(value, argument, requester, value2);
}

EStatus CCommandList::SetValue(std::uint16_t id, std::uint64_t value, std::uintptr_t argument, std::uint16_t instance,
                               std::uint16_t requester, std::uint64_t value2, std::uint8_t flag)
{
    return CheckedInstance(id, instance)->SetValue(value, argument, requester, value2, flag);
}

EStatus CCommandList::GetValue(std::uint16_t id, std::uint64_t& result, std::uintptr_t argument,
                               std::uint16_t instance)
{
    return CheckedInstance(id, instance)->GetValue(result, argument);
}
