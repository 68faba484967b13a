// Registry of member variables exposed for diagnosis: each entry is an
// address with a type code, named by class and member. Registration only
// takes effect while the drive core has switched it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "EStatus.h"

class CCharBuf;

class CDebugVariable
{
public:
    // Type codes of the entries (and of the memory-access keywords).
    static constexpr std::uint8_t TYPE_S8 = 1;
    static constexpr std::uint8_t TYPE_U8 = 2;
    static constexpr std::uint8_t TYPE_S16 = 3;
    static constexpr std::uint8_t TYPE_U16 = 4;
    static constexpr std::uint8_t TYPE_S32 = 5;
    static constexpr std::uint8_t TYPE_U32 = 6;
    static constexpr std::uint8_t TYPE_S64 = 7;
    static constexpr std::uint8_t TYPE_U64 = 8;
    static constexpr std::uint8_t TYPE_STR = 9;
    static constexpr std::uint8_t TYPE_FLT = 13;
    static constexpr std::uint8_t TYPE_DBL = 14;

    // The registration switch; off at program start.
    static void EnableRegistration();
    static bool IsRegistrationEnabled();
    // Empties the registry and switches registration off (drive core teardown).
    static void Reset();

    static void Register(const char* class_name, const char* variable_name, void* address, std::uint8_t type);
    // Instance 1 registers under the class name, any other instance under the
    // class name followed by the instance in decimal.
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                void* address, std::uint8_t type);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name, bool* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::int8_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::uint8_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::int16_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::uint16_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::int32_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::uint32_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::int64_t* v);
    static void RegisterIndexed(const char* class_name, std::uint8_t instance, const char* variable_name,
                                std::uint64_t* v);

    // Looks an entry up. Unknown names are logged and leave the outputs as
    // the caller set them. Answers whether the entry was found.
    static bool Find(const char* class_name, const char* variable_name, std::uintptr_t& address,
                     std::uint8_t& type);

    // True when the bytes [address, address + size) lie inside one registered
    // variable (size 0 is never inside).
    static bool IsRegisteredRange(std::uintptr_t address, std::uint32_t size);

    static std::uint32_t TypeSize(std::uint8_t type);
    // "S8" .. "DBL", "?" for an unknown code.
    static const char* TypeName(std::uint8_t type);
    // Case-insensitive "S8" .. "STR"; 0 for anything else.
    static std::uint8_t ParseTypeName(const char* text);

    // Resolves the parts of a variable reference (class.member[.index[.type]]
    // or a numeric address with a type name). Answers 0, 91 or 145.
    static EStatus ResolveAddress(std::uint32_t count, const char* a1, const char* a2, const char* a3,
                                  const char* a4, std::uintptr_t& address, std::uint8_t& type,
                                  bool& read_permission);

    // Calls the callback with one listing line per entry ("class.member.TYPE\r\n"),
    // classes and members in order.
    static void ForEachListLine(const std::function<void(const std::string&)>& callback);
    // Writes those lines into the buffer (the DRV.MEMLIST listing).
    static void PrintList(CCharBuf& buffer);
};
