// A fresh 16 MiB simulated flash with its driver, and helpers that look at
// the directory bytes without going through the file system.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

class FlashFileSystemTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t DIRECTORY = 0xFE0000;
    static constexpr std::uint16_t CAPACITY = 254;  // 16 MiB / 64 KiB - 2

    std::uint8_t* Entry(int i) { return flash.Memory() + DIRECTORY + i * 4096; }

    static std::uint16_t Fletcher(const std::uint8_t* p, std::size_t n)
    {
        unsigned a = 0;
        unsigned b = 0;
        for (std::size_t i = 0; i < n; ++i) {
            a = (a + p[i]) % 255;
            b = (b + a) % 255;
        }
        return static_cast<std::uint16_t>(b * 256 + a);
    }
    static std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

    // Rewrites an entry's header checksum after a test changed its bytes.
    void Reseal(int i)
    {
        const std::uint16_t sum = Fletcher(Entry(i) + 2, 4094);
        Entry(i)[0] = static_cast<std::uint8_t>(sum);
        Entry(i)[1] = static_cast<std::uint8_t>(sum >> 8);
    }

    std::string EntryName(int i) { return std::string(reinterpret_cast<const char*>(Entry(i) + 6)); }

    static std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed)
    {
        std::vector<std::uint8_t> data;
        data.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            data.push_back(static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 9)));
        }
        return data;
    }

    EStatus WriteFile(const char* name, const std::vector<std::uint8_t>& data, const char* version = "1.0")
    {
        return flash.WriteFile(name, data, version);
    }
    std::vector<std::uint8_t> ReadFile(const char* name, EStatus* status = nullptr)
    {
        return flash.ReadFile(name, status);
    }
    CFlashDriver& Driver() { return flash.Driver(); }

    // Entry numbers whose bytes hold a committed file of that name.
    std::vector<int> CommittedEntries(const std::string& name)
    {
        std::vector<int> found;
        for (int i = 0; i < 32; ++i) {
            if (Entry(i)[0] == 0xFF && Entry(i)[1] == 0xFF && Entry(i)[2] == 0xFF) continue;
            if (EntryName(i) == name && Entry(i)[109] <= 253) found.push_back(i);
        }
        return found;
    }

    SimulatedFlash flash;
    ScopedLogCapture log;
};
