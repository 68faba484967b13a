// The SDO server of the protocol core, frame by frame: expedited and
// segmented transfers, the refusals a client sees as abort codes, and the
// old value kept whenever a download fails. Every frame goes into a
// SocketCAN capture that an independent decoder must read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CanCoreTestBench.h"

namespace CanOpen {
namespace {

using CanCoreSdoTest_Frame = std::vector<std::uint8_t>;

struct SCanCoreSdoTest_Case
{
    const char* name;
    std::function<void()> setup;
    std::vector<CanCoreSdoTest_Frame> requests;
    // What the background task answers for the handed-over access.
    std::uint8_t background_result;
    std::vector<CanCoreSdoTest_Frame> responses;
    // The decoder's reading of the decisive frame.
    std::string decoded;
    std::uint16_t index;
    // The value the object holds afterwards (empty: not checked).
    CanCoreSdoTest_Frame value;
};

const char* const kCanCoreSdoTest_OldText = "OLD-TEXT!!";

CanCoreSdoTest_Frame CanCoreSdoTest_Text(const char* text)
{
    return CanCoreSdoTest_Frame(text, text + std::strlen(text));
}

std::vector<SCanCoreSdoTest_Case> CanCoreSdoTest_Cases()
{
    const CanCoreSdoTest_Frame none;
    return {
        {"expedited four bytes to an UNSIGNED8 object",
         nullptr,
         {{0x23, 0x00, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00}},
         0,
         {{0x80, 0x00, 0x20, 0x00, 0x10, 0x00, 0x07, 0x06}},
         "SDO response node=5 specifier=4 index=0x2000 sub=0 abort=0x06070010",
         0x2000,
         {0x07}},
        {"two bytes above the UNSIGNED16 maximum",
         nullptr,
         {{0x2B, 0x01, 0x20, 0x00, 0xE9, 0x03, 0x00, 0x00}},
         0,
         {{0x80, 0x01, 0x20, 0x00, 0x31, 0x00, 0x09, 0x06}},
         "SDO response node=5 specifier=4 index=0x2001 sub=0 abort=0x06090031",
         0x2001,
         {0x2C, 0x01}},
        {"a block download is refused with the request's index",
         nullptr,
         {{0xC0, 0x04, 0x20, 0x01, 0x00, 0x00, 0x00, 0x00}},
         0,
         {{0x80, 0x04, 0x20, 0x01, 0x01, 0x00, 0x04, 0x05}},
         "SDO response node=5 specifier=4 index=0x2004 sub=1 abort=0x05040001",
         0x2004,
         {0x44, 0x33, 0x22, 0x11}},
        {"an upload during a segmented download ends it",
         nullptr,
         {{0x21, 0x02, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00}, {0x40, 0x04, 0x20, 0x00}},
         0,
         {{0x60, 0x02, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x80, 0x02, 0x20, 0x00, 0x01, 0x00, 0x04, 0x05}},
         "SDO response node=5 specifier=4 index=0x2002 sub=0 abort=0x05040001",
         0x2002,
         CanCoreSdoTest_Text(kCanCoreSdoTest_OldText)},
        {"a five-byte upload is segmented",
         nullptr,
         {{0x40, 0x03, 0x20, 0x00}, {0x60}},
         0,
         {{0x41, 0x03, 0x20, 0x00, 0x05, 0x00, 0x00, 0x00}, {0x05, 'H', 'E', 'L', 'L', 'O', 0x00, 0x00}},
         "SDO response node=5 segment toggle=0 last=1 data=48454c4c4f",
         0x2003,
         CanCoreSdoTest_Text("HELLO")},
        // The last segment is the one that leaves at most seven bytes; it
        // carries the c bit and frees the server, so a further segment
        // request finds no transfer and is not answered.
        {"a seven-byte upload is one full last segment",
         nullptr,
         {{0x40, 0x07, 0x20, 0x00}, {0x60}, {0x70}},
         0,
         {{0x41, 0x07, 0x20, 0x00, 0x07, 0x00, 0x00, 0x00}, {0x01, '7', '-', 'B', 'Y', 'T', 'E', 'S'}},
         "SDO response node=5 segment toggle=0 last=1 data=372d4259544553",
         0x2007,
         CanCoreSdoTest_Text("7-BYTES")},
        {"an eight-byte upload leaves one byte for a second segment",
         nullptr,
         {{0x40, 0x08, 0x20, 0x00}, {0x60}, {0x70}, {0x60}},
         0,
         {{0x41, 0x08, 0x20, 0x00, 0x08, 0x00, 0x00, 0x00},
          {0x00, '8', '-', 'B', 'Y', 'T', 'E', 'S'},
          {0x1D, '!', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
         "SDO response node=5 segment toggle=1 last=1 data=21",
         0x2008,
         CanCoreSdoTest_Text("8-BYTES!")},
        {"a fourteen-byte upload is two full segments",
         nullptr,
         {{0x40, 0x09, 0x20, 0x00}, {0x60}, {0x70}, {0x60}},
         0,
         {{0x41, 0x09, 0x20, 0x00, 0x0E, 0x00, 0x00, 0x00},
          {0x00, 'F', 'O', 'U', 'R', 'T', 'E', 'E'},
          {0x11, 'N', '-', 'B', 'Y', 'T', 'E', 'S'}},
         "SDO response node=5 segment toggle=1 last=1 data=4e2d4259544553",
         0x2009,
         CanCoreSdoTest_Text("FOURTEEN-BYTES")},
        {"a four-byte upload is expedited",
         nullptr,
         {{0x40, 0x04, 0x20, 0x00}},
         0,
         {{0x43, 0x04, 0x20, 0x00, 0x44, 0x33, 0x22, 0x11}},
         "SDO response node=5 specifier=2 index=0x2004 sub=0 data=44332211",
         0x2004,
         {0x44, 0x33, 0x22, 0x11}},
        {"a repeated download segment is not answered",
         nullptr,
         {{0x21, 0x02, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00},
          {0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G'},
          {0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G'},
          {0x19, 'H', 'I', 'J', 0x00, 0x00, 0x00, 0x00}},
         0,
         {{0x60, 0x02, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00},
          {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
          {0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
         "SDO response node=5 segment-ack toggle=1",
         0x2002,
         CanCoreSdoTest_Text("ABCDEFGHIJ")},
        {"a sub-index above the count of an index below 0x2000",
         [] {
             const std::uint8_t data[5] = {};
             CanCoreEmergency(0x3210, data);
             CanCoreEmergency(0x4310, data);
         },
         {{0x40, 0x03, 0x10, 0x03}},
         0,
         {{0x80, 0x03, 0x10, 0x03, 0x11, 0x00, 0x09, 0x06}},
         "SDO response node=5 specifier=4 index=0x1003 sub=3 abort=0x06090011",
         0x1003,
         {0x02}},
        {"a data-type index",
         nullptr,
         {{0x2F, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
         0,
         {{0x80, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x06}},
         "SDO response node=5 specifier=4 index=0x0005 sub=0 abort=0x06010000",
         0x0005,
         none},
        {"six bytes segmented into a ten-byte string",
         nullptr,
         {{0x21, 0x02, 0x20, 0x00, 0x06, 0x00, 0x00, 0x00}, {0x03, 'a', 'b', 'c', 'd', 'e', 'f', 0x00}},
         0,
         {{0x60, 0x02, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
         "SDO request node=5 segment toggle=0 last=1 data=616263646566",
         0x2002,
         CanCoreSdoTest_Text("abcdefXT!!")},
        {"an aborted segmented download leaves the old text",
         nullptr,
         {{0x21, 0x02, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00},
          {0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G'},
          {0x80, 0x02, 0x20, 0x00, 0x00, 0x00, 0x04, 0x08}},
         0,
         {{0x60, 0x02, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
         "SDO request node=5 specifier=4 index=0x2002 sub=0 abort=0x08040000",
         0x2002,
         CanCoreSdoTest_Text(kCanCoreSdoTest_OldText)},
        {"a six-byte download the object refuses leaves the old text",
         nullptr,
         {{0x21, 0x06, 0x20, 0x00, 0x06, 0x00, 0x00, 0x00}, {0x03, 'a', 'b', 'c', 'd', 'e', 'f', 0x00}},
         29,
         {{0x60, 0x06, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x80, 0x06, 0x20, 0x00, 0x30, 0x00, 0x09, 0x06}},
         "SDO response node=5 specifier=4 index=0x2006 sub=0 abort=0x06090030",
         0x2006,
         CanCoreSdoTest_Text(kCanCoreSdoTest_OldText)},
        {"a read-only object",
         nullptr,
         {{0x23, 0x05, 0x20, 0x00, 0x09, 0x00, 0x00, 0x00}},
         0,
         {{0x80, 0x05, 0x20, 0x00, 0x02, 0x00, 0x01, 0x06}},
         "SDO response node=5 specifier=4 index=0x2005 sub=0 abort=0x06010002",
         0x2005,
         {0x01, 0x00, 0x00, 0x00}},
        {"an expedited write within the limits",
         nullptr,
         {{0x2B, 0x01, 0x20, 0x00, 0xE8, 0x03, 0x00, 0x00}},
         0,
         {{0x60, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}},
         "SDO response node=5 specifier=3 index=0x2001 sub=0",
         0x2001,
         {0xE8, 0x03}},
    };
}

// Runs every row on a fresh core; answers the capture of all their frames
// (also handed out in `frames` when given).
std::string CanCoreSdoTest_RunTable(std::vector<std::string>& decoded,
                                    std::vector<SCanCoreTestFrame>* frames = nullptr)
{
    std::vector<SCanCoreTestFrame> capture;
    for (const SCanCoreSdoTest_Case& row : CanCoreSdoTest_Cases()) {
        SCOPED_TRACE(row.name);
        CCanCoreTestBench bench;
        EXPECT_EQ(bench.Init(), 0);
        if (row.setup) {
            row.setup();
        }
        bench.TakeSent();
        bench.m_capture.clear();
        for (const CanCoreSdoTest_Frame& request : row.requests) {
            bench.Sdo(request, row.background_result);
        }
        std::vector<CanCoreSdoTest_Frame> responses;
        for (const SCanCoreTestFrame& frame : bench.TakeSent()) {
            EXPECT_EQ(frame.cob_id, 0x580 + CCanCoreTestBench::NODE);
            responses.emplace_back(frame.data.begin(), frame.data.end());
        }
        EXPECT_EQ(responses, row.responses);
        if (!row.value.empty()) {
            EXPECT_EQ(bench.Value(row.index), row.value);
        }
        // Whatever happened, the server is ready for the next transfer.
        const CanSdoServer* server = FindSdoServer(1);
        EXPECT_TRUE(server != nullptr && server->state == 0x20);
        capture.insert(capture.end(), bench.m_capture.begin(), bench.m_capture.end());
        decoded.push_back(row.decoded);
    }
    if (frames != nullptr) {
        *frames = capture;
    }
    CCanCoreTestBench writer;
    writer.m_capture = capture;
    return writer.WriteCapture("sdo_table");
}

// What tshark's CANopen dissector must print for an SDO frame, in its field
// form "COB-ID;client specifier;server specifier;index;sub-index;abort
// code;data", read from the frame by CiA 301's layout.
std::string CanCoreSdoTest_TsharkFields(const SCanCoreTestFrame& frame)
{
    const std::uint8_t* d = frame.data.data();
    const bool request = (frame.cob_id & 0x780) == 0x600;
    const unsigned specifier = d[0] >> 5;
    auto hex = [d](int from, int to) {
        std::string text;
        char byte[3];
        for (int i = from; i < to; ++i) {
            std::snprintf(byte, sizeof(byte), "%02x", d[i]);
            text += byte;
        }
        return text;
    };
    // Segments carry no index: client download segment, server upload
    // segment, server download-segment acknowledgement.
    const bool segment = request ? specifier == 0 || specifier == 3 : specifier == 0 || specifier == 1;
    std::string index;
    std::string sub;
    if (!segment) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%04x", d[1] | (d[2] << 8));
        index = text;
        std::snprintf(text, sizeof(text), "0x%02x", d[3]);
        sub = text;
    }
    std::string abort;
    std::string data;
    if (specifier == 4) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%02x%02x%02x%02x", d[7], d[6], d[5], d[4]);
        abort = text;
    } else if (specifier == 0) {
        data = hex(1, 8);
    } else if ((request && (specifier == 1 || specifier == 6)) || (!request && specifier == 2)) {
        // The four data bytes of an initiate frame (an expedited value, or
        // the size), whatever the count of unused bytes.
        data = hex(4, 8);
    }
    char cob[16];
    std::snprintf(cob, sizeof(cob), "%u", frame.cob_id);
    const std::string number = std::to_string(specifier);
    return std::string(cob) + ";" + (request ? number : "") + ";" + (request ? "" : number) + ";" + index + ";" +
           sub + ";" + abort + ";" + data;
}

TEST(CanCoreSdo, RequestTableAnswersAndKeepsValues)
{
    std::vector<std::string> decoded;
    const std::string capture = CanCoreSdoTest_RunTable(decoded);
    CanCoreTest_ExpectDecoded(capture, decoded);
}

// Wireshark's CANopen dissector must find every row's index and abort code
// in the capture.
TEST(CanCoreSdo, TsharkReadsTheRequestTable)
{
    if (std::system("command -v tshark > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "tshark is not installed";
    }
    std::vector<std::string> decoded;
    std::vector<SCanCoreTestFrame> frames;
    const std::string capture = CanCoreSdoTest_RunTable(decoded, &frames);
    // tshark only reads the file (it never captures): one line a frame with
    // the specifier, index, sub-index, abort code and data it decoded.
    const std::string output = capture + ".tshark.txt";
    const std::string command = "tshark -r " + capture +
                                " -d can.subdissector,canopen -T fields -E separator=';' -e can.id"
                                " -e canopen.sdo.ccs -e canopen.sdo.scs -e canopen.sdo.main_idx"
                                " -e canopen.sdo.sub_idx -e canopen.sdo.abort_code -e canopen.sdo.data.bytes > " +
                                output + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(lines[i], CanCoreSdoTest_TsharkFields(frames[i])) << "frame " << i + 1;
    }
}

TEST(CanCoreSdo, StaticEntriesAreWrittenAtOnceAndHandedOverWithTheirPosition)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    bench.Run(0x600 + CCanCoreTestBench::NODE, {0x2B, 0x17, 0x10, 0x00, 0xE8, 0x03, 0x00, 0x00});
    EXPECT_EQ(bench.Number(0x1017), 1000U);
    ASSERT_EQ(bench.m_accesses.size(), 1U);
    EXPECT_TRUE(bench.m_accesses[0].core_object);
    EXPECT_EQ(bench.m_accesses[0].target_position, 20U);
    EXPECT_EQ(bench.m_accesses[0].direction, 1);
    // The access waits for the background task; only an abort frees it.
    bench.Run(0x600 + CCanCoreTestBench::NODE, {0x23, 0x04, 0x20, 0x00, 1, 2, 3, 4});
    EXPECT_TRUE(bench.TakeSent().empty());
    bench.CompleteAccesses();
    const std::vector<SCanCoreTestFrame> sent = bench.TakeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].data[0], 0x60);
}

TEST(CanCoreSdo, RequestsOutsidePreOperationalAndOperationalAreNotServed)
{
    CCanCoreTestBench bench;
    ASSERT_EQ(bench.Init(), 0);
    bench.Nmt(0x02);
    ASSERT_EQ(CanCoreGetNmtState(), 4U);
    bench.Sdo({0x40, 0x04, 0x20, 0x00});
    EXPECT_TRUE(bench.TakeSent().empty());
    bench.Nmt(0x01);
    bench.Sdo({0x40, 0x04, 0x20, 0x00});
    EXPECT_EQ(bench.TakeSent().size(), 1U);
}

}  // namespace
}  // namespace CanOpen
