// The memory-backed general-purpose FPGA register space: the firmware reads a
// read bank and writes a write bank, and every firmware write is announced to
// the observers of the write notifier. Simulations answer through the Sim...
// operations, which write the read bank and read the write bank silently.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CFpgaGeneralPurposeDouble.h"
#include "CFpgaMemoryBank.h"
#include "CFpgaWriteNotifier.h"
#include "CNotifier.h"

class CFpgaGeneralPurposeFake : public CFpgaGeneralPurposeDouble
{
public:
    static constexpr std::size_t BANK_SIZE = 0x400000;  // 4 MiB
    static constexpr std::size_t MAX_OBSERVERS = 20;

    // Value-type codes of a write (the debug-variable type codes).
    enum EWriteType : std::uint8_t
    {
        WRITE_U8 = 2,
        WRITE_S16 = 3,
        WRITE_U16 = 4,
        WRITE_S32 = 5,
        WRITE_U32 = 6,
        WRITE_S64 = 7,
        WRITE_U64 = 8,
        WRITE_BLOCK = 11
    };

    // One firmware write: byte offset, value type and the value widened to 64
    // bits (signed 32-bit values sign-extended, the others zero-extended;
    // 0 for a block).
    struct WriteNotification
    {
        std::uint32_t address;
        std::uint8_t type;
        std::uint64_t value;
    };

    CFpgaGeneralPurposeFake() = default;
    CFpgaGeneralPurposeFake(const CFpgaGeneralPurposeFake&) = delete;
    CFpgaGeneralPurposeFake& operator=(const CFpgaGeneralPurposeFake&) = delete;

    // Attaches a write observer; false when the target is already attached or
    // 20 observers are attached.
    template <typename T>
    bool Attach(T& target, void (T::*handler)(WriteNotification))
    {
        return AttachWriteObserver(m_notifier, target, handler);
    }
    // Removes the write observer of the target; false when it has none.
    bool Detach(const void* target) { return DetachWriteObserver(m_notifier, target); }
    std::size_t ObserverCount() const { return m_notifier.GetCount(); }

    void WriteBlock(std::uint32_t address, const void* source, std::uint32_t length) override;
    void ReadBlock(void* destination, std::uint32_t address, std::uint32_t length) override;
    std::uint8_t Read8(std::uint32_t address) override;
    void Write8(std::uint32_t address, std::uint8_t value) override;
    std::uint16_t Read16(std::uint32_t address) override;
    void Write16(std::uint32_t address, std::uint16_t value) override;
    void SetBits16(std::uint32_t address, std::uint16_t mask) override;
    void ClearBits16(std::uint32_t address, std::uint16_t mask) override;
    bool TestBits16(std::uint32_t address, std::uint16_t mask) override;
    std::int16_t ReadS16(std::uint32_t address) override;
    void WriteS16(std::uint32_t address, std::int16_t value) override;
    std::uint32_t Read32(std::uint32_t address) override;
    void Write32(std::uint32_t address, std::uint32_t value) override;
    void SetBits32(std::uint32_t address, std::uint32_t mask) override;
    void ClearBits32(std::uint32_t address, std::uint32_t mask) override;
    void ModifyBits32(std::uint32_t address, std::uint32_t mask, std::uint32_t value) override;
    bool TestBits32(std::uint32_t address, std::uint32_t mask) override;
    std::int32_t ReadS32(std::uint32_t address) override;
    void WriteS32(std::uint32_t address, std::int32_t value) override;
    std::uint64_t Read64(std::uint32_t address) override;
    void Write64(std::uint32_t address, std::uint64_t value) override;
    std::int64_t ReadS64(std::uint32_t address) override;
    void WriteS64(std::uint32_t address, std::int64_t value) override;

    void SimWrite8(std::uint32_t address, std::uint8_t value) override;
    std::uint8_t SimRead8(std::uint32_t address) override;
    void SimWrite16(std::uint32_t address, std::uint16_t value) override;
    std::uint16_t SimRead16(std::uint32_t address) override;
    void SimWriteS16(std::uint32_t address, std::int16_t value) override;
    std::int16_t SimReadS16(std::uint32_t address) override;
    void SimWrite32(std::uint32_t address, std::uint32_t value) override;
    // Sets what the firmware reads from `length` bytes at `address` in one
    // copy; a block that does not fit changes nothing.
    void SimWriteBlock(std::uint32_t address, const void* source, std::uint32_t length);
    std::uint32_t SimRead32(std::uint32_t address) override;
    void SimWriteS32(std::uint32_t address, std::int32_t value) override;
    std::int32_t SimReadS32(std::uint32_t address) override;
    void SimWrite64(std::uint32_t address, std::uint64_t value) override;
    std::uint64_t SimRead64(std::uint32_t address) override;
    void SimWriteS64(std::uint32_t address, std::int64_t value) override;
    std::int64_t SimReadS64(std::uint32_t address) override;

private:
    using Bank = CFpgaMemoryBank<BANK_SIZE>;

    // Stores into the write bank and announces the write; a write that does
    // not fit inside the bank is dropped unannounced.
    template <typename T>
    void FirmwareWrite(std::uint32_t address, T value, std::uint8_t type, std::uint64_t widened)
    {
        if (m_writeBank.Store(address, value)) {
            m_notifier.Notify(WriteNotification{address, type, widened});
        }
    }

    Bank m_readBank;
    Bank m_writeBank;
    CNotifier<WriteNotification, MAX_OBSERVERS> m_notifier;
};
