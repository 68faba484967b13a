// The parameter channel: a parameter file goes to the module in blocks of
// 254 bytes, the module's file comes back block by block, validation and
// invalidation carry user name, password and a checked date, and the
// module's own messages are answered. The module is played on a std::thread
// (SafetyModulePlayer) where the drive waits for it.
#include <gtest/gtest.h>

#include "ProcessTempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Safety/CSafetyParametersDataHandler.h"
#include "SafetyModulePlayer.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CDataHandler;
using Safety::CSafetyParametersDataHandler;
using SafetyTest::Bytes;
using SafetyTest::SafetyModulePlayer;

// The module acknowledges every request of the drive.
Bytes Acknowledge(const Bytes& sent) { return Bytes{static_cast<std::uint8_t>(sent.at(0) | 0x60)}; }

std::string SafetyParametersDataHandlerHostFile(const char* name, std::size_t size)
{
    const std::string path = ProcessTempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (std::size_t i = 0; i < size; ++i) {
        std::fputc(static_cast<int>(i & 0xFF), file);
    }
    std::fclose(file);
    return path;
}

class SafetyParametersDataHandlerTest : public ::testing::Test
{
protected:
    SafetyParametersDataHandlerTest() { m_handler.SetLinkState(3); }

    ScopedLogCapture m_log;
    CSafetyParametersDataHandler m_handler{1000};
};

TEST_F(SafetyParametersDataHandlerTest, AFileGoesInBlocksOf254Bytes)
{
    const struct
    {
        std::size_t size;
        std::vector<std::pair<std::uint8_t, std::size_t>> blocks;
    } cases[] = {{254, {{1, 1}, {2, 255}}}, {255, {{1, 1}, {2, 255}, {0x12, 2}}}, {600, {{1, 1}, {2, 255}, {0x12, 255}, {0x12, 93}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = SafetyParametersDataHandlerHostFile("ParamSmmUser.bin", c.size);
        SafetyModulePlayer module(m_handler, Acknowledge);
        ASSERT_EQ(m_handler.StartDownload(path.c_str()), 0);
        EXPECT_TRUE(m_handler.IsDownloadInProgress());
        EXPECT_EQ(m_handler.Transfer(), 0);
        EXPECT_FALSE(m_handler.IsDownloadInProgress());
        const std::vector<Bytes> sent = module.Sent();
        ASSERT_EQ(sent.size(), c.blocks.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].at(0), c.blocks[i].first);
            EXPECT_EQ(sent[i].size(), c.blocks[i].second);
        }
        // The file's bytes follow the header in order.
        EXPECT_EQ(sent[1].at(1), 0);
        EXPECT_EQ(sent[1].at(254), 253);
    }
}

TEST_F(SafetyParametersDataHandlerTest, DownloadsRefuseBadFilesAndASecondDownload)
{
    EXPECT_EQ(m_handler.StartDownload((ProcessTempDir() + "no such file").c_str()), 3);
    EXPECT_TRUE(m_log.Contains("Cannot get the size of file"));
    EXPECT_EQ(m_handler.StartDownload(SafetyParametersDataHandlerHostFile("empty.bin", 0).c_str()), 3);
    EXPECT_TRUE(m_log.Contains("File is empty"));
    SafetyModulePlayer module(m_handler, Acknowledge);
    const std::string path = SafetyParametersDataHandlerHostFile("ParamSmmUser.bin", 10);
    ASSERT_EQ(m_handler.StartDownload(path.c_str()), 0);
    EXPECT_EQ(m_handler.StartDownload(path.c_str()), 25);
    EXPECT_TRUE(m_log.Contains("A download is already in progress. Cannot download " + path));
    EXPECT_EQ(m_handler.Transfer(), 0);
}

// A file that fails to read after its first block.
class FailingReadHandler : public CSafetyParametersDataHandler
{
public:
    using CSafetyParametersDataHandler::CSafetyParametersDataHandler;

protected:
    int ReadBytes(std::uint8_t* buffer, std::uint8_t count) override
    {
        return m_reads++ == 0 ? CSafetyParametersDataHandler::ReadBytes(buffer, count) : -1;
    }

private:
    int m_reads = 0;
};

