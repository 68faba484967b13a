// Base of the safety link's file channels (module parameters, firmware): a
// data handler that sends a host file to the module in blocks. A download is
// started (file opened, transfer announced to the module), then transferred
// block by block on the caller's thread while the link thread sends each
// block and processes its answer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "CMutex.h"
#include "EStatus.h"
#include "Safety/CDataHandler.h"

class CProgressNotifier;

namespace Safety {

class CSmmFileDataHandler : public CDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSmmFileDataHandler";
    static constexpr std::size_t BLOCK_SIZE = 255;

    ~CSmmFileDataHandler() override;

    // Opens the file and announces the transfer; 25 while another download
    // runs. Runs on the caller's thread.
    EStatus StartDownload(const char* file_name);
    // Sends the blocks of the started download, closes the file and ends it.
    EStatus Transfer(CProgressNotifier* progress = nullptr);
    bool IsDownloadInProgress() const { return m_download_in_progress.load(std::memory_order_relaxed); }

protected:
    CSmmFileDataHandler(const char* class_name, const Timing& timing, std::uint8_t size);

    // Up to `count` bytes of the open file: the count read, 0 at its end,
    // negative on an error.
    virtual int ReadBytes(std::uint8_t* buffer, std::uint8_t count);
    virtual EStatus SendBlocks(CProgressNotifier* progress) = 0;
    // Called when a download ends or is refused.
    virtual void OnTransferEnd() {}
    virtual EStatus OpenFile(const char* file_name);
    virtual void CloseFile();
    virtual EStatus StartTransfer() = 0;
    virtual EStatus Finalize(CProgressNotifier* /*progress*/) { return STATUS_SUCCESS; }

    std::uint32_t m_file_size = 0;
    std::array<std::uint8_t, BLOCK_SIZE> m_block{};

private:
    std::atomic<bool> m_download_in_progress{false};
    // Guards the in-progress flag when a download starts.
    vrx::CMutex m_download_lock;
    int m_file = -1;
};

}  // namespace Safety
