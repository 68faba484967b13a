// Base of the safety link's file channels (module parameters, firmware): the
// transfer of a stored image to the module. Nothing cycles the link in this
// drive, so a transfer that was begun never completes: completing it ends
// the transfer with a time-out. Until the channels' frames are built the
// handler has no frame of its own and takes every payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Log.h"
#include "Safety/CDataHandler.h"

namespace Safety {

class CSmmFileDataHandler : public CDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSmmFileDataHandler";
    static constexpr std::uint16_t STATUS_IN_PROGRESS = 25;
    static constexpr std::uint16_t STATUS_TIMEOUT = 125;

    std::uint8_t ReceivePayload(const std::uint8_t* /*payload*/, std::uint8_t /*length*/) override
    {
        return RECEIVE_ACCEPTED;
    }
    std::uint8_t FillPayload(std::uint8_t* /*buffer*/, std::size_t /*capacity*/, std::uint8_t& length) override
    {
        length = 0;
        return FILL_NOTHING;
    }

    // Prepares the transfer of the named image; 25 while one runs.
    virtual std::uint16_t BeginFileDownload(const char* image)
    {
        if (m_transfer_running) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "A download is already in progress. Cannot download %s",
                    image != nullptr ? image : "");
            return STATUS_IN_PROGRESS;
        }
        m_transfer_running = true;
        m_image = image != nullptr ? image : "";
        return 0;
    }
    // Finishes the transfer begun last.
    virtual std::uint16_t CompleteFileDownload(std::uint32_t /*value*/)
    {
        m_transfer_running = false;
        return STATUS_TIMEOUT;
    }
    bool IsTransferRunning() const { return m_transfer_running; }

private:
    bool m_transfer_running = false;
    std::string m_image;
};

}  // namespace Safety