TEST_F(SafetyParametersDataHandlerTest, AReadErrorEndsTheDownloadAsFailed)
{
    FailingReadHandler handler(1000);
    handler.SetLinkState(3);
    SafetyModulePlayer module(handler, Acknowledge);
    ASSERT_EQ(handler.StartDownload(SafetyParametersDataHandlerHostFile("ParamSmmUser.bin", 600).c_str()), 0);
    EXPECT_EQ(handler.Transfer(), 3);
    EXPECT_EQ(module.Sent().size(), 2U);
    EXPECT_FALSE(handler.IsDownloadInProgress());
}

TEST_F(SafetyParametersDataHandlerTest, UploadAppendsBlocksWhileTheModuleHasMore)
{
    const struct
    {
        const char* name;
        std::vector<Bytes> answers;
        EStatus status;
        std::uint32_t size;
        std::size_t requests;
    } cases[] = {
        {"one block", {{0x68, 1, 2, 3}}, 0, 3, 1},
        {"two blocks", {{0x78, 1, 2, 3}, {0x68, 4}}, 0, 4, 2},
        {"an answer without data", {{0x68}}, 3, 0, 1},
        {"a refusal", {{0x88, 13}}, 261, 0, 1},
        {"more than the buffer", {{0x78, 1, 2, 3}, {0x78, 4, 5, 6, 7, 8, 9}}, 32, 0, 2},
        {"exactly the buffer", {{0x78, 1, 2, 3}, {0x68, 4, 5, 6, 7, 8}}, 0, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t next = 0;
        SafetyModulePlayer module(m_handler, [&](const Bytes&) { return c.answers.at(next++); });
        std::uint8_t buffer[8] = {};
        std::uint32_t size = 99;
        EXPECT_EQ(m_handler.Upload(buffer, sizeof(buffer), size), c.status);
        EXPECT_EQ(size, c.size);
        const std::vector<Bytes> sent = module.Sent();
        ASSERT_EQ(sent.size(), c.requests);
        EXPECT_EQ(sent[0], Bytes{8});
        if (c.requests > 1) {
            EXPECT_EQ(sent[1], Bytes{0x18});
        }
    }
    EXPECT_TRUE(m_log.Contains("Receive a safety parameters read frame with no data in it"));
    EXPECT_TRUE(m_log.Contains("Unable to upload the safety parameters file (261)"));
}

TEST_F(SafetyParametersDataHandlerTest, ValidationChecksPasswordAndDateBeforeAnythingIsSent)
{
    const struct
    {
        const char* password;
        const char* date;
        EStatus status;
        const char* line;
    } cases[] = {
        {"password", "2016-01-01T00:00:00Z", 0, ""},
        {"1234567890123456789012345", "3000-12-31T23:59:59Z", 0, ""},
        {"passwor", "2016-01-01T00:00:00Z", 3, "Length of password must be min 8 bytes and max 25 bytes"},
        {"password", "2015-12-31T23:59:59Z", 3, "String invalid or out of range (2015, min: 2016, max: 3000)"},
        {"password", "2016-13-01T00:00:00Z", 3, "String invalid or out of range (13, min: 1, max: 12)"},
        {"password", "2016-01-01T24:00:00Z", 3, "String invalid or out of range (24, min: 0, max: 23)"},
        {"password", "2016-01-0aT00:00:00Z", 3, "String invalid or out of range (0a, min: 1, max: 31)"},
        {"password", "2016-01-01 00:00:00Z", 3, "Unexpected separator. Date format is NOK (expected: T, received  )"},
        {"password", "2016-01-01T00:00:00", 3,
         "Date and time string has an invalid size (expected: 20, received: 19)"},
    };
    SafetyModulePlayer module(m_handler, Acknowledge);
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(m_handler.Validate("admin", c.password, c.date, 38), c.status);
        if (c.status == 0) {
            ++sent;
        } else {
            EXPECT_TRUE(m_log.Contains(c.line));
        }
        EXPECT_EQ(module.Sent().size(), sent);
    }
    Bytes expected(43, 0);
    expected[0] = 3;
    const std::string user = "admin";
    const std::string password = "password";
    std::copy(user.begin(), user.end(), expected.begin() + 1);
    std::copy(password.begin(), password.end(), expected.begin() + 9);
    const Bytes date = {0x07, 0xE0, 1, 1, 0, 0, 0, 0};
    std::copy(date.begin(), date.end(), expected.begin() + 34);
    expected[42] = 38;
    EXPECT_EQ(module.Sent().at(0), expected);
    EXPECT_EQ(m_handler.Validate("nineusers", "password", "2016-01-01T00:00:00Z", 1), 3);
    EXPECT_TRUE(m_log.Contains("Length of user name must be 8 max (nineusers)"));
}

