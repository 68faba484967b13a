// A fresh simulated flash with its driver, the flash log opened on it, and a
// reply buffer that collects everything printed into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CFlashDriver.h"
#include "CFlashLogManager.h"
#include "CollectingReply.h"
#include "IFile.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

class FlashLogTest : public ::testing::Test
{
protected:
    FlashLogTest()
    {
        manager = std::make_unique<CFlashLogManager>(flash.Driver());
        manager->Open();
    }

    // Closes the flash log and opens it again through a new object, as a
    // restart of the drive would.
    void Restart()
    {
        manager.reset();
        manager = std::make_unique<CFlashLogManager>(flash.Driver());
        manager->Open();
        ASSERT_TRUE(manager->IsOpen());
    }

    std::vector<std::uint8_t> FileBytes(std::uint32_t offset, std::uint32_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        EXPECT_EQ(manager->GetFile()->Read(offset, bytes.data(), count), 0);
        return bytes;
    }

    void WriteFileBytes(std::uint32_t offset, std::vector<std::uint8_t> bytes)
    {
        ASSERT_EQ(manager->GetFile()->Write(offset, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
    }

    static std::vector<std::uint8_t> Record(std::uint32_t length, std::uint8_t fill = 0x11)
    {
        std::vector<std::uint8_t> record(length, fill);
        record.front() = 0x40;
        record.back() = 0x00;
        return record;
    }

    void Store(const std::vector<std::uint8_t>& record)
    {
        manager->StoreRecord(record.data(), static_cast<std::uint32_t>(record.size()));
    }

    std::string List(std::vector<const char*> words, EStatus* status = nullptr)
    {
        CollectingReply reply(512);
        const EStatus s = manager->List(reply, static_cast<std::uint16_t>(words.size()), words.data());
        if (status != nullptr) {
            *status = s;
        }
        return reply.Text();
    }

    ScopedLogCapture log;
    SimulatedFlash flash;
    std::unique_ptr<CFlashLogManager> manager;
};
