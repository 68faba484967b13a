// The fieldbus controller's memory as the firmware sees it. Addresses are
// byte offsets.
#pragma once

#include <cstdint>

class CFpgaFieldbusDouble
{
public:
    virtual ~CFpgaFieldbusDouble() = default;

    virtual void WriteControl(std::uint16_t value) = 0;
    virtual std::uint16_t ReadControl() = 0;
    virtual void Write8(std::uint32_t address, std::uint8_t value) = 0;
    virtual std::uint8_t Read8(std::uint32_t address) = 0;
    virtual std::uint16_t Read16(std::uint32_t address) = 0;
    virtual std::uint32_t Read32(std::uint32_t address) = 0;
    virtual void Write16(std::uint32_t address, std::uint16_t value) = 0;
    virtual void Write32(std::uint32_t address, std::uint32_t value) = 0;
    virtual void WriteBlock(std::uint32_t address, const void* source, std::uint32_t length) = 0;
    virtual void ReadBlock(void* destination, std::uint32_t address, std::uint32_t length) = 0;
    // Ends a group of register accesses (the EtherCAT state machine commits
    // after reading the AL registers and after its handler ran).
    virtual void Commit() = 0;
    // Prepares the process-data transfer once SyncManager 2 was found valid;
    // answers 0.
    virtual std::uint32_t ArmProcessData() = 0;

    // Simulator side: writes change what the firmware reads, reads return what
    // the firmware wrote.
    virtual void SimWrite8(std::uint32_t, std::uint8_t) {}
    virtual void SimWrite16(std::uint32_t, std::uint16_t) {}
    virtual void SimWrite32(std::uint32_t, std::uint32_t) {}
    virtual std::uint16_t SimRead16(std::uint32_t) { return 0; }
    virtual std::uint8_t SimRead8(std::uint32_t) { return 0; }
    virtual std::uint32_t SimRead32(std::uint32_t) { return 0; }
};
