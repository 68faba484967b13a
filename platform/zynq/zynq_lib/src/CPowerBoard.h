// The control board's view of the power board, a remote FPGA module behind
// the remote module master: its two ADC blocks, its serial flash with the
// sector layout, the cyclic writes the link sends it, the monitor
// configuration and the power-board keywords.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "CADCOctalModule.h"
#include "CFpgaHousekeeping.h"
#include "CFpgaModuleMasterModule.h"
#include "CModuleMasterFlash.h"
#include "CMutex.h"
#include "PowerBoardFlashDefinitions.h"

class CCharBuf;
class CCommandList;
class CFpgaCyclicFake;
class CFpgaRmmFlash;
class CRemoteModuleMaster;

class CPowerBoard
{
public:
    static constexpr const char* SOURCE_PATH = "platform/zynq/zynq_lib/src/CPowerBoard";
    static constexpr std::uint32_t MONITOR_CHANNELS = 6;
    // Dump choices besides a sector number.
    static constexpr std::uint32_t CHOICE_RESIDENT = 100;
    static constexpr std::uint32_t CHOICE_OPERATIONAL = 101;
    static constexpr std::uint32_t CHOICE_FACTORY_EDS = 102;
    static constexpr std::uint32_t CHOICE_UPDATEABLE_EDS = 103;
    static constexpr std::uint32_t CHOICE_ENTIRE = 255;

    // The six gate-drive delay registers, in the order of the description's
    // delays (UH, VH, WH, UL, VL, WL).
    static constexpr std::size_t GATE_DRIVE_REGISTER_COUNT = 6;
    static constexpr std::array<std::uint32_t, GATE_DRIVE_REGISTER_COUNT> GATE_DRIVE_REGISTERS{
        0x2C00, 0x2C04, 0x2C08, 0x2C0C, 0x2C10, 0x2C14};

    CPowerBoard(CRemoteModuleMaster& master, CFpgaRmmFlash& flash_interface, CFpgaCyclicFake& cyclic);
    ~CPowerBoard();
    CPowerBoard(const CPowerBoard&) = delete;
    CPowerBoard& operator=(const CPowerBoard&) = delete;

    // Layout 1 when the identifier without the resident bits is 41, else 0.
    void SelectFlashLayout(std::uint32_t fpga_identifier);
    void SetFlashLayout(std::uint32_t layout);
    const PowerBoardFlashDefinitions& GetFlashLayout() const { return *m_layout; }

    EStatus ConfigureCyclicWrites();
    EStatus StartCyclicData();
    // Takes the modes from the factory "Features" (bit 0 parallel, bit 1
    // dual) and compares the parallel mode with the board's pin strap;
    // a mismatch, or both modes at once, sets STATUS_PARALLEL_MISMATCH.
    void CheckParallelMode(std::uint32_t features);
    static constexpr std::uint32_t STATUS_PARALLEL_MISMATCH = 0x4;
    static constexpr std::uint32_t PIN_STRAP_REGISTER = 0x1018;

    // Monitor channels 0-7: byte lanes of the registers 0x1800 and 0x1808.
    EStatus ReadMonitorConfig(std::uint32_t channel, std::uint8_t& value);
    EStatus WriteMonitorConfig(std::uint8_t value, std::uint32_t channel);

    // Dumps a sector or an area of the flash into the output; 9 for an
    // unknown choice.
    EStatus DumpFlash(CCharBuf& out, std::uint32_t choice);
    // Erases a sector (not below the operational image) or an area; 9 for
    // an unknown choice.
    EStatus EraseFlash(std::uint32_t choice);
    // The check run before any flash maintenance (by default it allows it).
    void SetFlashAccessCheck(std::function<EStatus()> check) { m_flash_access_check = std::move(check); }

    void RegisterCommands(CCommandList& list);

    CADCOctalModule& GetAdc(std::uint32_t index) { return index == 0 ? m_adc1 : m_adc2; }
    CModuleMasterFlash& GetFlash() { return m_flash; }
    CFpgaHousekeeping& GetHousekeeping() { return m_housekeeping; }
    // Writes each delay, sign-extended to 32 bits, into its gate-drive
    // register through the board's window; the first failure ends it.
    EStatus WriteGateDriveDelays(const std::array<std::int8_t, GATE_DRIVE_REGISTER_COUNT>& delays);
    // The power board's lock: held around a read-modify-write of a power-board
    // register and by the monitor-configuration reads.
    vrx::CMutex& GetLock() { return m_monitor_mutex; }
    // A power-board register read under the board's lock (0 when it fails),
    // and a write of the lanes selected by the byte enables (right-aligned
    // data, as the monitor-configuration writes).
    EStatus ReadRegister(std::uint32_t address, std::uint32_t& value);
    EStatus WriteRegisterLanes(std::uint32_t address, std::uint32_t value, std::uint8_t lanes);
    // The scaled value of a channel of ADC block 1 in millivolts.
    EStatus GetVoltage(std::uint32_t channel, std::uint32_t& value);
    EStatus GetRawAdc(std::uint32_t channel, std::uint32_t& value);

    std::uint8_t m_is_parallel_mode = 0;
    std::uint8_t m_is_dual_mode = 0;
    std::uint32_t m_status_flags = 0;
    std::uint8_t m_comm_up = 1;

private:
    // Begins flash access and switches to the resident image; tells whether
    // the resident image was running already.
    EStatus BeginMaintenance(bool& resident_at_begin);
    void EndMaintenance(bool resident_at_begin);
    bool AreaOfChoice(std::uint32_t choice, std::uint32_t& address, std::uint32_t& size) const;
    EStatus PrintDumpChoices(CCharBuf& out);
    EStatus PrintEraseChoices(CCharBuf& out);

    CADCOctalModule m_adc1;
    CADCOctalModule m_adc2;
    CModuleMasterFlash m_flash;
    CRemoteModuleMaster& m_master;
    CFpgaRmmModule m_window;
    CFpgaHousekeeping m_housekeeping{m_window};
    CFpgaCyclicFake& m_cyclic;
    std::array<std::uint16_t, MONITOR_CHANNELS> m_monitor_indices{40, 41, 42, 43, 44, 45};
    vrx::CMutex m_monitor_mutex{false};
    std::uint32_t m_last_read_word = 0;
    std::unique_ptr<PowerBoardFlashDefinitions> m_layout;
    std::function<EStatus()> m_flash_access_check = [] { return EStatus{STATUS_SUCCESS}; };
};
