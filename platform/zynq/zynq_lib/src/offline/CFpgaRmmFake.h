// The link to the power board without a power board: the remote registers
// live in a table inside the fake, the link comes up as soon as it is enabled
// and every request completes at once. A request while the link is down
// answers status 1.
#pragma once

#include <cstdint>
#include <map>

#include "CMutex.h"
#include "EStatus.h"

class IFpgaModuleMaster;
struct CyclicWriteEntry;

class CFpgaRmmFake
{
public:
    explicit CFpgaRmmFake(IFpgaModuleMaster& fpgaSide);
    virtual ~CFpgaRmmFake() = default;
    CFpgaRmmFake(const CFpgaRmmFake&) = delete;
    CFpgaRmmFake& operator=(const CFpgaRmmFake&) = delete;

    virtual bool IsLinkUp();
    virtual void EnableRun();
    virtual void DisableRun();
    // Tests the run-enable bit of the FPGA-side block.
    virtual bool IsRunEnabled();
    virtual EStatus Read(std::uint32_t address, std::uint32_t& destination);
    virtual EStatus Write(std::uint32_t address, std::uint32_t value);
    virtual EStatus WriteMasked(std::uint32_t address, std::uint32_t value, std::uint8_t byteEnables);
    virtual EStatus ReadFromIsr(std::uint32_t address, std::uint32_t& destination);
    virtual EStatus WriteFromIsr(std::uint32_t address, std::uint32_t value);
    virtual EStatus WriteMaskedFromIsr(std::uint32_t address, std::uint32_t value, std::uint8_t byteEnables);
    // Enables the link and waits for it, holding the link mutex.
    virtual EStatus Connect(std::uint16_t timeoutMs);
    virtual bool EnableLink();
    virtual bool DisableLink();
    virtual bool IsRequestError() { return false; }
    virtual bool IsRequestBusy() { return false; }
    virtual EStatus ConfigureCyclicWritePriority(const CyclicWriteEntry* entries, std::uint32_t count,
                                                 std::uint8_t priorityClass);

    IFpgaModuleMaster& GetFpgaModuleMaster() { return m_fpgaSide; }
    vrx::CMutex& GetMutex() { return m_mutex; }
    bool IsStarted() const { return m_started != 0; }
    bool IsRunEnabledFlag() const { return m_runEnabled != 0; }

private:
    // The write-to-clear registers of the power board: a write clears the
    // bits that are set in the value.
    static bool IsWriteToClear(std::uint32_t address);

    IFpgaModuleMaster& m_fpgaSide;
    vrx::CMutex m_mutex;
    std::uint8_t m_started = 0;
    std::uint8_t m_linkUp = 0;
    std::uint8_t m_runEnabled = 0;
    std::map<std::uint32_t, std::uint32_t> m_registers;
};
