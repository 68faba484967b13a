#include "CDebugVariable.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "CCharBuf.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {

constexpr const char* DEBUG_VARIABLE_SOURCE_PATH = "platform/zynq/zynq_lib/src/CDebugVariable";



struct Entry
{
    std::uintptr_t address;
    std::uint8_t type;
};

using VariableMap = std::map<std::string, Entry>;
using ClassMap = std::map<std::string, VariableMap>;

ClassMap& Registry()
{
    static ClassMap registry;
    return registry;
}

bool g_registration_enabled = false;

const char* OrEmpty(const char* text)
{
    return text == nullptr ? "" : text;
}

struct TypeInfo
{
    std::uint8_t code;
    const char* name;
    std::uint32_t size;
};

// Sizes of this platform; a text entry holds a pointer.
constexpr TypeInfo TYPES[] = {
    {CDebugVariable::TYPE_S8, "S8", 1},   {CDebugVariable::TYPE_U8, "U8", 1},
    {CDebugVariable::TYPE_S16, "S16", 2}, {CDebugVariable::TYPE_U16, "U16", 2},
    {CDebugVariable::TYPE_S32, "S32", 4}, {CDebugVariable::TYPE_U32, "U32", 4},
    {CDebugVariable::TYPE_S64, "S64", 8}, {CDebugVariable::TYPE_U64, "U64", 8},
    {CDebugVariable::TYPE_STR, "STR", sizeof(const char*)},
    {CDebugVariable::TYPE_FLT, "FLT", 4}, {CDebugVariable::TYPE_DBL, "DBL", 8},
};

const TypeInfo* FindType(std::uint8_t code)
{
    for (const auto& info : TYPES) {
        if (info.code == code) {
            return &info;
        }
    }
    return nullptr;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

}  // namespace

void CDebugVariable::EnableRegistration()
{
    g_registration_enabled = true;
}

bool CDebugVariable::IsRegistrationEnabled()
{
    return g_registration_enabled;
}

void CDebugVariable::Reset()
{
    Registry().clear();
    g_registration_enabled = false;
}

void CDebugVariable::Register(const char* class_name, const char* variable_name, void* address, std::uint8_t type)
{
    if (!g_registration_enabled) {
        return;
    }
    class_name = OrEmpty(class_name);
    variable_name = OrEmpty(variable_name);
    VariableMap& variables = Registry()[class_name];
    const bool added =
        variables.try_emplace(variable_name, Entry{reinterpret_cast<std::uintptr_t>(address), type}).second;
    if (!added) {
        VRX_LOG_AT(99, DEBUG_VARIABLE_SOURCE_PATH, Log::Thread, Log::Error, "Duplicate registered variables: %s.%s", class_name,
                   variable_name);
    }
}

void CDebugVariable::RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                     void* address, std::uint8_t type)
{
    if (!g_registration_enabled) {
        return;
    }
    std::string name = OrEmpty(class_name);
    if (instance != 1U) {
        name += std::to_string(instance);
    }
    Register(name.c_str(), variable_name, address, type);
}

void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, bool* v)
{
    RegisterIndexed(c, i, n, v, TYPE_U8);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::int8_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_S8);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::uint8_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_U8);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::int16_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_S16);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::uint16_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_U16);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::int32_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_S32);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::uint32_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_U32);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::int64_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_S64);
}
void CDebugVariable::RegisterIndexed(const char* c, std::uint8_t i, const char* n, std::uint64_t* v)
{
    RegisterIndexed(c, i, n, v, TYPE_U64);
}

bool CDebugVariable::Find(const char* class_name, const char* variable_name, std::uintptr_t& address,
                          std::uint8_t& type)
{
    class_name = OrEmpty(class_name);
    variable_name = OrEmpty(variable_name);
    const ClassMap& registry = Registry();
    const auto cls = registry.find(class_name);
    if (cls == registry.end()) {
        VRX_LOG_AT(134, DEBUG_VARIABLE_SOURCE_PATH, Log::Thread, Log::Error, "Invalid class name: %s", class_name);
        return false;
    }
    const auto var = cls->second.find(variable_name);
    if (var == cls->second.end()) {
        VRX_LOG_AT(51, DEBUG_VARIABLE_SOURCE_PATH, Log::Thread, Log::Error, "Invalid variable name: %s", variable_name);
        return false;
    }
    address = var->second.address;
    type = var->second.type;
    return true;
}

