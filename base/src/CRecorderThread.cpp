#include "CRecorderThread.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
// GCC 12 warns falsely about std::function state inside <regex>'s compiler
// (a known library false positive); other compilers need no help.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <string>

#include "CCharBuf.h"
#include "CCheckBlockedStatusFunction.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadWriteCommand.h"
#include "CRecorder.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* DEFAULT_URL = "udp://0.0.0.0:0";
constexpr std::uint64_t ROLE_REQUIRED_HIGH = ATT_MAINTAINER >> 32;
constexpr std::uint64_t NO_LIST_HIGH = ATT_NOLIST >> 32;

// REC.RETRIEVEURL: writing the text it already holds answers 0 before the
// blocked check, so a client that repeats its settings while streaming is
// not refused; any other text goes through the usual write path.
class CRetrieveUrlCommand : public CReadWriteCommand<const char*>
{
public:
    using CReadWriteCommand<const char*>::CReadWriteCommand;
    void SetCurrentText(std::function<const char*()> current) { m_current = std::move(current); }

    EStatus Execute(CCommandRequest& request) override
    {
        if ((request.operation == CmdOperation::Write || request.operation == CmdOperation::WriteInternal) &&
            m_current) {
            const char* text = request.GetText();
            if (std::strcmp(text != nullptr ? text : "", m_current()) == 0) {
                return STATUS_SUCCESS;
            }
        }
        return CReadWriteCommand<const char*>::Execute(request);
    }

private:
    std::function<const char*()> m_current;
};

// Built on the first URL that needs it, not with every drive.
const std::regex& UrlGrammar()
{
    static const std::regex grammar(R"(^(udp|tcp)://(\d+\.\d+\.\d+\.\d+):(\d+)$)", std::regex::ECMAScript);
    return grammar;
}

// Nanoseconds as microseconds, through single precision.
double Microseconds(std::uint32_t nanoseconds) { return static_cast<double>(static_cast<float>(nanoseconds) * 0.001F); }
}  // namespace

CRecorderThread::CRecorderThread(vrx_sockets::CSocket& sockets, CRecorder& recorder)
    : m_socket_provider(sockets), m_recorder(recorder), m_wake(THREAD_NAME, 1)
{
    std::strncpy(m_url.data(), DEFAULT_URL, URL_CAPACITY - 1);
    CDebugVariable::Register("CRecorderThread", "m_execute_time", &m_thread_time, CDebugVariable::TYPE_U32);
    CDebugVariable::Register("CRecorderThread", "m_period", &m_period, CDebugVariable::TYPE_U32);
}

bool CRecorderThread::HasDestination() const
{
    return m_destination_port != 0 && (m_tcp != 0 || m_destination_address != 0);
}

EStatus CRecorderThread::SetUrl(const char* text)
{
    const std::string url = text != nullptr ? text : "";
    if (url == m_url.data()) {
        return STATUS_SUCCESS;
    }
    if (m_retrieve_mode == MODE_STREAMING) {
        return CmdStatus::WriteProtected;
    }
    // A text that could not be kept is refused before the pattern sees it
    // (the matcher recurses per character).
    if (url.size() > URL_CAPACITY) {
        return CmdStatus::InvalidData;
    }
    std::smatch match;
    if (!std::regex_match(url, match, UrlGrammar())) {
        return CmdStatus::InvalidData;
    }
    // The dotted form follows inet_aton: octal and hexadecimal parts too.
    in_addr address{};
    if (inet_aton(match[2].str().c_str(), &address) == 0) {
        return CmdStatus::InvalidData;
    }
    const std::string port_text = match[3].str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long port = std::strtoull(port_text.c_str(), &end, 0);
    if (end == port_text.c_str() || *end != '\0' || errno != 0 || port > 65535U) {
        return CmdStatus::InvalidData;
    }
    m_url.fill('\0');
    std::strncpy(m_url.data(), url.c_str(), URL_CAPACITY - 1);
    m_tcp = match[1].str() == "tcp" ? 1 : 0;
    m_destination_address = address.s_addr;
    m_destination_port = static_cast<std::uint16_t>(port);
    return STATUS_SUCCESS;
}

EStatus CRecorderThread::SetRetrieveMode(std::uint8_t mode)
{
    if (mode == m_retrieve_mode) {
        return STATUS_SUCCESS;
    }
    if (!HasDestination()) {
        return CmdStatus::InvalidAddress;
    }
    if (m_recorder.GetState() == CRecorder::RECORDING) {
        m_recorder.Off();
    }
    m_retrieve_mode = mode;
    m_recorder.SetTimestampsOn(mode == MODE_STREAMING);
    return STATUS_SUCCESS;
}

