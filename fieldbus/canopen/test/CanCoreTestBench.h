// A bench for the protocol core's tests: a small object dictionary with the
// PDO parameter and mapping objects the core needs and a few application
// objects, hooks that record what the core sends and hands over, a test double
// for the SDO background task, and a SocketCAN capture of every frame with
// an independent decoder (python3, tshark when installed) to check it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CanCore.h"
#include "ProcessTempDir.h"

namespace CanOpen {

// One frame on the bus: what a test posted or what the core sent.
struct SCanCoreTestFrame
{
    std::uint16_t cob_id = 0;
    std::uint8_t length = 0;
    bool remote = false;
    std::array<std::uint8_t, 8> data{};
};

// A ten-character text object that reads and writes its text itself, as a
// keyword-bound one does: the core hands its accesses to the background
// task (the bench's test double decides how they end).
class CCanCoreTestBoundText : public CObjectT<const char*>
{
public:
    explicit CCanCoreTestBoundText(std::uint16_t index)
        : CObjectT<const char*>("bound text", index, 0, OBJECT_CODE_VAR, ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                CATEGORY_OPTIONAL, false, false)
    {
    }
    EStatus Write(const void* /*value*/) override { return STATUS_SUCCESS; }
    EStatus ReadValue(std::int64_t& value) const override
    {
        value = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(m_entry.values));
        return STATUS_SUCCESS;
    }
    bool IsString() const override { return true; }
};

class CCanCoreTestBench
{
public:
    static constexpr std::uint8_t NODE = 5;

    // Objects of the bench dictionary.
    static constexpr std::uint16_t U8_OBJECT = 0x2000;
    static constexpr std::uint16_t U16_OBJECT = 0x2001;   // limits 0 to 1000
    static constexpr std::uint16_t TEXT10_OBJECT = 0x2002;
    static constexpr std::uint16_t TEXT5_OBJECT = 0x2003;
    static constexpr std::uint16_t U32_OBJECT = 0x2004;
    static constexpr std::uint16_t RO_U32_OBJECT = 0x2005;
    static constexpr std::uint16_t BOUND_TEXT10_OBJECT = 0x2006;
    // Texts around the seven bytes an upload segment carries.
    static constexpr std::uint16_t TEXT7_OBJECT = 0x2007;
    static constexpr std::uint16_t TEXT8_OBJECT = 0x2008;
    static constexpr std::uint16_t TEXT14_OBJECT = 0x2009;
    static constexpr std::uint16_t RX_U16_OBJECT = 0x6040;  // RxPDO
    static constexpr std::uint16_t RX_U32_OBJECT = 0x607A;  // RxPDO
    static constexpr std::uint16_t TX_U16_OBJECT = 0x6041;  // TxPDO
    static constexpr std::uint16_t TX_I32_OBJECT = 0x6064;  // TxPDO
    static constexpr std::uint16_t INHIBIT_OBJECT = 0x1015;

    // `emergency_inhibit`: with 0x1015 holding this value (none when empty).
    explicit CCanCoreTestBench(std::optional<std::uint16_t> emergency_inhibit = std::nullopt)
        : m_own_dictionary(std::make_unique<CObjectDictionary>()), m_dictionary(*m_own_dictionary)
    {
        Fill(emergency_inhibit);
        InstallHooks();
    }
    // The bench's objects in a stack's dictionary; the stack's hooks stay.
    explicit CCanCoreTestBench(CObjectDictionary& stack_dictionary) : m_dictionary(stack_dictionary)
    {
        Fill(std::nullopt);
    }
    ~CCanCoreTestBench()
    {
        if (m_own_dictionary) {
            CanCoreResetHooks();
        }
    }
    CCanCoreTestBench(const CCanCoreTestBench&) = delete;
    CCanCoreTestBench& operator=(const CCanCoreTestBench&) = delete;

