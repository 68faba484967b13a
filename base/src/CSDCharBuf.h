// The text buffer of the SD card's text files: 1024 bytes, written to its
// open SD file in one write whenever it is half full or flushed. The first
// failed write sets the shared write status to 96; from then on buffered
// text is dropped.
#pragma once

#include <cstdint>

#include "CCharBuf.h"
#include "EStatus.h"

class SDFile;

class CSDCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    static constexpr std::uint32_t CAPACITY = 1024;
    static constexpr std::uint8_t CHANNEL_CODE = 5;

    CSDCharBuf(SDFile& file, EStatus& write_status);

    std::uint8_t ChannelCode() const override { return CHANNEL_CODE; }
    void OnFull() override;

private:
    SDFile& m_file;
    EStatus& m_write_status;
};
