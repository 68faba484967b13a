// LLDP of the drive: announces the drive on each of its Ethernet ports every
// few seconds, keeps the neighbour seen on each port with its time to live,
// ages those entries and lists them (IP.LLDP.INFO). This build serves no
// port: nothing sets the port count and no frame is received, so nothing is
// sent and the table stays empty.
#pragma once

#include <cstdint>
#include <vector>

#include "CEthernetFrameQueue.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;

class CLldp
{
public:
    static constexpr const char* DEBUG_CLASS = "CLldp";
    static constexpr std::uint16_t ID_INFO = 567;

    static constexpr std::uint32_t DEFAULT_SEND_INTERVAL_SECONDS = 3;
    static constexpr std::uint8_t DEFAULT_TTL_FACTOR = 3;
    // The nearest-bridge multicast address of LLDP.
    static constexpr CEthernetFrameQueue::MacAddress MULTICAST_ADDRESS = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x0E};
    // Identifier of the organisation TLV: our locally administered one.
    static constexpr std::uint8_t ORGANISATION_ID[3] = {0x02, 0x56, 0x52};

    static constexpr std::uint8_t CHASSIS_SUBTYPE_MAC = 4;
    static constexpr std::uint8_t PORT_SUBTYPE_MAC = 3;
    static constexpr std::uint8_t PORT_SUBTYPE_INTERFACE_NAME = 5;

    struct NeighbourEntry
    {
        std::uint8_t chassis_id_subtype = 0;  // 0: no neighbour
        std::vector<std::uint8_t> chassis_id;
        std::uint8_t port_id_subtype = 0;
        std::vector<std::uint8_t> port_id;
        std::uint16_t time_to_live = 0;  // seconds; 0: the entry does not age
        std::uint32_t receive_tick = 0;
        std::uint8_t valid = 0;
    };

    explicit CLldp(CEthernetFrameQueue& frame_queue);
    CLldp(const CLldp&) = delete;
    CLldp& operator=(const CLldp&) = delete;

    void RegisterCommands(CCommandList& command_list);

    // The 500 ms step: announces on every port when the send interval has
    // passed and clears neighbours whose time to live ran out. Does nothing
    // without ports. Runs on the low-priority 500 ms thread.
    void Process500ms();
    // The LLDPDU announced on port `port` (0-based).
    std::vector<std::uint8_t> BuildLldpdu(std::uint8_t port) const;
    // IP.LLDP.INFO.
    EStatus PrintInfo(CCharBuf& output) const;

    // The number of ports served; the neighbour table gets one entry a port.
    void SetPortCount(std::uint8_t count);
    std::uint8_t GetPortCount() const { return m_port_count; }
    // Stores the neighbour heard on `port` (0-based) as refreshed now; the
    // entry of a receiver of LLDP frames. False for a port not served.
    bool UpdateNeighbour(std::uint8_t port, NeighbourEntry entry);
    const std::vector<NeighbourEntry>& GetNeighbours() const { return m_neighbours; }
    std::uint32_t GetTick() const { return m_tick; }
    // Set on line-up drives; it changes nothing here.
    void SetLineUp(bool line_up) { m_line_up = line_up ? 1 : 0; }
    bool IsLineUp() const { return m_line_up != 0; }

private:
    CEthernetFrameQueue& m_frame_queue;
    std::uint32_t m_send_interval_seconds = DEFAULT_SEND_INTERVAL_SECONDS;
    std::uint32_t m_tick = 0;
    std::uint32_t m_last_send_tick = 0;
    std::uint8_t m_ttl_factor = DEFAULT_TTL_FACTOR;
    std::uint8_t m_port_count = 0;
    std::uint8_t m_organisation_tlv = 0;
    std::vector<NeighbourEntry> m_neighbours;
    std::uint8_t m_line_up = 0;
};
