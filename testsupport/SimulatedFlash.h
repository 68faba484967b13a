// A fresh simulated QSPI flash with its driver, as the drive core has it, and
// helpers that write and read whole files on it. The flash directory's shared
// state is reset when the flash is made and when it goes, so every test starts
// from an empty device.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "CQSpiFake.h"
#include "EStatus.h"

class CFlashDriver;

class SimulatedFlash
{
public:
    // Status of WriteFile/ReadFile when no file object could be made for the name.
    static constexpr EStatus NO_FILE = CmdStatus::SdWriteError;

    SimulatedFlash();
    ~SimulatedFlash();
    SimulatedFlash(const SimulatedFlash&) = delete;
    SimulatedFlash& operator=(const SimulatedFlash&) = delete;

    CQSpiFake& Device() { return m_flash; }
    CFlashDriver& Driver() { return *m_driver; }
    // The device's bytes, to change or check them beneath the file system.
    std::uint8_t* Memory() { return m_flash.Memory(); }
    std::string_view Bytes() const
    {
        return std::string_view(reinterpret_cast<const char*>(m_flash.Memory()), CQSpiFake::MEMORY_SIZE);
    }

    bool Exists(const char* name);
    // Writes a new version of the file whole; a null version makes it without one.
    EStatus WriteFile(const char* name, const std::vector<std::uint8_t>& data, const char* version = nullptr);
    // The whole file; empty when it cannot be read (the status tells why).
    std::vector<std::uint8_t> ReadFile(const char* name, EStatus* status = nullptr);
    // The same on any flash driver (a started drive's flash, for example).
    static EStatus WriteFileTo(CFlashDriver& driver, const char* name, const std::vector<std::uint8_t>& data,
                               const char* version = nullptr);
    static std::vector<std::uint8_t> ReadFileFrom(CFlashDriver& driver, const char* name, EStatus* status = nullptr);

private:
    CQSpiFake m_flash;
    std::unique_ptr<CFlashDriver> m_driver;
};
