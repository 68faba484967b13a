#include "CLldp.h"

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CInfoCommand.h"

namespace {
constexpr std::uint8_t TLV_END = 0;
constexpr std::uint8_t TLV_CHASSIS_ID = 1;
constexpr std::uint8_t TLV_PORT_ID = 2;
constexpr std::uint8_t TLV_TIME_TO_LIVE = 3;
constexpr std::uint8_t TLV_ORGANISATION = 127;
constexpr std::uint8_t ORGANISATION_SUBTYPE = 1;
// Bytes of a MAC address printed from a chassis or port id.
constexpr std::size_t MAC_BYTES = 6;
// Two 500 ms steps a second.
constexpr std::uint32_t LLDP_STEPS_PER_SECOND = 2;

void AppendTlvHeader(std::vector<std::uint8_t>& pdu, std::uint8_t type, std::uint16_t length)
{
    const std::uint16_t header = static_cast<std::uint16_t>((type << 9) | (length & 0x1FF));
    pdu.push_back(static_cast<std::uint8_t>(header >> 8));
    pdu.push_back(static_cast<std::uint8_t>(header));
}

// An id of a MAC subtype as 00-11-22-AA-BB-CC; any other id (or a MAC id
// too short to be one) as its characters.
void PrintId(CCharBuf& output, const std::vector<std::uint8_t>& id, bool mac_subtype)
{
    if (mac_subtype && id.size() >= MAC_BYTES) {
        for (std::size_t i = 0; i < MAC_BYTES; ++i) {
            output.Printf(i == 0 ? "%02X" : "-%02X", static_cast<unsigned>(id[i]));
        }
        return;
    }
    for (const std::uint8_t byte : id) {
        output << static_cast<char>(byte);
    }
}
}  // namespace

CLldp::CLldp(CEthernetFrameQueue& frame_queue) : m_frame_queue(frame_queue)
{
    CDebugVariable::Register(DEBUG_CLASS, "send_interval_seconds", &m_send_interval_seconds,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "ttl_factor", &m_ttl_factor, CDebugVariable::TYPE_U8);
}

void CLldp::RegisterCommands(CCommandList& command_list)
{
    command_list.RegisterCommand(new CInfoCommand<CLldp>(
        ID_INFO, "IP.LLDP.INFO", 1, this, [](CLldp* lldp, CCharBuf& out) { return lldp->PrintInfo(out); }, 0,
        static_cast<std::uint32_t>(ATT_MAINTAINER >> 32)));
}

void CLldp::SetPortCount(std::uint8_t count)
{
    m_port_count = count;
    m_neighbours.resize(count);
}

bool CLldp::UpdateNeighbour(std::uint8_t port, NeighbourEntry entry)
{
    if (port >= m_neighbours.size()) {
        return false;
    }
    entry.receive_tick = m_tick;
    entry.valid = 1;
    m_neighbours[port] = std::move(entry);
    return true;
}

void CLldp::Process500ms()
{
    if (m_port_count == 0) {
        return;
    }
    if (m_tick - m_last_send_tick >= LLDP_STEPS_PER_SECOND * m_send_interval_seconds) {
        for (std::uint8_t port = 0; port < m_port_count; ++port) {
            const std::vector<std::uint8_t> pdu = BuildLldpdu(port);
            (void)m_frame_queue.QueueLldpFrame(static_cast<std::uint8_t>(1U << port), MULTICAST_ADDRESS, pdu.data(),
                                               static_cast<std::uint16_t>(pdu.size()));
        }
        m_last_send_tick = m_tick;
    }
    for (NeighbourEntry& entry : m_neighbours) {
        if (entry.time_to_live != 0 && m_tick - entry.receive_tick > LLDP_STEPS_PER_SECOND * entry.time_to_live) {
            entry = NeighbourEntry{};
        }
    }
    ++m_tick;
}

std::vector<std::uint8_t> CLldp::BuildLldpdu(std::uint8_t port) const
{
    std::vector<std::uint8_t> pdu;
    const CEthernetFrameQueue::MacAddress& mac = m_frame_queue.GetMacAddress();
    AppendTlvHeader(pdu, TLV_CHASSIS_ID, 1 + mac.size());
    pdu.push_back(CHASSIS_SUBTYPE_MAC);
    pdu.insert(pdu.end(), mac.begin(), mac.end());

    AppendTlvHeader(pdu, TLV_PORT_ID, 2);
    pdu.push_back(PORT_SUBTYPE_INTERFACE_NAME);
    pdu.push_back(static_cast<std::uint8_t>('0' + port + 1));

    const std::uint16_t ttl = static_cast<std::uint16_t>(m_ttl_factor * static_cast<std::uint16_t>(m_send_interval_seconds));
    AppendTlvHeader(pdu, TLV_TIME_TO_LIVE, 2);
    pdu.push_back(static_cast<std::uint8_t>(ttl >> 8));
    pdu.push_back(static_cast<std::uint8_t>(ttl));

    if (m_organisation_tlv != 0) {
        AppendTlvHeader(pdu, TLV_ORGANISATION, sizeof(ORGANISATION_ID) + 1);
        pdu.insert(pdu.end(), std::begin(ORGANISATION_ID), std::end(ORGANISATION_ID));
        pdu.push_back(ORGANISATION_SUBTYPE);
    }

    AppendTlvHeader(pdu, TLV_END, 0);
    return pdu;
}

EStatus CLldp::PrintInfo(CCharBuf& output) const
{
    for (std::size_t i = 0; i < m_neighbours.size(); ++i) {
        const NeighbourEntry& entry = m_neighbours[i];
        output << "Port " << static_cast<std::uint32_t>(i + 1) << "\r\n";
        output << "Chassis Id Subtype: " << entry.chassis_id_subtype << "\r\n";
        output << "Chassis Id: ";
        PrintId(output, entry.chassis_id, entry.chassis_id_subtype == CHASSIS_SUBTYPE_MAC);
        output << "\r\n";
        output << "Port Id Subtype: " << entry.port_id_subtype << "\r\n";
        output << "Port Id: ";
        PrintId(output, entry.port_id, entry.port_id_subtype == PORT_SUBTYPE_MAC);
        output << "\r\n";
        output << "Time To Live: " << entry.time_to_live << "s";
        if (static_cast<int>(i) < static_cast<int>(m_port_count) - 1) {
            output << "\r\n\r\n";
        }
    }
    return STATUS_SUCCESS;
}
