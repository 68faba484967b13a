#include "CCore.h"

#include "CConvert.h"
#include "CReadWriteArrayCommand.h"
#include "CDebugVariable.h"
#include "CLogPublisherISR.h"
#include "CLogPublisherThreadOffline.h"
#include "CMessageServiceObject.h"
#include "CStatusMessage.h"
#include "CTcpIp.h"
#include "DriveCoreDescriptions.h"
#include "DriveOperational.h"
#include "OperationalNotifier.h"
#include "Log.h"

namespace {

// Process-wide timing values of the cyclic tasks, exposed as debug variables.
std::uint32_t g_tick = 0;
std::uint32_t g_tick_jitter_recorded = 0;
std::uint32_t g_4kHzExecuteTime = 0;
std::uint32_t g_4kHzExecuteTimeMax = 0;
std::uint32_t g_1kHzExecuteTime = 0;
std::uint32_t g_1kHzExecuteTimeMax = 0;

// Settings of the publishers a core creates when the process has none.
constexpr std::uint32_t ISR_PUBLISHER_SOURCE_MASK = 1;
constexpr std::uint32_t THREAD_PUBLISHER_ALLOWED_MASK = 14;
constexpr std::uint32_t THREAD_PUBLISHER_ENABLED_MASK = 10;
constexpr std::uint8_t THREAD_PUBLISHER_MAX_LEVEL = 2;

constexpr const char* DEBUG_CLASS = "CCore";

// Control-board type of the standard two-axis drive.
constexpr std::uint8_t BOARD_TYPE_STANDARD = 2;

}  // namespace

std::uint32_t& CCore::TickCounter()
{
    return g_tick;
}

void CCore::DoNothingOnTick(void* /*context*/) {}

CCore::CCore()
    : m_pooled_memory_resource(0),
      m_service_queue(static_cast<std::uint32_t>(sizeof(void*)), SERVICE_QUEUE_DEPTH),
      m_service_thread(m_service_queue, *this)
{
    // A new core starts from the construction state of the process-wide
    // drive state, whatever an earlier core in this process left behind.
    SetDriveOperational(false);
    ResetOperationalNotifier();

    // Registration is still off here: these entries take effect only on a
    // drive whose registration was switched on before (never in this program).
    CDebugVariable::Register("CRunTime", "m_seconds_run_time", m_run_time.GetRunTimeAddress(),
                             CDebugVariable::TYPE_U32);

    CreateLogPublishers();
    CStatusMessage::BuildTable();
    CDebugVariable::EnableRegistration();
}

CCore::~CCore()
{
    // The owner stops the threads first; should it not have, do it here, as
    // destroying a running thread object would end the process.
    Shutdown();

    m_tcp_ip.reset();

    CMessageServiceObject::DestroyPool();

    CDebugVariable::Reset();
    CConvert::Release();
    DeleteLogPublishers();
}

void CCore::CreateLogPublishers()
{
    if (CLogPublisherISR::GetGlobal() == nullptr) {
        CLogPublisherISR::SetGlobal(
            new CLogPublisherISR(0, ISR_PUBLISHER_SOURCE_MASK, ISR_PUBLISHER_SOURCE_MASK));
        m_owns_isr_publisher = true;
    }
    if (CLogPublisherThreadOffline::GetGlobal() == nullptr) {
        CLogPublisherThreadOffline::SetGlobal(new CLogPublisherThreadOffline(
            0, THREAD_PUBLISHER_ALLOWED_MASK, THREAD_PUBLISHER_ENABLED_MASK, THREAD_PUBLISHER_MAX_LEVEL));
        m_owns_thread_publisher = true;
    }
}

void CCore::DeleteLogPublishers()
{
    // Publishers installed by someone else (a test's capture) stay theirs.
    if (m_owns_isr_publisher) {
        CLogPublisherISR* publisher = CLogPublisherISR::GetGlobal();
        CLogPublisherISR::SetGlobal(nullptr);
        delete publisher;
        m_owns_isr_publisher = false;
    }
    if (m_owns_thread_publisher) {
        CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
        CLogPublisherThreadOffline::SetGlobal(nullptr);
        delete publisher;
        m_owns_thread_publisher = false;
    }
}

void CCore::InitializeDataStorage()
{
    CMessageServiceObject::CreatePool();
    RegisterDebugVariables();
}

