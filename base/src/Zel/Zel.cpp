#include "Zel/Zel.h"

#include <cerrno>
#include <memory>

#include "CCommandList.h"
#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSocket.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* TEXT_CLOSE_FAILED = "socket close failed %d";
constexpr float NANOSECONDS_TO_MICROSECONDS = 0.001F;
}  // namespace

Zel::Zel(vrx_sockets::CSocket& sockets)
    : m_sockets(sockets), m_reply_buffer(sockets), m_wake_semaphore(THREAD_NAME, 1)
{
}

EStatus Zel::SetPort(std::uint16_t port)
{
    if (port == m_port) {
        return STATUS_SUCCESS;
    }
    if (m_port != 0) {
        if (m_socket != -1) {
            errno = 0;
            const int result = m_sockets.Close(m_socket);
            m_socket = -1;
            m_reply_buffer.SetSocket(-1);
            if (result < 0) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_CLOSE_FAILED, errno);
                return CmdStatus::UnknownFault;
            }
        }
        m_packets_received = 0;
    }
    m_port = port;
    if (port == 0) {
        return STATUS_SUCCESS;
    }
    (void)m_wake_semaphore.Post();
    return m_socket == -1 ? CmdStatus::InvalidData : STATUS_SUCCESS;
}

EStatus Zel::PrintInfo(CCharBuf& output) const
{
    output.Printf("Packets Received: %d", static_cast<int>(m_packets_received));
    return STATUS_SUCCESS;
}

EStatus Zel::PrintDiag(CCharBuf& output) const
{
    const float last = static_cast<float>(m_last_time) * NANOSECONDS_TO_MICROSECONDS;
    const float longest = static_cast<float>(m_longest_time) * NANOSECONDS_TO_MICROSECONDS;
    output.Printf("Time: %fus\r\n", static_cast<double>(last));
    output.Printf("Time Max: %fus\r\n", static_cast<double>(longest));
    output.Printf("Dropped requests: %d\r\n", static_cast<int>(m_dropped_requests));
    return STATUS_SUCCESS;
}

void Zel::RegisterCommands(CCommandList& command_list)
{
    command_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint16_t>>(
        ID_PORT, "ZEL.PORT", std::uint16_t{0}, ATT_NV, 0, 1,
        std::make_shared<CGetCmdDataReturnType<Zel, std::uint16_t>>(this, &Zel::GetPort),
        std::make_shared<CSetCmdDataReturnEStatus<Zel, std::uint16_t>>(this, &Zel::SetPort),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 65535)));
    command_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        ID_SEPARATOR, "ZEL.SEPARATOR", std::uint8_t{ZelCharBuf::SEPARATOR_PROMPT}, ATT_NV, 0, 1,
        std::make_shared<CGetCmdDataReturnType<Zel, std::uint8_t>>(
            this, [](Zel* zel) { return static_cast<std::uint8_t>(zel->GetSeparator()); }),
        std::make_shared<CSetCmdDataReturnVoid<Zel, std::uint8_t>>(
            this, [](Zel* zel, std::uint8_t value) { zel->SetSeparator(static_cast<ZelCharBuf::Separator>(value)); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(ZelCharBuf::SEPARATOR_PROMPT,
                                                             ZelCharBuf::SEPARATOR_COMMA)));
    command_list.RegisterCommand(new CInfoCommand<Zel>(ID_INFO, "ZEL.INFO", this, [](Zel* zel, CCharBuf& out) {
        return zel->PrintInfo(out);
    }));
    command_list.RegisterCommand(new CInfoCommand<Zel>(
        ID_DIAG, "ZEL.DIAG", 1, this, [](Zel* zel, CCharBuf& out) { return zel->PrintDiag(out); }, 0,
        static_cast<std::uint32_t>(ATT_NOLIST >> 32)));
}
