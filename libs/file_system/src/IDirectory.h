// The flash file system's directory as its users see it: existence checks,
// deletion and the start-up repair. Names are compared over their first 32
// characters, case-sensitive.
#pragma once

#include "EStatus.h"

class CCharBuf;
class CCommandList;

class IDirectory
{
public:
    virtual ~IDirectory() = default;

    // Resolves what a power loss can leave behind (run once at start-up).
    virtual void CheckAndRepair() = 0;
    // 0 when a committed or rollover file of that name exists, 2 when not,
    // 1 when the directory cannot be read.
    virtual EStatus Exists(const char* name) = 0;
    virtual EStatus ExistsLoaded(const char* name) = 0;
    // Deletes the committed file of that name: 0, 2 none, 1 unreadable
    // directory or file open, 22 erase failed.
    virtual EStatus Delete(const char* name) = 0;
    virtual EStatus DeleteLoaded(const char* name) = 0;
    // Prints the geometry and every entry; 1 when the directory cannot be read.
    virtual EStatus Dump(CCharBuf& reply) = 0;
    // One line per committed file with its version text; 1 when unreadable.
    virtual EStatus ListVersions(CCharBuf& reply) = 0;
    // FLASH.ERASE, FLASH.ERASETEST* and FLASH.READ.
    virtual void RegisterCommands(CCommandList& list) = 0;
};