TEST_F(SafetyParametersDataHandlerTest, InvalidationCarriesItsSelector)
{
    EXPECT_EQ(m_handler.Invalidate("admin", "password", "2016-01-01T00:00:00Z", 2), 1);
    EXPECT_TRUE(m_log.Contains("Unexpected command 2"));
    m_handler.SetLinkState(7);
    EXPECT_EQ(m_handler.Invalidate("admin", "password", "2016-01-01T00:00:00Z", 1), 52);
    EXPECT_TRUE(m_log.Contains("The safety parameters data handler cannot handle request when the data link layer "
                               "is not in Cyclic state (7)"));
    m_handler.SetLinkState(3);
    SafetyModulePlayer module(m_handler, Acknowledge);
    EXPECT_EQ(m_handler.Invalidate("admin", "password", "2017-02-03T04:05:06Z", 1), 0);
    const Bytes sent = module.Sent().at(0);
    ASSERT_EQ(sent.size(), 43U);
    EXPECT_EQ(sent[0], 4);
    EXPECT_EQ(sent[34], 0xAA);
    EXPECT_EQ(Bytes(sent.begin() + 35, sent.end()), (Bytes{0x07, 0xE1, 2, 3, 4, 5, 6, 0}));
}

TEST_F(SafetyParametersDataHandlerTest, ModuleMessagesAreAnswered)
{
    std::vector<CSafetyParametersDataHandler::SafeIdData> seen;
    (void)m_handler.GetSafeIdNotifier().AppendObserver(
        new CSafetyParametersDataHandler::SafeIdNotifier::CCustomisedObserverStdFunction(
            [&](CSafetyParametersDataHandler::SafeIdData data) { seen.push_back(data); }));
    const struct
    {
        Bytes message;
        Bytes reply;
        bool observed;
    } cases[] = {
        {{5, 0x55, 7}, {0x65}, true}, {{5, 0xFF, 9}, {0x65}, true}, {{5, 0x56, 7}, {0x85, 22}, false},
        {{5, 0x55}, {0x85, 22}, false}, {{9, 1, 2}, {0x89, 22}, false}, {{5, 0xAA, 3}, {0x65}, true},
        {{5, 0x55, 7, 0}, {0x85, 22}, false}, {{5, 0xFE, 7}, {0x85, 22}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.message[1]));
        seen.clear();
        ASSERT_EQ(m_handler.ReceiveFrame(c.message.data(), static_cast<std::uint8_t>(c.message.size())),
                  CDataHandler::RECEIVE_ACCEPTED);
        std::uint8_t payload[255] = {};
        std::uint8_t length = 0;
        ASSERT_EQ(m_handler.BuildTransmitFrame(payload, 255, length), CDataHandler::FRAME_READY);
        EXPECT_EQ(Bytes(payload, payload + length), c.reply);
        EXPECT_EQ(seen.size(), c.observed ? 1U : 0U);
        // Replied once; nothing more to send.
        EXPECT_EQ(m_handler.BuildTransmitFrame(payload, 255, length), CDataHandler::FRAME_NOTHING);
    }
    EXPECT_EQ(m_handler.GetRejectedRequests(), 4U);
    // A second message before the first is replied to is counted and dropped.
    const Bytes first = {5, 0x55, 1};
    const Bytes second = {5, 0xFF, 2};
    seen.clear();
    ASSERT_EQ(m_handler.ReceiveFrame(first.data(), 3), CDataHandler::RECEIVE_ACCEPTED);
    ASSERT_EQ(m_handler.ReceiveFrame(second.data(), 3), CDataHandler::RECEIVE_ACCEPTED);
    EXPECT_EQ(m_handler.GetRejectedRequests(), 5U);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].status, 0x55U);
    EXPECT_EQ(seen[0].value, 1);
    const std::uint8_t empty[1] = {};
    EXPECT_EQ(m_handler.ReceiveFrame(empty, 0), CDataHandler::RECEIVE_BAD_PAYLOAD);
}