    void Fill(std::optional<std::uint16_t> emergency_inhibit)
    {
        if (emergency_inhibit) {
            Insert(MakeValue<std::uint16_t>(INHIBIT_OBJECT, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, *emergency_inhibit,
                                            0, 0xFFFF));
        }
        for (std::uint16_t n = 1; n <= 4; ++n) {
            AddCommunication(static_cast<std::uint16_t>(0x1400 + n - 1),
                             n == 1 ? 0x200U + NODE : 0x80000000U + 0x100U * n + 0x100U + NODE);
            AddMapping(static_cast<std::uint16_t>(0x1600 + n - 1), n == 1 ? std::vector<std::uint32_t>{
                                                                                MakePdoMappingValue(RX_U16_OBJECT, 0, 16),
                                                                                MakePdoMappingValue(RX_U32_OBJECT, 0, 32)}
                                                                          : std::vector<std::uint32_t>{});
        }
        for (std::uint16_t n = 1; n <= 4; ++n) {
            AddCommunication(static_cast<std::uint16_t>(0x1800 + n - 1),
                             n == 1 ? 0x180U + NODE : 0x80000000U + 0x100U * n + 0x80U + NODE);
            AddMapping(static_cast<std::uint16_t>(0x1A00 + n - 1),
                       n == 1 ? std::vector<std::uint32_t>{MakePdoMappingValue(TX_U16_OBJECT, 0, 16),
                                                           MakePdoMappingValue(TX_I32_OBJECT, 0, 32)}
                              : std::vector<std::uint32_t>{});
        }
        Insert(MakeValue<std::uint8_t>(U8_OBJECT, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 7, 0, 0xFF));
        Insert(MakeValue<std::uint16_t>(U16_OBJECT, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 300, 0, 1000));
        AddText(TEXT10_OBJECT, "OLD-TEXT!!");
        AddText(TEXT5_OBJECT, "HELLO");
        AddText(BOUND_TEXT10_OBJECT, "OLD-TEXT!!", std::make_unique<CCanCoreTestBoundText>(BOUND_TEXT10_OBJECT));
        AddText(TEXT7_OBJECT, "7-BYTES");
        AddText(TEXT8_OBJECT, "8-BYTES!");
        AddText(TEXT14_OBJECT, "FOURTEEN-BYTES");
        Insert(MakeValue<std::uint32_t>(U32_OBJECT, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 0x11223344, 0,
                                        0xFFFFFFFF));
        Insert(MakeValue<std::uint32_t>(RO_U32_OBJECT, 0, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1, 0, 0xFFFFFFFF));
        Insert(MakeValue<std::uint16_t>(RX_U16_OBJECT, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, 0, 0, 0xFFFF));
        Insert(MakeValue<std::uint16_t>(TX_U16_OBJECT, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, 0, 0, 0xFFFF));
        Insert(MakeValue<std::uint32_t>(RX_U32_OBJECT, 0, ACCESS_READ_WRITE, PDO_MAPPING_RX, 0, 0, 0xFFFFFFFF));
        Insert(MakeValue<std::int32_t>(TX_I32_OBJECT, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, 0, INT32_MIN, INT32_MAX));
    }

    void InstallHooks()
    {
        CanCoreHooks hooks;
        hooks.node_id = [this] { return m_node_id; };
        hooks.transmit = [this](const CanCob& cob, const std::uint8_t* data) {
            SCanCoreTestFrame frame;
            frame.cob_id = cob.cob_id;
            frame.length = cob.length;
            std::memcpy(frame.data.data(), data, 8);
            m_sent.push_back(frame);
            m_capture.push_back(frame);
        };
        hooks.node_state_change = [this](std::uint32_t state) {
            m_notified.push_back(state);
            return true;
        };
        hooks.boot_up = [this](const CanCob&, std::uint8_t) { ++m_boot_ups; };
        hooks.post_sdo_access = [this](const CanCoreSdoAccess& access) { m_accesses.push_back(access); };
        hooks.post_nmt_state = [this](std::uint32_t state) { m_nmt_requests.push_back(state); };
        hooks.send_emergency = [this](std::uint16_t code, std::uint8_t data) {
            const std::uint8_t bytes[5] = {data};
            CanCoreEmergency(code, bytes);
            m_emergency_codes.push_back(code);
        };
        hooks.emergency_code = [this](std::uint16_t code) { m_emergency_codes.push_back(code); };
        // Without a stack: the position of an index's sub-index 0 in the
        // flat list of the core's own sub-entries.
        hooks.static_entry_position = [](std::uint16_t index, std::uint32_t& number) {
            std::uint32_t position = 0;
            for (const CanCoreEntry& entry : CanCoreGetStaticEntries()) {
                if (entry.index == index) {
                    number = position;
                    return true;
                }
                position += entry.count;
            }
            return false;
        };
        hooks.rpdo_received = [this](std::uint16_t number) { m_rpdos.push_back(number); };
        hooks.sync_received = [this] { m_syncs_after_nmt.push_back(m_nmt_requests.size()); };
        CanCoreSetHooks(std::move(hooks));
    }

    // Initialises the core; most tests then want it initialised without fail.
    std::uint8_t Init() { return CanCoreInit(); }

