#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CCharBuf.h"
#include "CFlashDriver.h"
#include "CFlashDriver3ByteCommands.h"
#include "CFlashDriver4ByteCommands.h"
#include "CFlashDriverFactory.h"
#include "CMutex.h"
#include "CQSpiFake.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"

namespace {

// Passes every transfer to a simulated flash and keeps the transmitted bytes.
class RecordingQSpi : public CQSpi
{
public:
    explicit RecordingQSpi(std::uint8_t capacity_type) : m_flash(capacity_type) {}

    EStatus Initialize() override { return m_flash.Initialize(); }
    bool IsFailed(std::uint32_t cs) override { return failed || m_flash.IsFailed(cs); }
    EStatus WaitUntilReady(std::uint32_t cs, std::uint32_t t) override { return m_flash.WaitUntilReady(cs, t); }
    EStatus SetOption(std::uint32_t a, std::uint32_t b) override { return m_flash.SetOption(a, b); }
    EStatus Transfer(std::uint32_t cs, const std::uint8_t* tx, std::uint8_t* rx, std::uint32_t length) override
    {
        sent.emplace_back(tx, tx + length);
        return m_flash.Transfer(cs, tx, rx, length);
    }
    vrx::CMutex& GetLock() override { return m_flash.GetLock(); }

    std::vector<std::vector<std::uint8_t>> Sent(std::uint8_t command) const
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& tx : sent) {
            if (tx[0] == command) out.push_back(tx);
        }
        return out;
    }

    CQSpiFake& Flash() { return m_flash; }
    std::vector<std::vector<std::uint8_t>> sent;
    bool failed = false;

private:
    CQSpiFake m_flash;
};

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(CFlashDriverFactoryTest, BuildsDriverForCapacity)
{
    struct Case { std::uint8_t type; std::uint32_t size; std::uint16_t sectors; bool four_byte; };
    for (const Case& c : {Case{0, 0x400000, 64, false}, Case{1, 0x800000, 128, false},
                          Case{2, 0x1000000, 256, false}, Case{3, 0x2000000, 512, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CQSpiFake flash(c.type);
        auto driver = CFlashDriverFactory::CreateFlashDriver(flash);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->GetSize(), c.size);
        EXPECT_EQ(driver->GetSectorCount(), c.sectors);
        EXPECT_EQ(driver->GetSubsectorCount(), c.sectors * 16);
        EXPECT_EQ(dynamic_cast<CFlashDriver4ByteCommands*>(driver.get()) != nullptr, c.four_byte);
        EXPECT_EQ(dynamic_cast<CFlashDriver3ByteCommands*>(driver.get()) != nullptr, !c.four_byte);
    }
}

TEST(CFlashDriverFactoryTest, UnknownCapacityOrFailedControllerGivesNoDriver)
{
    {
        ScopedLogCapture log;
        CQSpiFake flash(255);  // capacity code 0x16 + 255 = 21 (8 bits)
        EXPECT_EQ(CFlashDriverFactory::CreateFlashDriver(flash), nullptr);
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("Unknown capacity 21"), std::string::npos);
        EXPECT_NE(lines[1].find("CreateFlashDriver - null pointer returned"), std::string::npos);
    }
    {
        ScopedLogCapture log;
        RecordingQSpi qspi(2);
        qspi.failed = true;
        EXPECT_EQ(CFlashDriverFactory::CreateFlashDriver(qspi), nullptr);
        EXPECT_TRUE(qspi.sent.empty());
        EXPECT_TRUE(log.Contains("CreateFlashDriver - null pointer returned"));
    }
}

TEST(CFlashDriverFactoryTest, SimulatedFlashIsA32MiBDeviceThatKeepsItsFlashAlive)
{
    const std::shared_ptr<IBlockDevice> device = CFlashDriverFactory::CreateSimulatedFlash();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetSize(), 0x2000000u);
    const std::uint32_t address = device->GetSize() - 0x10000 + 0xF0;
    ASSERT_EQ(device->EraseSector(address / 0x10000), 0);
    const auto data = Pattern(300, 7);
    ASSERT_EQ(device->Write(address, data.data(), 300), 0);
    std::vector<std::uint8_t> back(300);
    ASSERT_EQ(device->Read(address, back.data(), 300), 0);
    EXPECT_EQ(back, data);
}

TEST(CFlashDriverTest, WriteAndReadRoundTripAcrossPages)
{
    for (std::uint8_t type : {2, 3}) {
        SCOPED_TRACE(static_cast<int>(type));
        CQSpiFake flash(type);
        auto driver = CFlashDriverFactory::CreateFlashDriver(flash);
        ASSERT_NE(driver, nullptr);
        const std::uint32_t base = driver->GetSize() - 0x30000 + 0xF0;
        ASSERT_EQ(driver->EraseSector(base / 0x10000), 0);
        const auto data = Pattern(1000, type);
        ASSERT_EQ(driver->Write(base, data.data(), 1000), 0);
        std::vector<std::uint8_t> back(1000);
        ASSERT_EQ(driver->Read(base, back.data(), 1000), 0);
        EXPECT_EQ(back, data);
        EXPECT_EQ(flash.Memory()[base - 1], 0xFF);
        EXPECT_EQ(flash.Memory()[base + 1000], 0xFF);
    }
}

