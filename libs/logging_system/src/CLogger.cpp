#include "CLogger.h"

#include <memory>
#include <thread>

#include "CCommandList.h"
#include "CLogEntry.h"
#include "CLogPublisher.h"
#include "CLogReader.h"
#include "CReadWriteCommand.h"

void CLogger::AddPublisher(CLogPublisher* publisher)
{
    for (auto& slot : m_publishers) {
        if (slot == nullptr) {
            slot = publisher;
            return;
        }
    }
}

void CLogger::AddReader(CLogReader* reader)
{
    if (m_busy.load()) {
        return;
    }
    for (auto& slot : m_readers) {
        if (slot == nullptr) {
            slot = reader;
            return;
        }
    }
}

void CLogger::Drain()
{
    while (m_hold.load()) {
        std::this_thread::yield();
    }
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true)) {
        return;
    }
    for (CLogPublisher* publisher : m_publishers) {
        if (publisher == nullptr) {
            continue;
        }
        publisher->BeginRead();
        const std::uint32_t lost = publisher->LostCount();
        if (lost != 0) {
            for (CLogReader* reader : m_readers) {
                if (reader != nullptr) {
                    reader->QueueOverrun(lost);
                }
            }
        }
    }
    for (;;) {
        CLogPublisher* oldest = nullptr;
        std::uint64_t oldest_stamp = 0;
        for (CLogPublisher* publisher : m_publishers) {
            if (publisher == nullptr || publisher->IsEmpty()) {
                continue;
            }
            const std::uint64_t stamp = publisher->CurrentEntry().GetTimeStamp();
            if (oldest == nullptr || stamp < oldest_stamp) {
                oldest = publisher;
                oldest_stamp = stamp;
            }
        }
        if (oldest == nullptr) {
            break;
        }
        const CLogEntry& entry = oldest->CurrentEntry();
        for (CLogReader* reader : m_readers) {
            if (reader != nullptr && reader->Accepts(entry)) {
                reader->Write(entry);
            }
        }
        oldest->Next();
    }
    m_busy.store(false);
    if (m_flush.load()) {
        for (CLogReader* reader : m_readers) {
            if (reader != nullptr) {
                reader->Flush();
            }
        }
    }
}

std::uint32_t CLogger::GetSourceMask() const
{
    std::uint32_t mask = 0;
    for (CLogPublisher* publisher : m_publishers) {
        if (publisher != nullptr) {
            mask |= publisher->GetEnabledMask();
        }
    }
    return mask;
}

void CLogger::SetSourceMask(std::uint32_t mask)
{
    for (CLogPublisher* publisher : m_publishers) {
        if (publisher != nullptr) {
            publisher->SetEnabledMask(mask & publisher->GetAllowedMask());
        }
    }
}

void CLogger::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint32_t>>(
        ID_LOG_SOURCE, "LOG.SOURCE", std::uint32_t{11}, ATT_NV, 0u, std::uint8_t{1},
        std::make_shared<CGetCmdDataReturnType<CLogger, std::uint32_t>>(this, &CLogger::GetSourceMask),
        std::make_shared<CSetCmdDataReturnVoid<CLogger, std::uint32_t>>(this, &CLogger::SetSourceMask),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0u, SOURCE_MASK_MAX)));
}
