// The drive's node in a line-up behind a central power supply (board type 3):
// its identity in the line-up (string, node, MAC and IPv4 address, command
// port), its readiness, the link watch that drops an assignment when the
// line-up falls silent, and the lock on firmware downloads. On any other
// board type the node stays as built and counts as ready.
#pragma once

#include <array>
#include <cstdint>

#include "CCommandHandlerBase.h"
#include "EStatus.h"

class CAxisManager;
class CCharBuf;
class CLldp;
class CSystemInfo;
class CTcpIp;

class CVtnNode
{
public:
    static constexpr const char* DEBUG_CLASS = "CVtnNode";
    static constexpr std::size_t MODEL_TEXT_LENGTH = 30;
    // The link watch: 8 a periodic update, the node is dropped at 2000 (the
    // 250th update after the last line-up message).
    static constexpr std::uint16_t LINK_WATCH_STEP = 8;
    static constexpr std::uint16_t LINK_WATCH_LIMIT = 2000;

    // Registers the node's debug variables.
    CVtnNode();
    CVtnNode(const CVtnNode&) = delete;
    CVtnNode& operator=(const CVtnNode&) = delete;

    // The services the node works with (the LLDP object also holds the
    // neighbour data the node reads).
    void Wire(CLldp* lldp, CTcpIp* tcp_ip, CAxisManager* axis_manager);
    // Takes the board type from the description: a line-up drive starts not
    // ready, keeps its model text and lets a firmware download through only
    // while its download flag is set; any other drive is ready.
    void UpdateFromEDS(const CSystemInfo& info, CCommandHandlerBase& handler);

    // NODE.INFO: string id, node id, MAC address, IPv4 address (with the
    // port when it is not 23). Runs on service_thread.
    EStatus PrintInfo(CCharBuf& output);

    // One periodic update of a line-up drive (the drive core's line-up step;
    // nothing calls it in this program): the push button 2 level, whether a
    // download runs, the TCP/IP object's bytes and the link watch.
    void Update(bool button_level, bool download_active);

    // The identity the offline host copies into a line-up drive.
    void SetIdentity(std::uint8_t string_id, std::uint8_t node_id, const std::array<std::uint8_t, 6>& mac,
                     std::uint32_t ip_address_network_order, std::uint16_t port);

    std::uint8_t GetBoardType() const { return m_board_type; }
    std::uint8_t GetStringId() const { return m_string_id; }
    std::uint8_t GetNodeId() const { return m_node_id; }
    bool IsNodeReady() const { return m_node_ready; }
    bool IsDownloadPermitted() const { return m_download_permitted; }
    bool IsDownloadActive() const { return m_download_active; }
    const char* GetModelText() const { return m_model_text.data(); }
    std::uint16_t GetTimeoutCount() const { return m_timeout_count; }
    std::uint16_t GetLinkWatchCounter() const { return m_link_watch; }
    // The push button 2 level latched by the periodic updates.
    std::uint8_t GetButtonLatch() const { return m_button_latch; }

    // Set by the line-up message protocol (not part of this program).
    void SetNodeReady(bool ready) { m_node_ready = ready; }
    void SetDownloadPermitted(bool permitted) { m_download_permitted = permitted; }
    void SetMessageReceived() { m_message_received = true; }
    void RequestTcpIp() { m_tcp_ip_request = true; }

private:
    // The checker the command handler asks before a firmware download.
    class DownloadAllowed : public CCommandHandlerBase::DownloadAllowed
    {
    public:
        explicit DownloadAllowed(const CVtnNode& node) : m_node(node) {}
        bool Check() override { return m_node.m_download_permitted; }

    private:
        const CVtnNode& m_node;
    };

    CLldp* m_lldp_data = nullptr;
    CTcpIp* m_tcp_ip = nullptr;
    CAxisManager* m_axis_manager = nullptr;
    CLldp* m_lldp = nullptr;
    std::uint8_t m_board_type = 2;
    std::uint8_t m_string_id = 0;
    std::uint8_t m_node_id = 0;
    std::array<std::uint8_t, 6> m_mac_address{};
    std::uint32_t m_ip_address = 0;
    // The telnet port until the line-up assigns one.
    std::uint16_t m_port;
    std::uint16_t m_link_watch = 0;
    bool m_download_permitted = true;
    bool m_node_ready = false;
    std::uint8_t m_show_led_on = 0;
    std::uint8_t m_button_latch = 0;
    bool m_download_active = false;
    bool m_tcp_ip_request = false;
    std::uint8_t m_tcp_ip_state = 0;
    bool m_message_received = false;
    std::uint16_t m_rx_counter = 0;
    std::uint16_t m_failed_send_count = 0;
    std::uint32_t m_execute_time = 0;
    std::array<char, MODEL_TEXT_LENGTH + 1> m_model_text{};
    std::uint16_t m_timeout_count = 0;
};