bool CDebugVariable::IsRegisteredRange(std::uintptr_t address, std::uint32_t size)
{
    if (size == 0U || address > UINTPTR_MAX - size) {
        return false;
    }
    for (const auto& [class_name, variables] : Registry()) {
        for (const auto& [variable_name, entry] : variables) {
            const std::uintptr_t begin = entry.address;
            const std::uint32_t length = TypeSize(entry.type);
            if (address >= begin && begin <= UINTPTR_MAX - length && address + size <= begin + length) {
                return true;
            }
        }
    }
    return false;
}

std::uint32_t CDebugVariable::TypeSize(std::uint8_t type)
{
    const TypeInfo* info = FindType(type);
    return info == nullptr ? 0U : info->size;
}

const char* CDebugVariable::TypeName(std::uint8_t type)
{
    const TypeInfo* info = FindType(type);
    return info == nullptr ? "?" : info->name;
}

std::uint8_t CDebugVariable::ParseTypeName(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    for (const auto& info : TYPES) {
        if (info.code <= TYPE_STR && EqualsNoCase(text, info.name)) {
            return info.code;
        }
    }
    return 0;
}

EStatus CDebugVariable::ResolveAddress(std::uint32_t count, const char* a1, const char* a2, const char* a3,
                                       const char* a4, std::uintptr_t& address, std::uint8_t& type,
                                       bool& read_permission)
{
    if (count == 0U) {
        return CmdStatus::WrongArgumentCount;
    }
    a1 = OrEmpty(a1);
    a2 = OrEmpty(a2);
    a3 = OrEmpty(a3);
    a4 = OrEmpty(a4);

    if (std::isdigit(static_cast<unsigned char>(a1[0])) != 0) {
        // A plain address: only with a type name, and never readable by right.
        errno = 0;
        const unsigned long long number = std::strtoull(a1, nullptr, 0);
        const bool overflow = errno == ERANGE || number > UINTPTR_MAX;
        if (!overflow && count == 2U) {
            const std::uint8_t code = ParseTypeName(a2);
            if (code != 0U) {
                address = static_cast<std::uintptr_t>(number);
                type = code;
                read_permission = false;
                return STATUS_SUCCESS;
            }
        }
        return CmdStatus::InvalidAddress;
    }

    if (count == 1U) {
        return CmdStatus::InvalidAddress;
    }
    address = 0;
    type = 0;
    Find(a1, a2, address, type);
    if (address == 0U || type == 0U) {
        return CmdStatus::InvalidAddress;
    }
    if (count == 2U) {
        read_permission = true;
        return STATUS_SUCCESS;
    }
    if (count == 3U || count == 4U) {
        const auto index = static_cast<std::int16_t>(std::strtol(a3, nullptr, 10));
        const std::uint32_t variable_size = TypeSize(type);
        if (count == 4U) {
            type = ParseTypeName(a4);
        }
        // An element of the named variable only: an index outside it would
        // reach whatever lies next to it.
        const std::uint32_t element_size = TypeSize(type);
        // (An unknown type name is the caller's to refuse.)
        if (element_size != 0U &&
            (index < 0 || static_cast<std::uint64_t>(index + 1) * element_size > variable_size)) {
            return CmdStatus::InvalidAddress;
        }
        address += static_cast<std::uintptr_t>(element_size) * static_cast<std::uintptr_t>(index);
        read_permission = true;
        return STATUS_SUCCESS;
    }
    return CmdStatus::InvalidAddress;
}

void CDebugVariable::ForEachListLine(const std::function<void(const std::string&)>& callback)
{
    for (const auto& [class_name, variables] : Registry()) {
        for (const auto& [variable_name, entry] : variables) {
            callback(class_name + "." + variable_name + "." + TypeName(entry.type) + "\r\n");
        }
    }
}

void CDebugVariable::PrintList(CCharBuf& buffer)
{
    for (const auto& [class_name, variables] : Registry()) {
        for (const auto& [variable_name, entry] : variables) {
            buffer.Write(class_name.c_str()).Write(".").Write(variable_name.c_str()).Write(".");
            buffer.Write(TypeName(entry.type)).Write("\r\n");
        }
    }
}