    void Post(std::uint16_t cob_id, std::vector<std::uint8_t> data, bool remote = false)
    {
        SCanCoreTestFrame frame;
        frame.cob_id = cob_id;
        frame.length = static_cast<std::uint8_t>(data.size());
        frame.remote = remote;
        std::copy(data.begin(), data.end(), frame.data.begin());
        m_capture.push_back(frame);
        PostCanFrame(cob_id, frame.data.data(), static_cast<std::uint8_t>(frame.length | (remote ? 0x10 : 0)));
    }
    // Posts a frame and runs the core once.
    void Run(std::uint16_t cob_id, std::vector<std::uint8_t> data, bool remote = false)
    {
        Post(cob_id, std::move(data), remote);
        CanCoreProcess();
    }
    // Carries out the NMT requests the core handed over, as the background
    // task does.
    void RunNmtRequests()
    {
        const std::vector<std::uint32_t> requests = std::move(m_nmt_requests);
        m_nmt_requests.clear();
        for (std::uint32_t state : requests) {
            CanCoreSetNmtState(state);
        }
    }
    // Sends an NMT command to this node and carries it out.
    void Nmt(std::uint8_t command, std::uint8_t node = NODE)
    {
        Run(0, {command, node});
        RunNmtRequests();
    }

    // An SDO request to this node, the handed-over access completed as the
    // background task does (`result` 0: the access succeeded).
    void Sdo(std::vector<std::uint8_t> request, std::uint8_t result = 0)
    {
        request.resize(8, 0);
        Run(static_cast<std::uint16_t>(0x600 + m_node_id), request);
        CompleteAccesses(result);
    }
    void CompleteAccesses(std::uint8_t result = 0)
    {
        const std::vector<CanCoreSdoAccess> accesses = std::move(m_accesses);
        m_accesses.clear();
        for (const CanCoreSdoAccess& access : accesses) {
            CanSdoServer* server = FindSdoServer(1);
            ASSERT_NE(server, nullptr);
            if ((server->state & 0x30) != 0x10) {
                continue;
            }
            if (result != 0) {
                if (access.direction == 1) {
                    SdoRestoreBackup(*server);
                }
                SdoAbort(*server, result);
            } else if (access.direction == 1) {
                SdoSendDownloadResponse(*server);
            } else if (SdoPrepareUpload(*server) == 0) {
                SdoSendUploadResponse(*server);
            }
        }
        m_handed_over += accesses.size();
    }
    // The SDO responses sent since the last call.
    std::vector<SCanCoreTestFrame> TakeSent()
    {
        std::vector<SCanCoreTestFrame> sent = std::move(m_sent);
        m_sent.clear();
        return sent;
    }

    // The value bytes the core holds for (index, sub-index).
    std::vector<std::uint8_t> Value(std::uint16_t index, std::uint8_t sub_index = 0) const
    {
        std::uint8_t* address = nullptr;
        std::uint32_t size = 0;
        if (CanCoreLocateValue(index, sub_index, address, size) != 0) {
            return {};
        }
        return std::vector<std::uint8_t>(address, address + size);
    }
    std::uint32_t Number(std::uint16_t index, std::uint8_t sub_index = 0) const
    {
        const std::vector<std::uint8_t> bytes = Value(index, sub_index);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
            value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        }
        return value;
    }
    // Writes and applies a value as an SDO write to the core's entry does.
    std::uint8_t Write(std::uint16_t index, std::uint8_t sub_index, std::uint32_t value)
    {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        std::uint8_t* address = nullptr;
        std::uint32_t size = 0;
        const std::uint8_t located = CanCoreLocateValue(index, sub_index, address, size);
        if (located != 0) {
            return located;
        }
        const std::uint8_t result = CanCoreWriteValue(index, sub_index, bytes, size, false);
        return result != 0 ? result : CanCoreAfterWrite(index, sub_index);
    }

    // ---- capture ----
    // Writes every frame posted and sent so far as a SocketCAN capture.
    std::string WriteCapture(const std::string& name) const
    {
        const std::string path = ProcessTempDir() + name + ".pcap";
        std::ofstream file(path, std::ios::binary);
        auto put32 = [&file](std::uint32_t value) { file.write(reinterpret_cast<const char*>(&value), 4); };
        auto put16 = [&file](std::uint16_t value) { file.write(reinterpret_cast<const char*>(&value), 2); };
        put32(0xA1B2C3D4);
        put16(2);
        put16(4);
        put32(0);
        put32(0);
        put32(65535);
        put32(227);  // LINKTYPE_CAN_SOCKETCAN
        std::uint32_t time = 0;
        for (const SCanCoreTestFrame& frame : m_capture) {
            put32(++time);
            put32(0);
            put32(16);
            put32(16);
            // The CAN id and flags in network byte order, then length, three
            // reserved bytes and eight data bytes.
            const std::uint32_t id = frame.cob_id | (frame.remote ? 0x40000000U : 0U);
            const std::uint8_t header[8] = {static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                                            static_cast<std::uint8_t>(id >> 8),  static_cast<std::uint8_t>(id),
                                            frame.length,                          0,
                                            0,                                     0};
            file.write(reinterpret_cast<const char*>(header), 8);
            file.write(reinterpret_cast<const char*>(frame.data.data()), 8);
        }
        return path;
    }

    std::uint8_t m_node_id = NODE;
    std::vector<SCanCoreTestFrame> m_sent;
    std::vector<SCanCoreTestFrame> m_capture;
    std::vector<std::uint32_t> m_notified;
    std::vector<std::uint32_t> m_nmt_requests;
    std::vector<CanCoreSdoAccess> m_accesses;
    std::vector<std::uint16_t> m_emergency_codes;
    std::vector<std::uint16_t> m_rpdos;
    // For each SYNC taken in states 5 and 127: the NMT requests before it.
    std::vector<std::size_t> m_syncs_after_nmt;
    std::size_t m_handed_over = 0;
    int m_boot_ups = 0;

    template <typename T>
    static std::unique_ptr<CObjectT<T>> MakeValue(std::uint16_t index, std::uint8_t sub_index, std::uint8_t access,
                                                  std::uint8_t mapping, T initial, T minimum, T maximum)
    {
        auto object = std::make_unique<CObjectT<T>>("object", index, sub_index, OBJECT_CODE_VAR, access, mapping,
                                                    CATEGORY_OPTIONAL, false, false);
        const T limits[2] = {minimum, maximum};
        object->InitEntry(initial, limits);
        return object;
    }