void CCore::RegisterDebugVariables()
{
    m_drive_init_debug = 0;
    g_tick = 0;

    struct SEntry
    {
        const char* name;
        void* address;
        std::uint8_t type;
    };
    const SEntry entries[] = {
        {"m_drive_init_debug", &m_drive_init_debug, CDebugVariable::TYPE_U8},
        {"m_4kHzExecuteTime", &g_4kHzExecuteTime, CDebugVariable::TYPE_U32},
        {"m_4kHzExecuteTimeMax", &g_4kHzExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_1kHzExecuteTime", &g_1kHzExecuteTime, CDebugVariable::TYPE_U32},
        {"m_1kHzExecuteTimeMax", &g_1kHzExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_Bkgnd1ExecuteTime", &m_Bkgnd1ExecuteTime, CDebugVariable::TYPE_U32},
        {"m_Bkgnd1ExecuteTimeMax", &m_Bkgnd1ExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_Bkgnd3ExecuteTime", &m_service_thread.ExecuteTime(), CDebugVariable::TYPE_U32},
        {"m_Bkgnd3ExecuteTimeMax", &m_service_thread.ExecuteTimeMax(), CDebugVariable::TYPE_U32},
        {"m_ServiceThreadExecuteTime", &m_service_thread.ExecuteTime(), CDebugVariable::TYPE_U32},
        {"m_boot_time_ms", &m_boot_time_ms, CDebugVariable::TYPE_U32},
        {"m_HPFieldbusExecuteTime", &m_HPFieldbusExecuteTime, CDebugVariable::TYPE_U32},
        {"m_b_reset_timers", &m_b_reset_timers, CDebugVariable::TYPE_U8},
        {"tick", &g_tick, CDebugVariable::TYPE_U32},
        {"m_tick_jitter_recorded", &g_tick_jitter_recorded, CDebugVariable::TYPE_U32},
        {"m_16khz_metrics_frozen", &m_16khz_metrics_frozen, CDebugVariable::TYPE_U16},
    };
    for (const SEntry& entry : entries) {
        CDebugVariable::Register(DEBUG_CLASS, entry.name, entry.address, entry.type);
    }
}

void CCore::BuildSystemObjects()
{
    m_tcp_ip = std::make_unique<CTcpIp>(BOARD_TYPE_STANDARD, m_service_queue);
}

void CCore::RegisterCommands()
{
    m_tcp_ip->RegisterCommands(m_command_handler);
    RegisterCoreCommands();
}

void CCore::RegisterCoreCommands()
{
    constexpr std::uint32_t LEVEL_1 = 0x100;
    constexpr std::uint8_t L1_DEFAULTS[L1_CACHE_METRIC_COUNT] = {0x01, 0x03, 0x50, 0x51, 0x60, 0x61};
    auto* l1_cache_metric = MakeCommand<CReadWriteArrayCommand<std::uint8_t>>(
        CCommand::AUTOMATIC_ID, "PERF.L1CACHEMETRIC", 1, std::uint8_t{0}, 0, L1_CACHE_METRIC_COUNT - 1,
        ATT_ENUM | ATT_NOLIST, LEVEL_1, 1,
        std::make_shared<CGetCmdArrayDataDirect<std::uint8_t>>(m_l1_cache_metric_events),
        std::make_shared<CSetCmdArrayDataDirect<std::uint8_t>>(m_l1_cache_metric_events),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 255),
        [L1_DEFAULTS](std::uint16_t index) {
            return index < L1_CACHE_METRIC_COUNT ? L1_DEFAULTS[index] : std::uint8_t{0};
        });
    l1_cache_metric->SetEnumDescriptions(&DriveCoreDescriptions::L1_CACHE_METRIC_OPTIONS);
    m_command_handler.RegisterCommand(l1_cache_metric);
}

EStatus CCore::InitializeBeforeThreadsStart()
{
    EStatus result = STATUS_SUCCESS;
    SetUpCurrentScaling();
    return result;
}

bool CCore::InitializeAfterThreadsStart()
{
    SetUpFieldbus();
    return true;
}

void CCore::SetUpFieldbus() {}

EStatus CCore::PrintAdapterInfo(CCharBuf& /*output*/)
{
    return STATUS_SUCCESS;
}

bool CCore::IsNodeReady()
{
    return false;
}

void CCore::StartOperational()
{
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Boot, "%s", TEXT_STARTING_OPERATIONAL);

    if (InitializeBeforeThreadsStart() != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_INIT_BEFORE_FAILED);
        MarkInitializationFailed();
    }

    RegisterCommands();

    if (!m_service_thread.Start() || m_service_thread.IsFailed()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_SERVICE_THREAD_FAILED);
    }

    if (!InitializeAfterThreadsStart()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_INIT_AFTER_FAILED);
        MarkInitializationFailed();
    }
    WriteCurrentLoopTables();

    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Boot, TEXT_OPERATIONAL, "");

    SetDriveOperational(true);
    NotifyOperational();
    m_drive_init_debug = 1;
}

void CCore::ExecuteLine(CMessageServiceObject& /*message*/, std::uint32_t /*timeout_multiplier*/) {}

void CCore::Shutdown()
{
    // The telnet server first, so that no new line reaches the queue once
    // the ending request is in it.
    if (m_tcp_ip) {
        m_tcp_ip->GetTelnet().Stop();
    }
    m_service_thread.Stop();
    DiscardQueuedMessages();
}

void CCore::DiscardQueuedMessages()
{
    // Lines queued behind the ending request are never executed; their
    // blocks stay taken until the pool is deleted, which reports them.
    CMessageServiceObject* message = nullptr;
    while (m_service_queue.Count() > 0U && m_service_queue.Receive(&message)) {
    }
}
