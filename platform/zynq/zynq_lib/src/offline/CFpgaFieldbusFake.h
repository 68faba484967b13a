// The memory-backed fieldbus controller memory: a read bank the firmware
// reads, a write bank it writes, and a notifier of firmware writes (address and
// type only). An access that does not fit inside a bank reads 0 and writes
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CFpgaFieldbusDouble.h"
#include "CFpgaMemoryBank.h"
#include "CFpgaWriteNotifier.h"
#include "CNotifier.h"

class CFpgaFieldbusFake : public CFpgaFieldbusDouble
{
public:
    static constexpr std::size_t BANK_SIZE = 0x400000;  // 4 MiB
    static constexpr std::size_t MAX_OBSERVERS = 5;
    static constexpr std::uint32_t CONTROL_ADDRESS = 0x1000;

    // One firmware write: byte offset and value type (2 byte, 4 16-bit,
    // 6 32-bit).
    struct WriteNotification
    {
        std::uint32_t address;
        std::uint8_t type;
    };

    CFpgaFieldbusFake() = default;
    CFpgaFieldbusFake(const CFpgaFieldbusFake&) = delete;
    CFpgaFieldbusFake& operator=(const CFpgaFieldbusFake&) = delete;

    template <typename T>
    bool Attach(T& target, void (T::*handler)(WriteNotification))
    {
        return AttachWriteObserver(m_notifier, target, handler);
    }

    void WriteControl(std::uint16_t value) override;
    std::uint16_t ReadControl() override;
    void Write8(std::uint32_t address, std::uint8_t value) override;
    std::uint8_t Read8(std::uint32_t address) override;
    std::uint16_t Read16(std::uint32_t address) override;
    std::uint32_t Read32(std::uint32_t address) override;
    void Write16(std::uint32_t address, std::uint16_t value) override;
    void Write32(std::uint32_t address, std::uint32_t value) override;
    // Whole 32-bit words first, then the remaining 0 to 3 bytes one at a time.
    void WriteBlock(std::uint32_t address, const void* source, std::uint32_t length) override;
    void ReadBlock(void* destination, std::uint32_t address, std::uint32_t length) override;
    // Nothing to commit or arm in memory.
    void Commit() override {}
    std::uint32_t ArmProcessData() override { return 0; }

    void SimWrite8(std::uint32_t address, std::uint8_t value) override;
    void SimWrite16(std::uint32_t address, std::uint16_t value) override;
    void SimWrite32(std::uint32_t address, std::uint32_t value) override;
    std::uint16_t SimRead16(std::uint32_t address) override;
    std::uint8_t SimRead8(std::uint32_t address) override;
    std::uint32_t SimRead32(std::uint32_t address) override;

private:
    using Bank = CFpgaMemoryBank<BANK_SIZE>;

    template <typename T>
    void FirmwareWrite(std::uint32_t address, T value, std::uint8_t type)
    {
        if (m_writeBank.Store(address, value)) {
            m_notifier.Notify(WriteNotification{address, type});
        }
    }

    Bank m_readBank;
    Bank m_writeBank;
    CNotifier<WriteNotification, MAX_OBSERVERS> m_notifier;
};
