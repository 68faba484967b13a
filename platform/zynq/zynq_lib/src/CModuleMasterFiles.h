// Named files in the serial flash of a remote or external module: each name is
// bound to a fixed area by the module's file table, and the content shows
// where a file ends (the erased state 0xFF follows it). Reads, writes and
// erases go through the module's flash; the caller brackets them with
// BeginFileAccess and the restore that it describes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EStatus.h"

class CModuleMasterFlash;
class CProgressNotifier;

class CModuleMasterFiles
{
public:
    explicit CModuleMasterFiles(CModuleMasterFlash& flash) : m_flash(flash) {}
    virtual ~CModuleMasterFiles() = default;
    CModuleMasterFiles(const CModuleMasterFiles&) = delete;
    CModuleMasterFiles& operator=(const CModuleMasterFiles&) = delete;

    // The first entry of that name: 2 when there is none.
    EStatus FindFile(const std::string& name, std::uint32_t& size, std::uint32_t& address) const;
    // Reads the file into `data`: with `image` up to its last byte that is not
    // 0xFF, otherwise a parameter file up to its end byte and checksum.
    // 2 unknown name, 1 read failure, empty area or no end marker.
    virtual EStatus ReadFile(const std::string& name, std::vector<std::uint8_t>& data, CProgressNotifier* progress,
                             bool image);
    // Erases the sectors the data needs and programs it from the area's
    // start. 2 unknown name, 3 longer than the area, the erase status, or 1
    // when programming failed.
    virtual EStatus WriteFile(const std::string& name, const std::uint8_t* data, std::uint32_t length,
                              CProgressNotifier* progress);
    // Erases the whole area of the file; 2 for an unknown name.
    EStatus EraseFile(const std::string& name, CProgressNotifier* progress);

    // Grants flash access and switches to the resident image when the
    // operational one runs. To end the bracket: reconfigure into the
    // operational image unless WasResidentAtBegin, end flash access unless
    // WasAccessActiveAtBegin.
    EStatus BeginFileAccess();
    // Ends the bracket opened by BeginFileAccess, restoring the image and the
    // access state found then; the first failure is returned.
    EStatus EndFileAccess();
    bool WasResidentAtBegin() const { return m_resident_at_begin != 0; }
    bool WasAccessActiveAtBegin() const { return m_access_active_at_begin != 0; }

    CModuleMasterFlash& GetFlash() { return m_flash; }

private:
    EStatus EraseSectors(std::uint32_t address, std::uint32_t length, CProgressNotifier* progress);

    CModuleMasterFlash& m_flash;
    std::uint8_t m_resident_at_begin = 0;
    std::uint8_t m_access_active_at_begin = 0;
};
