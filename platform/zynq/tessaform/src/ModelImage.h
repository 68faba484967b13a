// The block-model image: the bytes of a binary model file and of the loader's
// block buffer. Integers are little-endian and read field by field, so the
// layout does not depend on the host's structure packing or pointer size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ModelImageBytes {

inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }
inline std::int16_t ReadI16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline void WriteU32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
inline void WriteI32(std::uint8_t* p, std::int32_t value) { WriteU32(p, static_cast<std::uint32_t>(value)); }
inline void WriteI16(std::uint8_t* p, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(bits);
    p[1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace ModelImageBytes

// One block record of an image (760 bytes), read and written in place.
class ModelBlockRecord
{
public:
    static constexpr std::size_t SIZE = 760;
    static constexpr std::size_t NAME_OFFSET = 4;
    static constexpr std::size_t NAME_SIZE = 128;
    static constexpr std::size_t SOURCE_OFFSET = 132;
    static constexpr std::size_t SOURCE_PORT_OFFSET = 164;
    static constexpr std::size_t MAX_PORTS = 8;
    static constexpr std::size_t INPUT_COUNT_OFFSET = 196;
    static constexpr std::size_t ORDER_OFFSET = 272;
    static constexpr std::size_t LIST_SELECTOR_OFFSET = 280;
    static constexpr std::size_t TYPE_OFFSET = 282;
    static constexpr std::size_t PARAMETER_BYTES_OFFSET = 288;
    static constexpr std::size_t EXTRA_BYTES_OFFSET = 292;
    static constexpr std::size_t STATE_BYTES_OFFSET = 296;
    static constexpr std::size_t FEEDBACK_SOURCE_OFFSET = 308;
    static constexpr std::size_t SECOND_WORD_OFFSET = 312;
    static constexpr std::size_t OUTPUT_REFERENCE_OFFSET = 320;
    static constexpr std::size_t PARAMETERS_OFFSET = 328;
    static constexpr std::size_t PARAMETERS_SIZE = 128;
    static constexpr std::size_t EXTRA_OFFSET = 456;
    static constexpr std::size_t EXTRA_SIZE = 292;
    static constexpr std::size_t SUB_SAMPLE_OFFSET = 748;

    explicit ModelBlockRecord(std::uint8_t* bytes) : m_bytes(bytes) {}

    std::uint8_t* Bytes() const { return m_bytes; }
    // The name's bytes; NUL-terminated within NAME_SIZE in a valid record.
    const char* Name() const { return reinterpret_cast<const char*>(m_bytes + NAME_OFFSET); }
    bool NameTerminated() const { return std::memchr(m_bytes + NAME_OFFSET, 0, NAME_SIZE) != nullptr; }
    std::int32_t Source(std::size_t input) const { return I32(SOURCE_OFFSET + 4 * input); }
    std::int32_t SourcePort(std::size_t input) const { return I32(SOURCE_PORT_OFFSET + 4 * input); }
    std::int32_t InputCount() const { return I32(INPUT_COUNT_OFFSET); }
    std::int32_t Order() const { return I32(ORDER_OFFSET); }
    std::uint8_t ListSelector() const { return m_bytes[LIST_SELECTOR_OFFSET]; }
    std::int16_t Type() const { return ModelImageBytes::ReadI16(m_bytes + TYPE_OFFSET); }
    std::uint32_t ParameterBytes() const { return ModelImageBytes::ReadU32(m_bytes + PARAMETER_BYTES_OFFSET); }
    std::int32_t ExtraBytes() const { return I32(EXTRA_BYTES_OFFSET); }
    std::uint32_t StateBytes() const { return ModelImageBytes::ReadU32(m_bytes + STATE_BYTES_OFFSET); }
    std::uint32_t SubSample() const { return ModelImageBytes::ReadU32(m_bytes + SUB_SAMPLE_OFFSET); }
    std::uint8_t* Parameters() const { return m_bytes + PARAMETERS_OFFSET; }
    std::uint8_t* Extra() const { return m_bytes + EXTRA_OFFSET; }

    // True for the kinds that the loader places into the execution lists:
    // every kind but unknown (-1) and the model-describing kinds.
    static bool IsExecutableType(std::int16_t type)
    {
        return type != -1 && type != 65 && type != 70 && type != 92 && type != 134 && type != 142;
    }

private:
    std::int32_t I32(std::size_t offset) const { return ModelImageBytes::ReadI32(m_bytes + offset); }

    std::uint8_t* m_bytes;
};

// The image in a buffer: header, model list, block count, highest execution
// order, then the block records.
class ModelImage
{
public:
    static constexpr std::size_t HEADER_SIZE = 520;
    static constexpr std::size_t MODEL_COUNT_OFFSET = 520;
    static constexpr std::size_t MODEL_LIST_OFFSET = 524;
    static constexpr std::size_t MODEL_LIST_ENTRIES = 9;
    static constexpr std::size_t BLOCK_COUNT_OFFSET = 560;
    static constexpr std::size_t MAX_ORDER_OFFSET = 564;
    static constexpr std::size_t RECORDS_OFFSET = 568;

    ModelImage(std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    std::uint8_t* Bytes() const { return m_bytes; }
    std::size_t BufferSize() const { return m_size; }
    std::int32_t ModelCount() const { return ModelImageBytes::ReadI32(m_bytes + MODEL_COUNT_OFFSET); }
    std::int32_t ModelListEntry(std::size_t i) const
    {
        return ModelImageBytes::ReadI32(m_bytes + MODEL_LIST_OFFSET + 4 * i);
    }
    std::int32_t BlockCount() const { return ModelImageBytes::ReadI32(m_bytes + BLOCK_COUNT_OFFSET); }
    std::int32_t MaxOrder() const { return ModelImageBytes::ReadI32(m_bytes + MAX_ORDER_OFFSET); }
    // The number of whole records the buffer can hold.
    std::size_t RecordCapacity() const
    {
        return m_size < RECORDS_OFFSET ? 0 : (m_size - RECORDS_OFFSET) / ModelBlockRecord::SIZE;
    }
    static constexpr std::size_t RecordOffset(std::size_t index)
    {
        return RECORDS_OFFSET + ModelBlockRecord::SIZE * index;
    }
    // The record at an index below RecordCapacity().
    ModelBlockRecord Record(std::size_t index) const { return ModelBlockRecord(m_bytes + RecordOffset(index)); }

private:
    std::uint8_t* m_bytes;
    std::size_t m_size;
};
