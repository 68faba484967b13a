// The housekeeping block of an FPGA: a register window whose registers the
// hardware interface reads (board identification and start registers).
#pragma once

class CFpgaModule;

class CFpgaHousekeeping
{
public:
    explicit CFpgaHousekeeping(CFpgaModule& window) : m_window(window) {}
    virtual ~CFpgaHousekeeping() = default;
    CFpgaHousekeeping(const CFpgaHousekeeping&) = delete;
    CFpgaHousekeeping& operator=(const CFpgaHousekeeping&) = delete;

    CFpgaModule& GetWindow() { return m_window; }

private:
    CFpgaModule& m_window;
};