private:
    void Insert(std::unique_ptr<CObject> object) { ASSERT_EQ(m_dictionary.Insert(std::move(object)), 0); }

    template <typename T>
    void AddSub(CObjectNumElements& header, std::uint8_t sub_index, T initial, std::uint8_t access = ACCESS_READ_WRITE)
    {
        auto object = MakeValue<T>(header.m_index, sub_index, access, PDO_MAPPING_NONE, initial,
                                   std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        header.AddSubIndex(*object, sub_index);
        Insert(std::move(object));
    }

    // A PDO communication record: COB-ID, transmission type 0xFF, inhibit
    // time, a reserved byte and the event timer.
    void AddCommunication(std::uint16_t index, std::uint32_t cob_id)
    {
        auto header = std::make_unique<CObjectNumElements>("PDO parameter", CObjectNumElements::SUB_INDEX_0_NAME,
                                                           index, OBJECT_CODE_RECORD, ACCESS_READ_ONLY);
        header->InitEntry(0);
        CObjectNumElements& kept = *header;
        Insert(std::move(header));
        AddSub<std::uint32_t>(kept, 1, cob_id);
        AddSub<std::uint8_t>(kept, 2, 0xFF);
        AddSub<std::uint16_t>(kept, 3, 0);
        AddSub<std::uint8_t>(kept, 4, 0);
        AddSub<std::uint16_t>(kept, 5, 0);
    }

    // A mapping with eight entries of which the first `entries` are used.
    void AddMapping(std::uint16_t index, const std::vector<std::uint32_t>& entries)
    {
        auto header = std::make_unique<CObjectNumElements>("PDO mapping", CObjectNumElements::SUB_INDEX_0_NAME, index,
                                                           OBJECT_CODE_ARRAY, ACCESS_READ_WRITE);
        const std::uint8_t limits[2] = {0, 8};
        header->InitEntry(0, limits);
        CObjectNumElements& kept = *header;
        Insert(std::move(header));
        for (std::uint8_t sub = 1; sub <= 8; ++sub) {
            AddSub<std::uint32_t>(kept, sub, sub <= entries.size() ? entries[sub - 1] : 0);
        }
        kept.m_entry.values[0] = static_cast<std::uint8_t>(entries.size());
    }

    // A text object (a plain one unless `object` is given) holding `text`.
    void AddText(std::uint16_t index, const char* text, std::unique_ptr<CObjectT<const char*>> object = nullptr)
    {
        if (!object) {
            object = std::make_unique<CObjectT<const char*>>("text", index, 0, OBJECT_CODE_VAR, ACCESS_READ_WRITE,
                                                             PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false, false);
        }
        const auto length = static_cast<std::uint32_t>(std::strlen(text));
        object->InitEntry(length);
        std::memcpy(object->m_entry.values, text, length);
        Insert(std::move(object));
    }

    std::unique_ptr<CObjectDictionary> m_own_dictionary;
    CObjectDictionary& m_dictionary;
};

