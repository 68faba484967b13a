// A drive core started the way the offline host starts it (construction,
// data storage, system objects, operational start, socket layer, telnet
// server on a free loopback port) and stopped the way the host stops it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDriveCore;

class StartedDriveCore
{
public:
    // Starts at once; `port` 0 picks a free loopback port. The simulated-
    // hardware bits are set before any thread runs, as the host sets them.
    explicit StartedDriveCore(std::uint16_t port = 0, std::uint32_t simulated_hardware_bits = 0);
    // `prepare` runs on the new drive before its data storage is set up, as
    // the host prepares the simulated hardware and the description files.
    StartedDriveCore(std::function<void(CDriveCore&)> prepare, std::uint16_t port = 0);
    // `adjust` runs after the data storage read the descriptions and before
    // the system objects are built (a test's change to a description value).
    StartedDriveCore(std::function<void(CDriveCore&)> prepare, std::function<void(CDriveCore&)> adjust);
    // `built` runs after the system objects are built and before the
    // operational start (as the host fills in the simulated hardware's
    // identities).
    StartedDriveCore(std::function<void(CDriveCore&)> prepare, std::function<void(CDriveCore&)> adjust,
                     std::function<void(CDriveCore&)> built);
    // The same with a drive of the test's own (derived from the drive core).
    StartedDriveCore(std::unique_ptr<CDriveCore> core, std::function<void(CDriveCore&)> prepare,
                     std::function<void(CDriveCore&)> adjust, std::function<void(CDriveCore&)> built);
    // Stops (when still started) and deletes the drive.
    ~StartedDriveCore();
    StartedDriveCore(const StartedDriveCore&) = delete;
    StartedDriveCore& operator=(const StartedDriveCore&) = delete;

    // True when the telnet server started.
    bool IsTelnetStarted() const { return m_telnet_started; }
    std::uint16_t Port() const { return m_port; }
    CDriveCore& Core() { return *m_core; }
    // The drive's serial number text, the default admin password.
    std::string SerialNumber();
    // Shuts the drive down and deletes it (also done by the destructor).
    void Stop();

private:
    void Start(const std::function<void(CDriveCore&)>& prepare, std::uint32_t simulated_hardware_bits,
               const std::function<void(CDriveCore&)>& adjust = {},
               const std::function<void(CDriveCore&)>& built = {});

    std::unique_ptr<CDriveCore> m_core;
    std::uint16_t m_port = 0;
    // True when the port was probed here (not given by the test).
    bool m_port_chosen = false;
    bool m_telnet_started = false;
};