TEST_F(SafetyParametersDataHandlerTest, EveryDateFieldIsCheckedAtBothEndsOfItsRange)
{
    const struct
    {
        const char* date;
        const char* line;
    } cases[] = {
        {"2016-01-01T00:00:00Z", nullptr},
        {"3000-12-31T23:59:59Z", nullptr},
        {"2024-02-29T12:30:30Z", nullptr},
        {"3001-01-01T00:00:00Z", "String invalid or out of range (3001, min: 2016, max: 3000)"},
        {"2015-12-31T23:59:59Z", "String invalid or out of range (2015, min: 2016, max: 3000)"},
        {"2016-00-01T00:00:00Z", "String invalid or out of range (00, min: 1, max: 12)"},
        {"2016-13-01T00:00:00Z", "String invalid or out of range (13, min: 1, max: 12)"},
        {"2016-01-00T00:00:00Z", "String invalid or out of range (00, min: 1, max: 31)"},
        {"2016-01-32T00:00:00Z", "String invalid or out of range (32, min: 1, max: 31)"},
        {"2016-01-01T24:00:00Z", "String invalid or out of range (24, min: 0, max: 23)"},
        {"2016-01-01T00:60:00Z", "String invalid or out of range (60, min: 0, max: 59)"},
        {"2016-01-01T00:00:60Z", "String invalid or out of range (60, min: 0, max: 59)"},
        {"2016/01-01T00:00:00Z", "Unexpected separator. Date format is NOK (expected: -, received /)"},
        {"2016-01/01T00:00:00Z", "Unexpected separator. Date format is NOK (expected: -, received /)"},
        {"2016-01-01t00:00:00Z", "Unexpected separator. Date format is NOK (expected: T, received t)"},
        {"2016-01-01T00.00:00Z", "Unexpected separator. Date format is NOK (expected: :, received .)"},
        {"2016-01-01T00:00.00Z", "Unexpected separator. Date format is NOK (expected: :, received .)"},
        {"2016-01-01T00:00:00z", "Unexpected separator. Date format is NOK (expected: Z, received z)"},
        {"2016-01-01T00:00:00ZZ", "Date and time string has an invalid size (expected: 20, received: 21)"},
    };
    SafetyModulePlayer module(m_handler, Acknowledge);
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const std::size_t logged = c.line != nullptr ? m_log.Count(c.line) : 0;
        EXPECT_EQ(m_handler.Validate("admin", "password", c.date, 1), c.line == nullptr ? 0 : 3);
        if (c.line == nullptr) {
            ++sent;
        } else {
            EXPECT_EQ(m_log.Count(c.line), logged + 1);
        }
        ASSERT_EQ(module.Sent().size(), sent);
    }
    // The accepted date goes as year (big-endian), month, day, hour, minute,
    // second and a zero byte.
    const Bytes last = module.Sent().back();
    EXPECT_EQ(Bytes(last.begin() + 34, last.begin() + 42), (Bytes{0x07, 0xE8, 2, 29, 12, 30, 30, 0}));
}

TEST_F(SafetyParametersDataHandlerTest, UserNameAndPasswordLengthsAreCheckedAtTheirLimits)
{
    const struct
    {
        const char* user;
        const char* password;
        EStatus status;
    } cases[] = {
        {"12345678", "password", 0},
        {"123456789", "password", 3},
        {"admin", "12345678", 0},
        {"admin", "1234567", 3},
        {"admin", "1234567890123456789012345", 0},
        {"admin", "12345678901234567890123456", 3},
    };
    SafetyModulePlayer module(m_handler, Acknowledge);
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << "/" << c.password);
        for (const std::uint32_t selector : {0U, 1U}) {
            EXPECT_EQ(m_handler.Invalidate(c.user, c.password, "2016-01-01T00:00:00Z", selector), c.status);
            sent += c.status == 0 ? 1U : 0U;
            ASSERT_EQ(module.Sent().size(), sent);
            if (c.status == 0) {
                // User name at 1, password at 9, both zero-padded; the
                // selector at 34: 0x55 invalidates, 0xAA clears the SafeID.
                const Bytes request = module.Sent().back();
                ASSERT_EQ(request.size(), 43U);
                Bytes expected(33, 0);
                std::copy(c.user, c.user + std::strlen(c.user), expected.begin());
                std::copy(c.password, c.password + std::strlen(c.password), expected.begin() + 8);
                EXPECT_EQ(Bytes(request.begin() + 1, request.begin() + 34), expected);
                EXPECT_EQ(request[34], selector == 0 ? 0x55 : 0xAA);
            }
        }
    }
}