void CRecorderThread::EndStreaming()
{
    if (m_retrieve_mode == MODE_NORMAL) {
        return;
    }
    if (!HasDestination()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "status=%d", static_cast<int>(CmdStatus::InvalidAddress));
        return;
    }
    if (m_recorder.GetState() == CRecorder::RECORDING) {
        m_recorder.Off();
    }
    m_retrieve_mode = MODE_NORMAL;
    m_recorder.SetTimestampsOn(false);
}

void CRecorderThread::OnNetworkSettingsChanged()
{
    EndStreaming();
    m_recorder.SetFeaturesEnabled(false);
}

EStatus CRecorderThread::PrintInfo(CCharBuf& out)
{
    char line[96];
    std::snprintf(line, sizeof line, "Streaming packet transmit count: %d\r\n", static_cast<int>(m_packets_sent));
    out << line;
    std::snprintf(line, sizeof line, "Streaming dropped samples: %d\r\n",
                  static_cast<int>(m_recorder.GetDroppedSamples()));
    out << line;
    std::snprintf(line, sizeof line, "Streaming maximum buffered samples: %d\r\n",
                  static_cast<int>(m_recorder.GetMostSamplesInBuffer()));
    out << line;
    std::snprintf(line, sizeof line, "Buffer size: %d [bytes]\r\n", static_cast<int>(m_recorder.GetBufferSize()));
    out << line;
    return STATUS_SUCCESS;
}

EStatus CRecorderThread::PrintDiagnostics(CCharBuf& out)
{
    char line[96];
    auto print = [&](const char* format, auto value) {
        std::snprintf(line, sizeof line, format, value);
        out << line;
    };
    print("m_sendto_fail_count: %d\r\n", static_cast<int>(m_send_failures));
    print("m_period: %d\r\n", static_cast<int>(m_period));
    print("Thread Time: %fus\r\n", Microseconds(m_thread_time));
    print("Thread Time Max: %fus\r\n", Microseconds(m_thread_time_max));
    print("Local port: %d\r\n", static_cast<int>(m_local_port));
    print("m_max_packet_size: %d\r\n", static_cast<int>(m_max_packet_size));
    print("Buffered samples: %d\r\n", static_cast<int>(m_recorder.GetSamplesInBuffer()));
    print("Capture Time: %fus\r\n", Microseconds(m_recorder.GetExecuteTime()));
    print("Capture Time Max: %fus\r\n", Microseconds(m_recorder.GetExecuteTimeMax()));
    return STATUS_SUCCESS;
}

void CRecorderThread::RegisterCommands(CCommandList& list)
{
    using T = CRecorderThread;
    auto* mode = new CReadWriteCommand<std::uint8_t>(
        ID_RETRIEVEMODE, "REC.RETRIEVEMODE", 1, 0, ATT_ENUM, ROLE_REQUIRED_HIGH, 1, false,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_retrieve_mode),
        std::make_shared<CSetCmdDataReturnEStatus<T, std::uint8_t>>(this, &T::SetRetrieveMode),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    mode->ClearFlags(ATT_ENUM);
    mode->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<T>>(
        this, [](T* t) { return t->HasDestination() ? STATUS_SUCCESS : CmdStatus::InvalidAddress; }));
    list.RegisterCommand(mode);

    auto* url = new CRetrieveUrlCommand(
        ID_RETRIEVEURL, "REC.RETRIEVEURL", 1, DEFAULT_URL, 0, ROLE_REQUIRED_HIGH, FieldbusDataType::Info, false,
        std::make_shared<CGetCmdDataReturnType<T, const char*>>(this, &T::GetUrl),
        std::make_shared<CSetCmdDataReturnEStatus<T, const char*>>(this, &T::SetUrl),
        std::make_shared<CCommandLimitsCharData<>>(URL_CAPACITY));
    url->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<T>>(
        this, [](T* t) { return t->m_retrieve_mode == MODE_STREAMING ? CmdStatus::WriteProtected : STATUS_SUCCESS; }));
    url->SetInUseCallback([this] { return m_retrieve_mode == MODE_STREAMING; });
    url->SetCurrentText([this] { return GetUrl(); });
    list.RegisterCommand(url);

    list.RegisterCommand(new CInfoCommand<T>(ID_INFO, "REC.INFO", 1, this,
                                             [](T* t, CCharBuf& out) { return t->PrintInfo(out); }, 0,
                                             ROLE_REQUIRED_HIGH));
    list.RegisterCommand(new CInfoCommand<T>(ID_DIAG, "REC.DIAG", 1, this,
                                             [](T* t, CCharBuf& out) { return t->PrintDiagnostics(out); }, 0,
                                             NO_LIST_HIGH));
}
