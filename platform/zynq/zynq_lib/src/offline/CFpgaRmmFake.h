// The link to the power board without a power board: the remote registers
// live in a table inside the fake, the link comes up as soon as it is enabled
// and every request completes at once. A request while the link is down
// answers status 1. Fault state, Service and the keywords stay those of the
// module master.
#pragma once

#include <cstdint>
#include <map>

#include "CRemoteModuleMaster.h"
#include "EStatus.h"

class IFpgaModuleMaster;
struct CyclicWriteEntry;

class CFpgaRmmFake : public CRemoteModuleMaster
{
public:
    explicit CFpgaRmmFake(IFpgaModuleMaster& fpgaSide);

    bool IsLinkUp() override;
    void EnableRun() override;
    void DisableRun() override;
    EStatus Read(std::uint32_t address, std::uint32_t& destination) override;
    EStatus Write(std::uint32_t address, std::uint32_t value) override;
    // The value is right-aligned: its low bytes go to the enabled lanes,
    // from the lowest enabled lane up.
    EStatus WriteMasked(std::uint32_t address, std::uint32_t value, std::uint8_t byteEnables) override;
    EStatus ReadFromIsr(std::uint32_t address, std::uint32_t& destination) override;
    EStatus WriteFromIsr(std::uint32_t address, std::uint32_t value) override;
    EStatus WriteMaskedFromIsr(std::uint32_t address, std::uint32_t value, std::uint8_t byteEnables) override;
    // Enables the link and waits for it, holding the link mutex.
    EStatus Connect(std::uint16_t timeoutMs) override;
    bool EnableLink() override;
    bool DisableLink() override;
    bool IsRequestError() override { return false; }
    bool IsRequestBusy() override { return false; }
    EStatus ConfigureCyclicWritePriority(const CyclicWriteEntry* entries, std::uint32_t count,
                                         std::uint8_t priorityClass) override;

    bool IsStarted() const { return m_started != 0; }
    bool IsRunEnabledFlag() const { return m_runEnabled != 0; }

private:
    // The write-to-clear registers of the power board: a write clears the
    // bits that are set in the value.
    static bool IsWriteToClear(std::uint32_t address);

    std::uint8_t m_started = 0;
    std::uint8_t m_linkUp = 0;
    std::uint8_t m_runEnabled = 0;
    std::map<std::uint32_t, std::uint32_t> m_registers;
};