TEST(CFlashDriverTest, WriteSplitsAtPageBoundaries)
{
    RecordingQSpi qspi(2);
    CFlashDriver3ByteCommands driver(qspi, 0x1000000);
    const auto data = Pattern(300, 1);
    ASSERT_EQ(driver.Write(0x100F0, data.data(), 300), 0);
    const auto programs = qspi.Sent(0x02);
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_EQ(programs[0].size(), 4u + 16);
    EXPECT_EQ(programs[1].size(), 4u + 256);
    EXPECT_EQ(programs[2].size(), 4u + 28);
    EXPECT_EQ(programs[1][1], 0x01);
    EXPECT_EQ(programs[1][2], 0x01);
    EXPECT_EQ(programs[1][3], 0x00);
    // Each page program is preceded by a write enable.
    EXPECT_EQ(qspi.Sent(0x06).size(), 3u);
}

TEST(CFlashDriverTest, FourByteCommandsCarryTheAddressMsbFirst)
{
    RecordingQSpi qspi(3);
    CFlashDriver4ByteCommands driver(qspi, 0x2000000);
    std::uint8_t buffer[4] = {};
    ASSERT_EQ(driver.Read(0x01020304, buffer, 4), 0);
    const auto reads = qspi.Sent(0x0C);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], (std::vector<std::uint8_t>{0x0C, 0x01, 0x02, 0x03, 0x04, 0x00, 0, 0, 0, 0}));

    ASSERT_EQ(driver.EraseSector(511), 0);
    ASSERT_EQ(driver.EraseSubSector(8191), 0);
    EXPECT_EQ(qspi.Sent(0xDC).at(0), (std::vector<std::uint8_t>{0xDC, 0x01, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(qspi.Sent(0x21).at(0), (std::vector<std::uint8_t>{0x21, 0x01, 0xFF, 0xF0, 0x00}));
}

TEST(CFlashDriverTest, OutOfRangeAccessAnswers4)
{
    CQSpiFake flash(3);
    auto driver = CFlashDriverFactory::CreateFlashDriver(flash);
    ASSERT_NE(driver, nullptr);
    const std::uint32_t size = driver->GetSize();
    std::vector<std::uint8_t> buffer(512, 0x11);

    EXPECT_EQ(driver->Read(size - 256, buffer.data(), 257), 4);
    EXPECT_EQ(driver->Write(size - 100, buffer.data(), 101), 4);
    EXPECT_EQ(driver->Read(0xFFFFFF00, buffer.data(), 0x200), 4);  // wraps in 32 bits
    EXPECT_EQ(driver->ReadPage(0, buffer.data(), 257), 4);
    EXPECT_EQ(driver->ReadPage(size - 255, buffer.data(), 1), 4);
    EXPECT_EQ(driver->EraseSubSector(8192), 4);
    // A chunk must start at or below size - 256.
    EXPECT_EQ(driver->Read(size - 10, buffer.data(), 10), 4);
    EXPECT_EQ(driver->Read(size - 256, buffer.data(), 256), 0);

    ScopedLogCapture log;
    EXPECT_EQ(driver->EraseSector(512), 4);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CFlashDriver:25: Error Invalid sector 512 too high - max 512");
    EXPECT_EQ(driver->EraseSector(511), 0);
}

TEST(CFlashDriverTest, InitializeOnSimulatedDeviceFailsAtIdentification)
{
    ScopedLogCapture log;
    CQSpiFake flash;
    auto driver = CFlashDriverFactory::CreateFlashDriver(flash);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Initialize(), 1);
    EXPECT_TRUE(log.Contains("RDID command failed"));
    std::uint32_t id = 0;
    ASSERT_EQ(driver->ReadId(id), 0);
    EXPECT_EQ(id, 0x18BA20u);
}

TEST(CFlashDriverTest, DumpPrintsHexWithAddressLines)
{
    CQSpiFake flash;
    auto driver = CFlashDriverFactory::CreateFlashDriver(flash);
    ASSERT_NE(driver, nullptr);
    flash.Memory()[0x10000] = 0xAB;
    flash.Memory()[0x10001] = 0x0C;
    CollectingReply out(128);
    ASSERT_EQ(driver->Dump(out, 0xFFFE, 4), 0);
    EXPECT_EQ(out.Text(), "0000AB0C\r\n");  // one chunk, starting before the boundary

    CollectingReply aligned(128);
    ASSERT_EQ(driver->Dump(aligned, 0x10000, 258), 0);
    const std::string text = aligned.Text();
    EXPECT_EQ(text.rfind("\r\nAddress: 0x00010000\r\nAB0C", 0), 0u);
    EXPECT_EQ(text.size(), 23u + 2 * 258 + 2);

    CollectingReply none(128);
    EXPECT_EQ(driver->Dump(none, driver->GetSize() - 1, 2), 4);
}
