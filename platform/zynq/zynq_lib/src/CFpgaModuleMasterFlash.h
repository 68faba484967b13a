// The flash command interface of a module master: a command register, a
// status register and two 256-byte buffers in a register window, through which
// the control board drives the serial flash of the remote board. The "active"
// flag is set while flash access is granted.
#pragma once

#include <cstdint>

#include "CMutex.h"
#include "EStatus.h"

class CFpgaModule;

class CFpgaModuleMasterFlash
{
public:
    // Status register bits.
    static constexpr std::uint32_t STATUS_ACTIVE = 1u << 0;
    static constexpr std::uint32_t STATUS_CMD_BUSY = 1u << 16;
    static constexpr std::uint32_t STATUS_RFI_BUSY = 1u << 19;
    static constexpr std::uint32_t STATUS_COMMAND_ERROR = 0x7800000u;
    static constexpr std::uint32_t STATUS_TIMEOUT = 1u << 27;

    explicit CFpgaModuleMasterFlash(CFpgaModule& window) : m_window(window) {}
    virtual ~CFpgaModuleMasterFlash() = default;
    CFpgaModuleMasterFlash(const CFpgaModuleMasterFlash&) = delete;
    CFpgaModuleMasterFlash& operator=(const CFpgaModuleMasterFlash&) = delete;

    virtual std::uint32_t WriteBufferOffset() const { return 0x200; }
    virtual std::uint32_t ReadBufferOffset() const { return 0x300; }
    virtual std::uint32_t StatusRegisterOffset() const { return 0x28; }
    virtual std::uint32_t CommandRegisterOffset() const { return 0x2C; }

    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    vrx::CMutex& GetLock() { return m_mutex; }

    std::uint32_t ReadStatus();
    // Sets or clears status bit 0 by read-modify-write.
    void SetInterfaceEnable(bool enable);

    // Writes the command, waits until ready; 1 for a command error or a
    // flash that stays busy.
    EStatus SendCommand(std::uint32_t command);
    // 1 while the interface is not active or on a command error, 125 on a
    // time-out.
    EStatus WaitUntilReady();

    // Bytes as 32-bit words from the write buffer's start; a partial last
    // word is padded with the erased value 0xFF.
    void LoadWriteBuffer(const std::uint8_t* data, std::uint32_t length);
    void WriteArgument(std::uint32_t argument);
    void ReadReadBuffer(std::uint8_t* destination, std::uint32_t length);

private:
    CFpgaModule& m_window;
    std::uint8_t m_active = 0;
    vrx::CMutex m_mutex;
};

// The power board's command interface, in the control board's window at 0x2C00.
class CFpgaRmmFlash : public CFpgaModuleMasterFlash
{
public:
    using CFpgaModuleMasterFlash::CFpgaModuleMasterFlash;
};

// A smart feedback adapter's command interface, in its external module window.
class CFpgaEmmFlash : public CFpgaModuleMasterFlash
{
public:
    using CFpgaModuleMasterFlash::CFpgaModuleMasterFlash;
};
