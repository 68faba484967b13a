// The NV files of a started drive: the stored bytes checked by a decoder of
// the test's own, and hand-made files restored through DRV.NVLOAD.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "CDriveCore.h"
#include "CFlashDriver.h"
#include "DriveOperational.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

std::uint16_t Fletcher(const Bytes& bytes, std::size_t count)
{
    unsigned sum1 = 0;
    unsigned sum2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum1 = (sum1 + bytes[i]) % 255;
        sum2 = (sum2 + sum1) % 255;
    }
    return static_cast<std::uint16_t>(sum2 << 8 | sum1);
}

struct SRecord
{
    std::string name;
    std::uint8_t type = 0;
    Bytes value;
};

// Walks a file with 16-bit lengths; fails the test on any malformed part.
std::vector<SRecord> Decode(const Bytes& file)
{
    std::vector<SRecord> records;
    EXPECT_GE(file.size(), 7U);
    if (file.size() < 7) {
        return records;
    }
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(file[file.size() - 3], 0xFF);
    const std::uint16_t sum = Fletcher(file, file.size() - 2);
    EXPECT_EQ(file[file.size() - 2], sum & 0xFF) << "sum1 first";
    EXPECT_EQ(file[file.size() - 1], sum >> 8);
    std::size_t at = 4;
    const std::size_t end = file.size() - 3;
    while (at < end) {
        SRecord record;
        while (at < end && file[at] != 0) {
            record.name.push_back(static_cast<char>(file[at++]));
        }
        if (at + 4 > end) {
            ADD_FAILURE() << "record runs past the end";
            break;
        }
        ++at;
        record.type = file[at++];
        const std::size_t length = file[at] | file[at + 1] << 8;
        at += 2;
        if (at + length > end) {
            ADD_FAILURE() << "value runs past the end";
            break;
        }
        record.value.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        records.push_back(record);
    }
    return records;
}

// A file of the given records, made by hand: head, records, end, checksum.
Bytes Encode(const std::vector<SRecord>& records)
{
    Bytes file = {1, 0, 0, 0};
    for (const SRecord& record : records) {
        file.insert(file.end(), record.name.begin(), record.name.end());
        file.push_back(0);
        file.push_back(record.type);
        file.push_back(static_cast<std::uint8_t>(record.value.size()));
        file.push_back(static_cast<std::uint8_t>(record.value.size() >> 8));
        file.insert(file.end(), record.value.begin(), record.value.end());
    }
    file.push_back(0xFF);
    const std::uint16_t sum = Fletcher(file, file.size());
    file.push_back(static_cast<std::uint8_t>(sum));
    file.push_back(static_cast<std::uint8_t>(sum >> 8));
    return file;
}

template <typename T>
Bytes LittleEndian(T value)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

class NvParametersCoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_client.Connect(m_drive.Port(), 5s)); }

    std::string Ask(const std::string& line)
    {
        EXPECT_TRUE(m_client.Send(line + "\r\n"));
        std::string reply = m_client.ReadUntil("-->", 20s);
        if (reply.size() >= 5) {
            reply.erase(reply.size() - 5);
        }
        return reply;
    }
    CFlashDriver& Flash() { return *m_drive.Core().GetHwInterface().GetFlashDriver(); }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST_F(NvParametersCoreTest, SavedFilesHoldTheRecordsAsStored)
{
    ASSERT_EQ(Ask("DRV.NAME abc"), "");
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");

    const Bytes user = SimulatedFlash::ReadFileFrom(Flash(), "ParamCtrlUser");
    bool found = false;
    for (const SRecord& record : Decode(user)) {
        if (record.name == "DRV.NAME") {
            found = true;
            EXPECT_EQ(record.type, 0);
            EXPECT_EQ(record.value, (Bytes{'a', 'b', 'c', 0}));
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(SimulatedFlash::ReadFileFrom(Flash(), "ParamCtrlUserLarge"), (Bytes{1, 0, 0, 0, 0xFF, 1, 5}));

    // The same file with another version text restores nothing.
    ASSERT_EQ(SimulatedFlash::WriteFileTo(Flash(), "ParamCtrlUser", user, "3"), 0);
    EXPECT_EQ(Ask("DRV.NVLOAD"), "Error: [0253] NV parameters error");
    EXPECT_EQ(Ask("DRV.NAME"), "no-name");
    EXPECT_TRUE(m_log.Contains("Parameter File version incompatible with current firmware. Expected: 2  Found: 3"));
}

TEST_F(NvParametersCoreTest, HandMadeFileIsConvertedRecordByRecord)
{
    const Bytes file = Encode({{"USER.INT1", 4, LittleEndian<std::int32_t>(70000)},
                               {"USER.INT2", 12, LittleEndian<double>(2.5)},
                               {"NO.SUCH.KEYWORD", 6, {1}}});
    ASSERT_EQ(SimulatedFlash::WriteFileTo(Flash(), "ParamCtrlUser", file, "2"), 0);
    const std::string reply = Ask("DRV.NVLOAD");
    const std::string tail = ") Load Error: [4] Argument greater than maximum.\r\nError: [0253] NV parameters error";
    EXPECT_EQ(reply.rfind("(USER.INT1", 0), 0U) << reply;
    ASSERT_GE(reply.size(), tail.size());
    EXPECT_EQ(reply.substr(reply.size() - tail.size()), tail);
    EXPECT_EQ(Ask("USER.INT2"), "3");
    int warnings = 0;
    for (const std::string& line : m_log.Lines()) {
        warnings += line.find("NV load rounding saved double value") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);

    // A wrong checksum refuses the file whole.
    Bytes broken = file;
    broken.back() ^= 0x01;
    ASSERT_EQ(SimulatedFlash::WriteFileTo(Flash(), "ParamCtrlUser", broken, "2"), 0);
    EXPECT_EQ(Ask("DRV.NVLOAD"), "Error: [0253] NV parameters error");
    EXPECT_EQ(Ask("USER.INT2"), "0");
    EXPECT_TRUE(m_log.Contains("Invalid checksum on parameter file"));
}

// The restore at start-up: a drive in a fallback mode restores only the
// keywords a restricted load takes (DRV.NAME), not the others (USER.INT1).
TEST(NvParametersStartUpTest, AFallbackModeRestrictsTheRestoreAtStartUp)
{
    const Bytes file = Encode({{"DRV.NAME", 0, {'a', 'b', 'c', 0}}, {"USER.INT1", 4, LittleEndian<std::int32_t>(7)}});
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "fallback mode" : "normal start");
        struct SFallbackMode
        {
            ~SFallbackMode() { SetDriveFallbackMode(1, false); }
        } leave_it_off;
        SetDriveFallbackMode(1, fallback);
        StartedDriveCore drive([](CDriveCore&) {}, {}, [&file](CDriveCore& core) {
            ASSERT_EQ(SimulatedFlash::WriteFileTo(*core.GetHwInterface().GetFlashDriver(), "ParamCtrlUser", file, "2"), 0);
        });
        TelnetClient client;
        ASSERT_TRUE(client.Connect(drive.Port(), 5s));
        auto ask = [&client](const char* line) {
            EXPECT_TRUE(client.Send(std::string(line) + "\r\n"));
            return client.ReadUntil("-->", 20s);
        };
        EXPECT_EQ(ask("DRV.NAME"), "abc\r\n-->");
        EXPECT_EQ(ask("USER.INT1"), fallback ? "0\r\n-->" : "7\r\n-->");
    }
}

}  // namespace
