#include "CVtnNode.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "CCharBuf.h"
#include "CDebugVariable.h"
#include "CSystemInfo.h"
#include "CTcpIp.h"
#include "CTelnet.h"
#include "Utilities.h"
#include "CControlFactoryParams.h"

CVtnNode::CVtnNode() : m_port(CTelnet::DEFAULT_PORT)
{
    CDebugVariable::Register(DEBUG_CLASS, "m_rx_counter", &m_rx_counter, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(DEBUG_CLASS, "m_failed_send_count", &m_failed_send_count, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(DEBUG_CLASS, "m_execute_time", &m_execute_time, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_show_led_on", &m_show_led_on, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(DEBUG_CLASS, "m_timeout_count", &m_timeout_count, CDebugVariable::TYPE_U16);
}

void CVtnNode::Wire(CLldp* lldp, CTcpIp* tcp_ip, CAxisManager* axis_manager)
{
    m_lldp_data = lldp;
    m_tcp_ip = tcp_ip;
    m_axis_manager = axis_manager;
    m_lldp = lldp;
}

void CVtnNode::UpdateFromEDS(const CSystemInfo& info, CCommandHandlerBase& handler)
{
    m_board_type = info.GetControlFactoryParams().GetBoardType();
    m_node_ready = m_board_type != CControlFactoryParams::BOARD_TYPE_LINE_UP;
    if (m_board_type != CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        return;
    }
    m_model_text.fill('\0');
    std::strncpy(m_model_text.data(), info.GetModelNumber(), MODEL_TEXT_LENGTH);
    handler.AddDownloadAllowed(std::make_unique<DownloadAllowed>(*this));
}

EStatus CVtnNode::PrintInfo(CCharBuf& output)
{
    char text[64];
    std::snprintf(text, sizeof(text), "NODE.STRINGID: %d\r\n", static_cast<int>(m_string_id));
    output << text;
    std::snprintf(text, sizeof(text), "NODE.NODEID: %d\r\n", static_cast<int>(m_node_id));
    output << text;
    output << "NODE.CPS.IP.MACADDRESS: " << MacAddressToString(m_mac_address.data());
    // The address is kept in network order: its first byte is the first
    // number of the dotted form.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &m_ip_address, sizeof(bytes));
    std::snprintf(text, sizeof(text), "\r\nNODE.CPS.IP.ADDRESS: %u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    output << text;
    if (m_port != CTelnet::DEFAULT_PORT) {
        std::snprintf(text, sizeof(text), ":%d", static_cast<int>(m_port));
        output << text;
    }
    output << "\r\n";
    return STATUS_SUCCESS;
}

void CVtnNode::Update(bool button_level, bool download_active)
{
    if (m_board_type != CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        return;
    }
    m_button_latch = static_cast<std::uint8_t>(m_button_latch | (button_level ? 1U : 0U));
    m_download_active = download_active;
    if (m_tcp_ip != nullptr) {
        m_tcp_ip_state = m_tcp_ip->GetLineUpState();
    }
    if (m_message_received) {
        m_message_received = false;
        m_link_watch = 0;
    } else if (m_link_watch < LINK_WATCH_LIMIT) {
        m_link_watch = static_cast<std::uint16_t>(m_link_watch + LINK_WATCH_STEP);
        if (m_link_watch >= LINK_WATCH_LIMIT) {
            // The line-up fell silent: an assigned node counts a time-out,
            // and the node is dropped back to unassigned.
            if (m_string_id != 0) {
                ++m_timeout_count;
            }
            m_node_ready = false;
            m_show_led_on = 0;
            m_string_id = 0;
            m_node_id = 0;
            m_mac_address.fill(0);
            m_ip_address = 0;
            m_download_permitted = true;
        }
    }
    if (m_tcp_ip_request) {
        m_tcp_ip_request = false;
        if (m_tcp_ip != nullptr) {
            m_tcp_ip->SetLineUpRequest(1);
        }
    }
}

void CVtnNode::SetIdentity(std::uint8_t string_id, std::uint8_t node_id, const std::array<std::uint8_t, 6>& mac,
                           std::uint32_t ip_address_network_order, std::uint16_t port)
{
    m_string_id = string_id;
    m_node_id = node_id;
    m_mac_address = mac;
    m_ip_address = ip_address_network_order;
    m_port = port;
}
