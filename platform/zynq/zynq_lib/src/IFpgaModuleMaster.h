// The FPGA side of a module-master block: the control, request, address and
// data registers through which the control board reaches a remote board over
// a serial link. Each operation is one 32-bit access of the register space.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaGeneralPurposeDouble;

class IFpgaModuleMaster
{
public:
    IFpgaModuleMaster(std::uint16_t instance, std::uint32_t base, CFpgaGeneralPurposeDouble& fpga)
        : m_instance(instance), m_base(base), m_fpga(fpga)
    {
    }
    virtual ~IFpgaModuleMaster() = default;
    IFpgaModuleMaster(const IFpgaModuleMaster&) = delete;
    IFpgaModuleMaster& operator=(const IFpgaModuleMaster&) = delete;

    virtual const char* GetName() const = 0;
    virtual void SetLinkEnable(bool enable) = 0;
    virtual bool IsLinkEnabled() = 0;
    virtual void SetRunEnable(bool enable) = 0;
    virtual bool IsRunEnabled() = 0;
    virtual bool IsLinkUp() = 0;
    virtual void SetByteEnables(std::uint8_t value) = 0;
    virtual std::uint8_t GetByteEnables() = 0;
    virtual void StartRequest() = 0;
    virtual bool IsRequestBusy() = 0;
    virtual bool IsRequestError() = 0;
    virtual void RetryRequest() = 0;
    virtual void SetRequestAddress(std::uint32_t address) = 0;
    virtual std::uint32_t GetRequestAddress() = 0;
    virtual void SetWriteData(std::uint32_t value) = 0;
    virtual std::uint32_t GetWriteData() = 0;
    virtual void SetReadData(std::uint32_t value) = 0;
    virtual std::uint32_t GetReadData() = 0;
    virtual EStatus SetAuxiliaryBit(bool set) = 0;
    virtual bool IsAuxiliaryBitClear() = 0;
    virtual EStatus SetAuxiliaryField(std::uint8_t value) = 0;
    virtual std::uint8_t GetAuxiliaryField() = 0;

    std::uint16_t GetInstance() const { return m_instance; }
    std::uint32_t GetBase() const { return m_base; }

protected:
    CFpgaGeneralPurposeDouble& Fpga() { return m_fpga; }

private:
    std::uint16_t m_instance;
    std::uint32_t m_base;
    CFpgaGeneralPurposeDouble& m_fpga;
};
