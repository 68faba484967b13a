#include "CFlashFaultWriter.h"

#include <memory>

#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadOnlyArrayCommand.h"
#include "CmdStatus.h"

namespace {

std::atomic<bool> s_history_loaded{false};

constexpr std::uint16_t LAST_INDEX = CFlashFaultManager::LIST_SIZE - 1;

// DRV.FAULTHIST: a read answers 0 and prints nothing; the option "/all" is
// accepted and not consulted.
class CDrvFaultHist : public CCommand
{
public:
    CDrvFaultHist() : CCommand(CFlashFaultWriter::ID_HISTORY, "DRV.FAULTHIST", 1, ATT_INFO, 0, FieldbusDataType::Info) {}
    EStatus Execute(CCommandRequest& request) override
    {
        return request.operation == CmdOperation::Read ? STATUS_SUCCESS : CmdStatus::InvalidData;
    }
};

// DRV.CLRFAULTHIST: erases the record file; the entries in memory stay until
// the next start.
class CDrvClrFaultHist : public CCommand
{
public:
    explicit CDrvClrFaultHist(CFlashFaultManager& manager)
        : CCommand(CFlashFaultWriter::ID_CLEAR_HISTORY, "DRV.CLRFAULTHIST", 1, ATT_ACTION | ATT_NOLIST, 0,
                   FieldbusDataType::Info),
          m_manager(manager)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation >= CmdOperation::Read && request.operation <= CmdOperation::WriteInternal) {
            return m_manager.EraseAll();
        }
        return CmdStatus::UnknownFault;
    }

private:
    CFlashFaultManager& m_manager;
};

}  // namespace

CFlashFaultWriter::CFlashFaultWriter(IBlockDevice& device, std::uint64_t start_offset_ns)
    : m_manager(device, FILE_NAME, FILE_VERSION, OPEN_MODE),
      m_queue(MESSAGE_BYTES, QUEUE_DEPTH),
      m_start_offset(start_offset_ns)
{
}

CFlashFaultWriter::~CFlashFaultWriter() = default;

bool CFlashFaultWriter::IsHistoryLoaded() { return s_history_loaded.load(std::memory_order_acquire); }

void CFlashFaultWriter::ClearHistoryLoaded() { s_history_loaded.store(false, std::memory_order_release); }

void CFlashFaultWriter::Init()
{
    if (IsHistoryLoaded()) {
        return;
    }
    m_manager.Open();
    m_manager.LoadHistory();
    s_history_loaded.store(true, std::memory_order_release);
}

bool CFlashFaultWriter::Post(std::uint64_t time_ns, std::uint32_t number, std::uint8_t axis)
{
    std::uint8_t message[MESSAGE_BYTES] = {};
    CFlashFaultManager::PutLittleEndian(message, time_ns, 8);
    CFlashFaultManager::PutLittleEndian(message + 8, number, 4);
    message[12] = axis;
    return m_queue.Send(message);
}

void CFlashFaultWriter::Flush()
{
    while (m_queue.Count() != 0) {
        std::uint8_t message[MESSAGE_BYTES];
        if (!m_queue.Receive(message)) {
            continue;
        }
        const CFlashFault fault(CFlashFaultManager::GetLittleEndian(message, 8), static_cast<std::uint32_t>(CFlashFaultManager::GetLittleEndian(message + 8, 4)),
                                message[12]);
        m_manager.WriteFault(fault);
    }
}

void CFlashFaultWriter::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CDrvFaultHist());
    list.RegisterCommand(new CDrvClrFaultHist(m_manager));
    using Getter = CGetCmdArrayDataReturnType<CFlashFaultManager, std::uint32_t>;
    list.RegisterCommand(new CReadOnlyArrayCommand<std::uint32_t>(
        ID_NUMBERS, nullptr, 1, 0, LAST_INDEX, 0, 0, FieldbusDataType::Integer,
        std::make_shared<Getter>(&m_manager, [](CFlashFaultManager* manager, std::uint16_t index) {
            return manager->GetNumberAndAxis(index);
        })));
    list.RegisterCommand(new CReadOnlyArrayCommand<std::uint32_t>(
        ID_TIMES, nullptr, 1, 0, LAST_INDEX, 0, 0, FieldbusDataType::Integer,
        std::make_shared<Getter>(&m_manager, [](CFlashFaultManager* manager, std::uint16_t index) {
            return manager->GetTimeSeconds(index);
        })));
}
