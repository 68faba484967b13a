// The FPGA side of a module-master block: the control, request, address and
// data registers through which the control board reaches a remote board over
// a serial link. Each operation is one 32-bit access of the register space;
// the derived blocks give their register offsets and auxiliary bits.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaGeneralPurposeDouble;

class IFpgaModuleMaster
{
public:
    // Offsets of the block's registers from its base.
    struct SRegisterMap
    {
        std::uint32_t control;
        std::uint32_t request;
        std::uint32_t request_address;
        std::uint32_t write_data;
        std::uint32_t read_data;
    };

    // Control and request register bits shared by every block.
    static constexpr std::uint32_t CONTROL_LINK_ENABLE = 1u << 0;
    static constexpr std::uint32_t CONTROL_RUN_ENABLE = 1u << 1;
    static constexpr std::uint32_t CONTROL_LINK_UP = 1u << 24;
    static constexpr std::uint32_t REQUEST_BYTE_ENABLES = 0xFu;
    static constexpr std::uint32_t REQUEST_START = 1u << 4;
    static constexpr std::uint32_t REQUEST_ERROR = 1u << 16;

    IFpgaModuleMaster(std::uint16_t instance, std::uint32_t base, CFpgaGeneralPurposeDouble& fpga,
                      const SRegisterMap& registers)
        : m_instance(instance), m_base(base), m_fpga(fpga), m_registers(registers)
    {
    }
    virtual ~IFpgaModuleMaster() = default;
    IFpgaModuleMaster(const IFpgaModuleMaster&) = delete;
    IFpgaModuleMaster& operator=(const IFpgaModuleMaster&) = delete;

    virtual const char* GetName() const = 0;
    virtual void SetLinkEnable(bool enable);
    virtual bool IsLinkEnabled();
    virtual void SetRunEnable(bool enable);
    virtual bool IsRunEnabled();
    virtual bool IsLinkUp();
    virtual void SetByteEnables(std::uint8_t value);
    virtual std::uint8_t GetByteEnables();
    virtual void StartRequest();
    virtual bool IsRequestBusy();
    virtual bool IsRequestError();
    virtual void RetryRequest();
    virtual void SetRequestAddress(std::uint32_t address);
    virtual std::uint32_t GetRequestAddress();
    virtual void SetWriteData(std::uint32_t value);
    virtual std::uint32_t GetWriteData();
    virtual void SetReadData(std::uint32_t value);
    virtual std::uint32_t GetReadData();
    virtual EStatus SetAuxiliaryBit(bool set) = 0;
    virtual bool IsAuxiliaryBitClear() = 0;
    virtual EStatus SetAuxiliaryField(std::uint8_t value) = 0;
    virtual std::uint8_t GetAuxiliaryField() = 0;

    std::uint16_t GetInstance() const { return m_instance; }
    std::uint32_t GetBase() const { return m_base; }

protected:
    CFpgaGeneralPurposeDouble& Fpga() { return m_fpga; }
    std::uint32_t RequestRegister() const { return m_base + m_registers.request; }

private:
    void SetOrClear(std::uint32_t offset, std::uint32_t bits, bool set);

    std::uint16_t m_instance;
    std::uint32_t m_base;
    CFpgaGeneralPurposeDouble& m_fpga;
    SRegisterMap m_registers;
};
