// The serial flash of a remote module (the power board) or an external module
// (a smart feedback adapter): it owns the flash driver, grants and ends flash
// access, switches the module's FPGA between its resident and operational
// images (telling the observers about each switch), keeps the module's file
// table and prints its memory map. The flash is usable only while the
// resident image runs and access is granted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CNotifier.h"
#include "EStatus.h"

class CCharBuf;
class CFpgaModuleMasterFlash;
class CModuleMaster;
class CModuleMasterFlashDriver;
class CProgressNotifier;

class CModuleMasterFlash
{
public:
    // The image a reconfiguration starts.
    enum ReconfigureType : std::uint8_t
    {
        Resident = 0,
        Operational = 1
    };

    struct SFileEntry
    {
        std::string name;
        std::uint32_t size = 0;
        std::uint32_t address = 0;
        std::uint8_t valid = 0;
    };

    // Status flags: a reconfiguration into that image failed.
    static constexpr std::uint32_t FLAG_RESIDENT_FAILED = 0x1000;
    static constexpr std::uint32_t FLAG_OPERATIONAL_FAILED = 0x2000;
    // Identifier bits that mean the resident image runs.
    static constexpr std::uint32_t RESIDENT_BITS = 0xB000;
    static constexpr std::size_t OBSERVER_CAPACITY = 4;

    CModuleMasterFlash(CModuleMaster& master, CFpgaModuleMasterFlash& command_interface);
    virtual ~CModuleMasterFlash();
    CModuleMasterFlash(const CModuleMasterFlash&) = delete;
    CModuleMasterFlash& operator=(const CModuleMasterFlash&) = delete;

    // The driver's Initialize; a failure is logged and returned.
    EStatus InitializeFlashDriver();
    // Stops the cyclic transfer, waits for the service channel (125 on a
    // time-out) and marks the command interface active.
    EStatus BeginFlashAccess();
    void EndFlashAccess();
    // Unlock, reconfigure command, end of flash access, observers; judged by
    // the identifier the observers leave (10 when it does not show the target).
    EStatus Reconfigure(ReconfigureType target, bool hard);
    EStatus ReconfigureResident();
    // With a fallback into the resident image when the operational one fails.
    EStatus ReconfigureOperational();
    // The observer runs on the thread that reconfigures. False when four are
    // registered.
    bool RegisterReconfigureObserver(std::function<void(ReconfigureType)> observer);

    // Programs file data; a failure is logged and returned.
    EStatus WriteFile(std::uint32_t address, const void* data, std::uint32_t size, CProgressNotifier* progress);
    void SetFileValid(const std::string& name, bool valid);
    EStatus PrintMemoryMap(CCharBuf& out, const char* title, std::uint32_t sector_size, std::uint32_t total_sectors);

    bool IsResidentRunning() const;
    bool IsAccessActive() const;
    std::uint32_t GetFpgaIdentifier() const { return m_fpga_identifier; }
    void SetFpgaIdentifier(std::uint32_t identifier) { m_fpga_identifier = identifier; }
    std::uint32_t GetStatusFlags() const { return m_status_flags; }
    // The owner has turned the failure flags into faults and clears them.
    void ClearStatusFlags() { m_status_flags = 0; }
    std::vector<SFileEntry>& GetFileTable() { return m_file_table; }
    CModuleMasterFlashDriver& GetDriver() { return *m_driver; }
    CModuleMaster& GetModuleMaster() { return m_master; }

private:
    CModuleMaster& m_master;
    CFpgaModuleMasterFlash& m_interface;
    std::unique_ptr<CModuleMasterFlashDriver> m_driver;
    std::uint32_t m_status_flags = 0;
    CNotifier<ReconfigureType, OBSERVER_CAPACITY> m_reconfigure_notifier;
    std::vector<SFileEntry> m_file_table;
    std::uint32_t m_fpga_identifier = 0;
};