// ---- the independent decoders ----

// A standard-library decoder of SocketCAN captures, written from CiA 301's
// frame layout: one line a frame.
inline constexpr const char* kCanCoreTest_Decoder = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, major, minor, _, _, snaplen, linktype = struct.unpack('<IHHiIII', data[:24])
assert magic == 0xA1B2C3D4 and linktype == 227, 'not a SocketCAN capture'
pos = 24
while pos < len(data):
    _, _, incl, _ = struct.unpack('<IIII', data[pos:pos + 16]); pos += 16
    frame = data[pos:pos + incl]; pos += incl
    can_id = struct.unpack('>I', frame[:4])[0]
    cob, rtr, dlc, payload = can_id & 0x7FF, bool(can_id & 0x40000000), frame[4], frame[8:16]
    function, node = cob >> 7, cob & 0x7F
    if rtr:
        print('RTR cob=0x%03x' % cob); continue
    if cob == 0:
        print('NMT command=0x%02x node=%d' % (payload[0], payload[1])); continue
    if function in (0xB, 0xC):
        direction = 'response' if function == 0xB else 'request'
        command = payload[0]
        specifier = command >> 5
        index = payload[1] | (payload[2] << 8)
        line = 'SDO %s node=%d specifier=%d index=0x%04x sub=%d' % (direction, node, specifier, index, payload[3])
        if specifier == 4:
            line += ' abort=0x%08x' % struct.unpack('<I', payload[4:8])[0]
        elif direction == 'response' and specifier == 2 and command & 0x02:
            size = 4 - ((command >> 2) & 3) if command & 0x01 else 4
            line += ' data=%s' % payload[4:4 + size].hex()
        elif direction == 'response' and specifier == 2:
            line += ' size=%d' % struct.unpack('<I', payload[4:8])[0]
        elif direction == 'response' and specifier == 0:
            line = 'SDO response node=%d segment toggle=%d last=%d data=%s' % (
                node, (command >> 4) & 1, command & 1, payload[1:1 + 7 - ((command >> 1) & 7)].hex())
        elif direction == 'request' and specifier == 0:
            line = 'SDO request node=%d segment toggle=%d last=%d data=%s' % (
                node, (command >> 4) & 1, command & 1, payload[1:1 + 7 - ((command >> 1) & 7)].hex())
        elif direction == 'request' and specifier == 1 and command & 0x02:
            size = 4 - ((command >> 2) & 3) if command & 0x01 else 4
            line += ' data=%s' % payload[4:4 + size].hex()
        elif direction == 'response' and specifier == 1:
            line = 'SDO response node=%d segment-ack toggle=%d' % (node, (command >> 4) & 1)
        print(line); continue
    if function == 1 and node != 0:
        print('EMCY node=%d code=0x%04x register=0x%02x data=%s' % (
            node, payload[0] | (payload[1] << 8), payload[2], payload[3:8].hex())); continue
    if function == 0xE:
        print('NMT-EC node=%d state=0x%02x' % (node, payload[0])); continue
    print('FRAME cob=0x%03x data=%s' % (cob, payload[:dlc].hex()))
)PY";

// Runs the decoder over a capture and answers its lines; skips the test
// when python3 is missing.
inline std::vector<std::string> CanCoreTest_Decode(const std::string& capture)
{
    const std::string script = ProcessTempDir() + "canopen_decode.py";
    std::ofstream(script) << kCanCoreTest_Decoder;
    const std::string output = capture + ".txt";
    const std::string command = "python3 " + script + " " + capture + " > " + output + " 2>&1";
    const int status = std::system(command.c_str());
    std::vector<std::string> lines;
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(status, 0) << (lines.empty() ? std::string("no output") : lines.back());
    return lines;
}

// Checks that `expected` appear in the decoder's lines in this order.
inline void CanCoreTest_ExpectDecoded(const std::string& capture, const std::vector<std::string>& expected)
{
    const std::vector<std::string> lines = CanCoreTest_Decode(capture);
    std::size_t next = 0;
    for (const std::string& want : expected) {
        while (next < lines.size() && lines[next] != want) {
            ++next;
        }
        if (next == lines.size()) {
            std::ostringstream all;
            for (const std::string& line : lines) {
                all << line << '\n';
            }
            ADD_FAILURE() << "decoder did not find \"" << want << "\" in order in:\n" << all.str();
            return;
        }
        ++next;
    }
}

}  // namespace CanOpen
