// The link object of one module master: it owns the service channel that
// carries single 32-bit register reads and writes to the remote board,
// controls the link (connect, run enable), keeps the channel's fault state and
// registers the link's two test keywords.
#pragma once

#include <cstdint>

#include "CModuleMasterServiceChannel.h"
#include "CMutex.h"
#include "EStatus.h"

class CCommandList;
class IFpgaModuleMaster;

class CModuleMaster
{
public:
    explicit CModuleMaster(IFpgaModuleMaster& fpga_side);
    virtual ~CModuleMaster() = default;
    CModuleMaster(const CModuleMaster&) = delete;
    CModuleMaster& operator=(const CModuleMaster&) = delete;

    virtual bool IsLinkUp();
    virtual void EnableRun();
    virtual void DisableRun();
    virtual bool IsRunEnabled();
    // Register requests; they run synchronously on the calling thread unless
    // the platform selects the queued mode (it never does here). 143 while
    // requests are disabled, the link is down or the channel faulted.
    virtual EStatus Read(std::uint32_t address, std::uint32_t& destination);
    virtual EStatus Write(std::uint32_t address, std::uint32_t value);
    // The value goes right-aligned; the byte enables select the target lanes.
    virtual EStatus WriteMasked(std::uint32_t address, std::uint32_t value, std::uint8_t byte_enables);
    virtual EStatus ReadFromIsr(std::uint32_t address, std::uint32_t& destination);
    virtual EStatus WriteFromIsr(std::uint32_t address, std::uint32_t value);
    virtual EStatus WriteMaskedFromIsr(std::uint32_t address, std::uint32_t value, std::uint8_t byte_enables);
    // The periodic step of the queued mode (nothing calls it in this system).
    virtual void Service();
    virtual bool IsFaulted();
    virtual void ClearFaults();
    // Enables the link and checks it once per 10 ms of the time-out; 143
    // when it stays down.
    virtual EStatus Connect(std::uint16_t timeout_ms);
    virtual bool EnableLink();
    virtual bool DisableLink();
    virtual bool IsLinkEnabled();
    virtual bool IsRequestError();
    // "TEST.<name>#" and "<name>#.REG" with the master's instance number.
    virtual void RegisterCommands(CCommandList& list);
    virtual bool IsRequestBusy();

    bool IsRequestEnabled() const { return m_channel.IsRequestEnabled(); }
    EStatus SetRequestEnabled(bool enable) { return m_channel.SetRequestEnabled(enable); }

    IFpgaModuleMaster& GetFpgaModuleMaster() { return m_fpga_side; }
    vrx::CMutex& GetMutex() { return m_mutex; }
    CModuleMasterServiceChannel& GetServiceChannel() { return m_channel; }

protected:
    // The connect sequence itself (the simulated power-board link runs it
    // holding the link mutex).
    EStatus ConnectSequence(std::uint16_t timeout_ms);

private:
    IFpgaModuleMaster& m_fpga_side;
    vrx::CMutex m_mutex;
    CModuleMasterServiceChannel m_channel;
};
