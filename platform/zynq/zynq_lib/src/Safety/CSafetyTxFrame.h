// A frame the safety module sends, with builders for the cyclic answers of
// the module's start-up and its process data. Builders write the channel
// (cyclic), the payload length and the payload; other bytes stay as they were.
#pragma once

#include <cstdint>

#include "Safety/CUartFrame.h"

namespace Safety {

class CSafetyTxFrame : public CUartFrame
{
public:
    // Length of the version text written into the drive's parameter 9.
    static constexpr std::size_t VERSION_TEXT_SIZE = 20;
    // Module-to-drive process data: the block's length byte and 33 bytes.
    static constexpr std::uint8_t MODULE_PROCESS_DATA_LENGTH = 33;

    // 0; 3, 1, id; 0 (read parameter id).
    void BuildReadParameterRequest(std::uint16_t id);
    // 0; 4, 2, 0, 1, 0 (write parameter 1 = 0); 0.
    void BuildStartUpDone();
    // 0; 23, 2, 0, 9, the text in 20 bytes, zero-padded (write parameter 9); 0.
    void BuildWriteVersionText(const char* text);
    // Only the process-data block: the image's length byte (33) and the 33
    // bytes after it; the caller appends the request and answer blocks.
    void BuildProcessData(const std::uint8_t* process_image);

    // Appends bytes to the payload. A payload that would pass 255 bytes is a
    // broken invariant of the caller.
    void Append(std::uint8_t byte);
    void Append(const std::uint8_t* data, std::size_t length);
};

}  // namespace Safety
