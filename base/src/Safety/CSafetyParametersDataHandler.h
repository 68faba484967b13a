// The handler of the safety link's parameter channel (0xA4): requests to the
// module (upload of its parameter file, validation, invalidation, password
// change) and the module's SafeID notification. Outside the link's cyclic
// state a request is refused with 52; inside, nothing cycles the link to
// bring the module's answer, so a request times out at once (125).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Log.h"
#include "Safety/CSmmFileDataHandler.h"

namespace Safety {

class CSafetyParametersDataHandler : public CSmmFileDataHandler
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyParametersDataHandler";
    static constexpr std::uint16_t STATUS_LINK_STATE = 52;
    static constexpr std::uint16_t STATUS_NO_MEMORY = 32;
    static constexpr std::uint8_t REQUEST_UPLOAD_FIRST = 8;
    static constexpr std::uint8_t REQUEST_UPLOAD_NEXT = 24;
    static constexpr std::uint8_t FLAG_MORE = 0x10;
    static constexpr std::size_t ANSWER_SIZE = 255;
    // SafeID notification codes.
    static constexpr std::uint8_t SAFE_ID_CHANGED = 85;
    static constexpr std::uint8_t SAFE_ID_INVALID = 170;
    static constexpr std::uint8_t SAFE_ID_CONFIRMED = 255;

    using SafeIdObserver = std::function<void(std::uint8_t code, std::uint8_t safe_id)>;

    void SetSafeIdObserver(SafeIdObserver observer) { m_safe_id_observer = std::move(observer); }
    // The module reported its SafeID (runs on the thread of the link).
    void NotifySafeId(std::uint8_t code, std::uint8_t safe_id)
    {
        if (m_safe_id_observer) {
            m_safe_id_observer(code, safe_id);
        }
    }

    // False (with the log line) outside the link's cyclic state.
    bool CanHandleRequest() const
    {
        if (GetLinkState() != 3) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "The safety parameters data handler cannot handle request when the data link layer is not in "
                    "Cyclic state (%d)",
                    static_cast<int>(GetLinkState()));
            return false;
        }
        return true;
    }

    // One request and its answer (at most 255 bytes: the flag byte, then
    // data). 52 outside the cyclic state.
    virtual std::uint16_t Request(const std::uint8_t* /*data*/, std::size_t /*length*/, std::uint8_t* /*answer*/,
                                  std::size_t& answer_length)
    {
        answer_length = 0;
        if (!CanHandleRequest()) {
            return STATUS_LINK_STATE;
        }
        return CmdStatus::Timeout;
    }

    // Reads the module's parameter file into the buffer.
    std::uint16_t Upload(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& length)
    {
        length = 0;
        if (!CanHandleRequest()) {
            return STATUS_LINK_STATE;
        }
        std::uint8_t request = REQUEST_UPLOAD_FIRST;
        for (;;) {
            std::uint8_t answer[ANSWER_SIZE] = {};
            std::size_t answer_length = 0;
            const std::uint16_t status = Request(&request, 1, answer, answer_length);
            if (status != 0) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to upload the safety parameters file (%d)",
                        static_cast<int>(status));
                return status;
            }
            if (answer_length == 0 || answer_length > ANSWER_SIZE) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to upload the safety parameters file (%d)",
                        static_cast<int>(CmdStatus::Timeout));
                return CmdStatus::Timeout;
            }
            const std::size_t data_length = answer_length - 1;
            if (data_length > size - length) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                        "Not enough memory to download the safety parameters file");
                return STATUS_NO_MEMORY;
            }
            for (std::size_t i = 0; i < data_length; ++i) {
                buffer[length + i] = answer[1 + i];
            }
            length += static_cast<std::uint32_t>(data_length);
            if ((answer[0] & FLAG_MORE) == 0) {
                return 0;
            }
            request = REQUEST_UPLOAD_NEXT;
        }
    }

private:
    SafeIdObserver m_safe_id_observer;
};

}  // namespace Safety
