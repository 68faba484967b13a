// Binary block-model images made byte by byte for tests: executable GAIN
// blocks (code 32) named B0, B1, ... in a chain, each in its own execution
// order, with 24 parameter bytes and 8 state bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ModelImage.h"

namespace ModelImageBuilder {

inline std::vector<std::uint8_t> MakeImage(std::size_t blocks)
{
    std::vector<std::uint8_t> bytes(ModelImage::RecordOffset(blocks), 0);
    using namespace ModelImageBytes;
    WriteI32(&bytes[ModelImage::BLOCK_COUNT_OFFSET], static_cast<std::int32_t>(blocks));
    WriteI32(&bytes[ModelImage::MAX_ORDER_OFFSET], static_cast<std::int32_t>(blocks) - 1);
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t* record = &bytes[ModelImage::RecordOffset(i)];
        const std::string name = "B" + std::to_string(i);
        std::memcpy(record + ModelBlockRecord::NAME_OFFSET, name.c_str(), name.size() + 1);
        for (std::size_t k = 0; k < ModelBlockRecord::MAX_PORTS; ++k) {
            WriteI32(record + ModelBlockRecord::SOURCE_OFFSET + 4 * k, -1);
        }
        WriteI32(record + ModelBlockRecord::SOURCE_OFFSET, static_cast<std::int32_t>(i) - 1);
        WriteI32(record + ModelBlockRecord::INPUT_COUNT_OFFSET, 1);
        WriteI32(record + ModelBlockRecord::ORDER_OFFSET, static_cast<std::int32_t>(i));
        WriteI16(record + ModelBlockRecord::TYPE_OFFSET, 32);
        WriteU32(record + ModelBlockRecord::PARAMETER_BYTES_OFFSET, 24);
        WriteU32(record + ModelBlockRecord::STATE_BYTES_OFFSET, 8);
    }
    return bytes;
}

// The bytes of record i of an image.
inline std::uint8_t* Record(std::vector<std::uint8_t>& bytes, std::size_t i)
{
    return &bytes[ModelImage::RecordOffset(i)];
}

}  // namespace ModelImageBuilder
