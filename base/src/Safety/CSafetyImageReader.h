// The image reader of the safety module's parameter file: the package upload
// asks it for "ParamSmmUser", and it obtains the file from the module through
// the safety card. One read at a time; a second reader is refused, not queued.
#pragma once

#include <atomic>
#include <cstdint>

#include "CImageReader.h"
#include "CMutex.h"

namespace Safety {

class CSafetyDevice;

class CSafetyImageReader : public CImageReader
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyImageReader";

    explicit CSafetyImageReader(CSafetyDevice& card) : m_card(card) {}

    // 25 while another read runs, 52 for another image, else the card's
    // upload status (`read` is 0 on failure). Runs on the upload's thread.
    EStatus ReadImage(const char* name, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& read) override;
    bool IsValidImage(const char* name) override;

private:
    CSafetyDevice& m_card;
    // Guards the start of a read.
    vrx::CMutex m_mutex;
    std::atomic<bool> m_reading{false};
};

}  // namespace Safety
