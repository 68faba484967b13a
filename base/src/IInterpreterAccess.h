// What the interpreter's memory-access keywords (DRV.MEM, DRV.MEMADDR,
// DRV.MEMDATA) and the feedback password keyword (DRV.PWDFB) need of it: the
// caller's role, the selected memory target and the protection state.
#pragma once

#include <cstdint>
#include <string>

#include "EStatus.h"

class CCharBuf;

class IInterpreterAccess
{
public:
    // The debug variable DRV.MEMADDR selected for DRV.MEMDATA.
    struct SMemoryState
    {
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        std::uint8_t read_permit = 0;
        std::string text;
    };

    virtual ~IInterpreterAccess() = default;

    // The role level of the current user (0 none, 1 Maintainer, 2 Production,
    // 3 SuperUser). Runs on service_thread.
    virtual std::uint8_t GetRoleLevel() const = 0;

    virtual SMemoryState& MemoryState() = 0;
    // Resolves a variable reference ("class.member[.index[.type]]") into a
    // target inside a registered debug variable.
    virtual EStatus ResolveMemoryTarget(const char* reference, std::uintptr_t& address, std::uint8_t& type,
                                        bool& read_permission) const = 0;
    // Prints the value of the selected target.
    virtual EStatus PrintMemoryValue(CCharBuf& buffer) = 0;

    virtual bool IsFeedbackProtected() const = 0;
    virtual void SetFeedbackProtected(bool active) = 0;
    virtual const std::string& GetUnlockWord() const = 0;
    virtual const std::string& GetRelockWord() const = 0;

protected:
    IInterpreterAccess() = default;
    IInterpreterAccess(const IInterpreterAccess&) = default;
    IInterpreterAccess& operator=(const IInterpreterAccess&) = default;
};