// Answers are matched against the request being served: its command, with
// bits 5 and 6 set for an acknowledge and bit 7 for a refusal; the commands
// that read data take the whole answer.
TEST_F(SafetyParametersDataHandlerTest, AnswersMustMatchTheServedRequest)
{
    const struct
    {
        const char* name;
        Bytes request;
        Bytes answer;
        EStatus status;
        Bytes data;
        std::uint32_t unmatched;
        const char* line;
    } cases[] = {
        {"acknowledge", {1}, {0x61}, 0, {}, 0, nullptr},
        {"acknowledge of a continuation block", {0x12, 7}, {0x72}, 0, {}, 0, nullptr},
        {"acknowledge of another command", {1}, {0x62}, 125, {}, 1,
         "Receive an unexpected ACK (expected command 1, received command 2)"},
        {"acknowledge without the continuation bit", {0x12, 7}, {0x62}, 125, {}, 1,
         "Receive an unexpected ACK (expected command 18, received command 2)"},
        {"refusal", {1}, {0x81, 14}, 2, {}, 0, nullptr},
        {"refusal without its code", {1}, {0x81}, 3, {}, 0, nullptr},
        {"refusal of another command", {1}, {0x82, 14}, 125, {}, 1,
         "Receive an unexpected NACK (expected command 1, received command 2)"},
        {"read answer", {8}, {0x68, 1, 2}, 0, {0x68, 1, 2}, 0, nullptr},
        {"read answer with more to come", {0x18}, {0x78, 9}, 0, {0x78, 9}, 0, nullptr},
        {"read answer without the read bit", {8}, {0x61, 1, 2}, 3, {}, 0,
         "Receive an unexpected safety parameters frame (97)"},
        {"read answer without data", {8}, {0x68}, 3, {}, 0,
         "Receive a safety parameters read frame with no data in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSafetyParametersDataHandler handler(300);
        handler.SetLinkState(3);
        SafetyModulePlayer module(handler, [&](const Bytes&) { return c.answer; });
        std::uint8_t response[16] = {};
        std::uint8_t length = 0;
        EXPECT_EQ(handler.CreateRequest(c.request.data(), static_cast<std::uint8_t>(c.request.size()), response,
                                        sizeof(response), &length, false),
                  c.status);
        if (c.status == 0 && !c.data.empty()) {
            EXPECT_EQ(Bytes(response, response + length), c.data);
        }
        EXPECT_EQ(handler.GetRejectedResponses(), c.unmatched);
        if (c.line != nullptr) {
            EXPECT_TRUE(m_log.Contains(c.line));
        }
    }
}

TEST_F(SafetyParametersDataHandlerTest, EveryOperationNeedsTheCyclicLinkState)
{
    SafetyModulePlayer module(m_handler, Acknowledge);
    const std::string path = SafetyParametersDataHandlerHostFile("ParamSmmUser.bin", 10);
    for (std::uint32_t state = 0; state <= 9; ++state) {
        SCOPED_TRACE(state);
        m_handler.SetLinkState(state);
        const EStatus expected = state == 3 ? 0 : 52;
        std::uint8_t buffer[8] = {};
        std::uint32_t size = 0;
        // The module player acknowledges; an upload needs data, so it is
        // checked outside the cyclic state only.
        if (state != 3) {
            EXPECT_EQ(m_handler.Upload(buffer, sizeof(buffer), size), 52);
        }
        EXPECT_EQ(m_handler.Validate("admin", "password", "2016-01-01T00:00:00Z", 1), expected);
        EXPECT_EQ(m_handler.Invalidate("admin", "password", "2016-01-01T00:00:00Z", 0), expected);
        EXPECT_EQ(m_handler.StartDownload(path.c_str()), expected);
        if (expected == 0) {
            EXPECT_EQ(m_handler.Transfer(), 0);
        } else {
            EXPECT_FALSE(m_handler.IsDownloadInProgress());
            EXPECT_TRUE(m_log.Contains("The safety parameters data handler cannot handle request when the data link "
                                       "layer is not in Cyclic state (" + std::to_string(state) + ")"));
        }
    }
    // Sent in the cyclic state only: validate, invalidate, start, one block.
    EXPECT_EQ(module.Sent().size(), 4U);
}

}  // namespace
