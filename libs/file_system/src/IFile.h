// A stored file as components see it: open in a mode, read and write bytes,
// commit or cancel, read text line by line. Results are status codes: 0
// success, 1 unsupported, 2 not found or not openable, 6 size 0, 22 commit or
// delete failed on flash, 111 outside the file or buffer too small, 113 not
// open or read-only.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCharBuf;
class IBlockDevice;
class CProgressNotifier;
class CSectorList;

class IFile
{
public:
    enum EMode : std::uint8_t
    {
        ModeRead = 0,           // a committed file; with verify its data checksum must match
        ModeUnsupported = 1,
        ModeRollover = 2,       // rollover file of the set size (at least 3 sectors)
        ModeRollover2Sectors = 3,
        ModeWriteNew = 4        // a new version of the set size
    };

    // Reads a text file line by line through caller-supplied buffers.
    class FgetsContext
    {
    public:
        virtual ~FgetsContext() = default;
        // The next line (with its line end, if any) or null.
        virtual char* Fgets(IFile& file, std::uint32_t file_size) = 0;
    };

    virtual ~IFile() = default;

    virtual EStatus OpenWithSectors(std::uint8_t mode, std::uint32_t size, const CSectorList& sectors, bool verify) = 0;
    virtual EStatus OpenWithSize(std::uint8_t mode, std::uint32_t size, bool verify) = 0;
    virtual EStatus Open(std::uint8_t mode, bool verify) = 0;
    virtual bool IsOpen() const = 0;
    virtual EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) = 0;
    virtual EStatus Write(std::uint32_t offset, const void* data, std::uint32_t count) = 0;
    virtual EStatus GetSize(std::uint32_t& size) const = 0;
    virtual EStatus GetName(char* buffer, std::uint32_t length) const = 0;
    virtual EStatus GetVersion(char* buffer, std::uint32_t length) const = 0;
    virtual EStatus GetSectorList(CSectorList& sectors) const = 0;
    virtual EStatus Delete() = 0;
    // Prints the committed file's bytes as text into the reply.
    virtual EStatus PrintContents(CCharBuf& reply) = 0;
    // Commits (cancel false) or throws away (cancel true) what was written.
    virtual EStatus Close(bool cancel) = 0;
    virtual EStatus Exists() = 0;
    virtual void SetDevice(IBlockDevice& device) = 0;
    virtual void SetProgressNotifier(CProgressNotifier* notifier) = 0;
    virtual char* Fgets(FgetsContext& context) = 0;
    // A new line-reading context over the caller's buffers; the caller owns it.
    virtual FgetsContext* NewFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer,
                                          std::uint32_t line_size) = 0;
};
