// The block-model image: the bytes of a binary model file and of the loader's
// block buffer. Integers are little-endian and read field by field, so the
// layout does not depend on the host's structure packing or pointer size.
#pragma once

#include <bit>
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
inline std::uint64_t ReadU64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(ReadU32(p)) | (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
}
inline void WriteU64(std::uint8_t* p, std::uint64_t value)
{
    WriteU32(p, static_cast<std::uint32_t>(value));
    WriteU32(p + 4, static_cast<std::uint32_t>(value >> 32));
}
inline std::int64_t ReadI64(const std::uint8_t* p) { return static_cast<std::int64_t>(ReadU64(p)); }
inline void WriteI64(std::uint8_t* p, std::int64_t value) { WriteU64(p, static_cast<std::uint64_t>(value)); }
inline double ReadF64(const std::uint8_t* p) { return std::bit_cast<double>(ReadU64(p)); }
inline void WriteF64(std::uint8_t* p, double value) { WriteU64(p, std::bit_cast<std::uint64_t>(value)); }
inline void WriteI16(std::uint8_t* p, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(bits);
    p[1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace ModelImageBytes

// One block record of an image (760 bytes), read and written in place. The
// readers of model files fill it; the loader checks and builds from it.
class ModelBlockRecord
{
public:
    static constexpr std::size_t SIZE = 760;
    static constexpr std::size_t MAX_PORTS = 8;
    // The model-describing block types that are handled while the model is
    // planned: the model information (MODELINFO) and the fieldbus mapping
    // (FIELDBUSMAPPING).
    static constexpr std::int16_t TYPE_MODEL_INFO = 92;
    static constexpr std::int16_t TYPE_FIELDBUS_MAPPING = 134;
    static constexpr std::size_t SID_OFFSET = 0;
    static constexpr std::size_t NAME_OFFSET = 4;
    static constexpr std::size_t NAME_SIZE = 128;
    // inputSource and inputSourcePort: the feeding block and its output.
    static constexpr std::size_t SOURCE_OFFSET = 132;
    static constexpr std::size_t SOURCE_PORT_OFFSET = 164;
    static constexpr std::size_t INPUT_COUNT_OFFSET = 196;
    // outputTarget and outputTargetPort: a block each output feeds.
    static constexpr std::size_t OUTPUT_TARGET_OFFSET = 200;
    static constexpr std::size_t OUTPUT_TARGET_PORT_OFFSET = 232;
    static constexpr std::size_t OUTPUT_COUNT_OFFSET = 264;
    // The port number of an Inport or Outport block.
    static constexpr std::size_t PORT_NUMBER_OFFSET = 268;
    // executionIndex: the place in the execution order.
    static constexpr std::size_t ORDER_OFFSET = 272;
    static constexpr std::size_t FIXED_ORDER_OFFSET = 276;
    // orderFlag: 0 puts the block into list 0, any other value into list 1.
    static constexpr std::size_t LIST_SELECTOR_OFFSET = 280;
    static constexpr std::size_t TYPE_OFFSET = 282;
    // kind: 1 subsystem, 2 input port, 3 output port, 4 loaded library block.
    static constexpr std::size_t KIND_OFFSET = 284;
    static constexpr std::size_t PARAMETER_BYTES_OFFSET = 288;
    // setupBytes: the bytes of the set-up (extra data) area.
    static constexpr std::size_t EXTRA_BYTES_OFFSET = 292;
    static constexpr std::size_t STATE_BYTES_OFFSET = 296;
    static constexpr std::size_t RESERVED1_OFFSET = 300;
    static constexpr std::size_t RESERVED2_OFFSET = 304;
    static constexpr std::size_t FEEDBACK_SOURCE_OFFSET = 308;
    static constexpr std::size_t SECOND_WORD_OFFSET = 312;
    static constexpr std::size_t OUTPUT_REFERENCE_OFFSET = 320;
    static constexpr std::size_t PARAMETERS_OFFSET = 328;
    static constexpr std::size_t PARAMETERS_SIZE = 128;
    // The extra data: the set-up area and the three words behind it.
    static constexpr std::size_t EXTRA_OFFSET = 456;
    static constexpr std::size_t EXTRA_SIZE = 292;
    static constexpr std::size_t SETUP_SIZE = 280;
    static constexpr std::size_t RESERVED3_OFFSET = 736;
    static constexpr std::size_t RESERVED4_OFFSET = 740;
    static constexpr std::size_t SUB_SAMPLE_OFFSET = 748;
    static constexpr std::size_t PARENT_OFFSET = 752;

    explicit ModelBlockRecord(std::uint8_t* bytes) : m_bytes(bytes) {}

    std::uint8_t* Bytes() const { return m_bytes; }
    std::int32_t Sid() const { return I32(SID_OFFSET); }
    // The name's bytes; NUL-terminated within NAME_SIZE in a valid record.
    const char* Name() const { return reinterpret_cast<const char*>(m_bytes + NAME_OFFSET); }
    bool NameTerminated() const { return std::memchr(m_bytes + NAME_OFFSET, 0, NAME_SIZE) != nullptr; }
    // The name's length, never past the name field.
    std::size_t NameLength() const
    {
        const void* end = std::memchr(m_bytes + NAME_OFFSET, 0, NAME_SIZE);
        return end == nullptr ? NAME_SIZE : static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (m_bytes + NAME_OFFSET));
    }
    std::int32_t Source(std::size_t input) const { return I32(SOURCE_OFFSET + 4 * input); }
    std::int32_t SourcePort(std::size_t input) const { return I32(SOURCE_PORT_OFFSET + 4 * input); }
    std::int32_t InputCount() const { return I32(INPUT_COUNT_OFFSET); }
    std::int32_t OutputTarget(std::size_t output) const { return I32(OUTPUT_TARGET_OFFSET + 4 * output); }
    std::int32_t OutputTargetPort(std::size_t output) const { return I32(OUTPUT_TARGET_PORT_OFFSET + 4 * output); }
    std::int32_t OutputCount() const { return I32(OUTPUT_COUNT_OFFSET); }
    std::int32_t PortNumber() const { return I32(PORT_NUMBER_OFFSET); }
    std::int32_t Order() const { return I32(ORDER_OFFSET); }
    std::int32_t FixedOrder() const { return I32(FIXED_ORDER_OFFSET); }
    std::uint8_t ListSelector() const { return m_bytes[LIST_SELECTOR_OFFSET]; }
    std::int16_t Type() const { return ModelImageBytes::ReadI16(m_bytes + TYPE_OFFSET); }
    std::int32_t Kind() const { return I32(KIND_OFFSET); }
    std::uint32_t ParameterBytes() const { return ModelImageBytes::ReadU32(m_bytes + PARAMETER_BYTES_OFFSET); }
    std::int32_t ExtraBytes() const { return I32(EXTRA_BYTES_OFFSET); }
    std::uint32_t StateBytes() const { return ModelImageBytes::ReadU32(m_bytes + STATE_BYTES_OFFSET); }
    std::uint32_t SubSample() const { return ModelImageBytes::ReadU32(m_bytes + SUB_SAMPLE_OFFSET); }
    std::int32_t Parent() const { return I32(PARENT_OFFSET); }
    std::uint8_t* Parameters() const { return m_bytes + PARAMETERS_OFFSET; }
    std::uint8_t* Extra() const { return m_bytes + EXTRA_OFFSET; }
    // The set-up area: the first SETUP_SIZE bytes of the extra data.
    std::uint8_t* Setup() const { return m_bytes + EXTRA_OFFSET; }

    void SetI32(std::size_t offset, std::int32_t value) const { ModelImageBytes::WriteI32(m_bytes + offset, value); }
    void SetSource(std::size_t input, std::int32_t block, std::int32_t port) const
    {
        SetI32(SOURCE_OFFSET + 4 * input, block);
        SetI32(SOURCE_PORT_OFFSET + 4 * input, port);
    }
    void SetInputCount(std::int32_t count) const { SetI32(INPUT_COUNT_OFFSET, count); }
    void SetOutputCount(std::int32_t count) const { SetI32(OUTPUT_COUNT_OFFSET, count); }
    void SetOrder(std::int32_t order) const { SetI32(ORDER_OFFSET, order); }
    void SetType(std::int16_t type) const { ModelImageBytes::WriteI16(m_bytes + TYPE_OFFSET, type); }
    void SetKind(std::int32_t kind) const { SetI32(KIND_OFFSET, kind); }
    void SetParameterBytes(std::int32_t bytes) const { SetI32(PARAMETER_BYTES_OFFSET, bytes); }
    void SetExtraBytes(std::int32_t bytes) const { SetI32(EXTRA_BYTES_OFFSET, bytes); }
    void SetStateBytes(std::int32_t bytes) const { SetI32(STATE_BYTES_OFFSET, bytes); }
    void SetParent(std::int32_t parent) const { SetI32(PARENT_OFFSET, parent); }

    // True for the kinds that the loader places into the execution lists:
    // every kind but unknown (-1) and the model-describing kinds.
    static bool IsExecutableType(std::int16_t type)
    {
        return type != -1 && type != 65 && type != 70 && type != TYPE_MODEL_INFO && type != TYPE_FIELDBUS_MAPPING &&
               type != 142;
    }

private:
    std::int32_t I32(std::size_t offset) const { return ModelImageBytes::ReadI32(m_bytes + offset); }

    std::uint8_t* m_bytes;
};

// The record's fields follow one another without gaps.
static_assert(ModelBlockRecord::NAME_OFFSET == ModelBlockRecord::SID_OFFSET + 4);
static_assert(ModelBlockRecord::SOURCE_OFFSET == ModelBlockRecord::NAME_OFFSET + ModelBlockRecord::NAME_SIZE);
static_assert(ModelBlockRecord::SOURCE_PORT_OFFSET == ModelBlockRecord::SOURCE_OFFSET + 4 * ModelBlockRecord::MAX_PORTS);
static_assert(ModelBlockRecord::INPUT_COUNT_OFFSET == ModelBlockRecord::SOURCE_PORT_OFFSET + 4 * ModelBlockRecord::MAX_PORTS);
static_assert(ModelBlockRecord::OUTPUT_TARGET_OFFSET == ModelBlockRecord::INPUT_COUNT_OFFSET + 4);
static_assert(ModelBlockRecord::OUTPUT_TARGET_PORT_OFFSET == ModelBlockRecord::OUTPUT_TARGET_OFFSET + 4 * ModelBlockRecord::MAX_PORTS);
static_assert(ModelBlockRecord::OUTPUT_COUNT_OFFSET == ModelBlockRecord::OUTPUT_TARGET_PORT_OFFSET + 4 * ModelBlockRecord::MAX_PORTS);
static_assert(ModelBlockRecord::PORT_NUMBER_OFFSET == ModelBlockRecord::OUTPUT_COUNT_OFFSET + 4);
static_assert(ModelBlockRecord::ORDER_OFFSET == ModelBlockRecord::PORT_NUMBER_OFFSET + 4);
static_assert(ModelBlockRecord::FIXED_ORDER_OFFSET == ModelBlockRecord::ORDER_OFFSET + 4);
static_assert(ModelBlockRecord::LIST_SELECTOR_OFFSET == ModelBlockRecord::FIXED_ORDER_OFFSET + 4);
static_assert(ModelBlockRecord::TYPE_OFFSET == ModelBlockRecord::LIST_SELECTOR_OFFSET + 2);
static_assert(ModelBlockRecord::KIND_OFFSET == ModelBlockRecord::TYPE_OFFSET + 2);
static_assert(ModelBlockRecord::PARAMETER_BYTES_OFFSET == ModelBlockRecord::KIND_OFFSET + 4);
static_assert(ModelBlockRecord::EXTRA_BYTES_OFFSET == ModelBlockRecord::PARAMETER_BYTES_OFFSET + 4);
static_assert(ModelBlockRecord::STATE_BYTES_OFFSET == ModelBlockRecord::EXTRA_BYTES_OFFSET + 4);
static_assert(ModelBlockRecord::RESERVED1_OFFSET == ModelBlockRecord::STATE_BYTES_OFFSET + 4);
static_assert(ModelBlockRecord::RESERVED2_OFFSET == ModelBlockRecord::RESERVED1_OFFSET + 4);
static_assert(ModelBlockRecord::FEEDBACK_SOURCE_OFFSET == ModelBlockRecord::RESERVED2_OFFSET + 4);
static_assert(ModelBlockRecord::PARAMETERS_OFFSET == ModelBlockRecord::FEEDBACK_SOURCE_OFFSET + 20);
static_assert(ModelBlockRecord::EXTRA_OFFSET == ModelBlockRecord::PARAMETERS_OFFSET + ModelBlockRecord::PARAMETERS_SIZE);
static_assert(ModelBlockRecord::RESERVED3_OFFSET == ModelBlockRecord::EXTRA_OFFSET + ModelBlockRecord::SETUP_SIZE);
static_assert(ModelBlockRecord::RESERVED4_OFFSET == ModelBlockRecord::RESERVED3_OFFSET + 4);
static_assert(ModelBlockRecord::SUB_SAMPLE_OFFSET == ModelBlockRecord::EXTRA_OFFSET + ModelBlockRecord::EXTRA_SIZE);
static_assert(ModelBlockRecord::PARENT_OFFSET == ModelBlockRecord::SUB_SAMPLE_OFFSET + 4);
static_assert(ModelBlockRecord::SIZE == ModelBlockRecord::PARENT_OFFSET + 8);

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
    // The readers produce at most this many records.
    static constexpr std::size_t MAX_RECORDS = 512;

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

    void SetBlockCount(std::int32_t count) const { ModelImageBytes::WriteI32(m_bytes + BLOCK_COUNT_OFFSET, count); }
    void SetMaxOrder(std::int32_t order) const { ModelImageBytes::WriteI32(m_bytes + MAX_ORDER_OFFSET, order); }

    // Behind the 512th record: the end mark (-1), which is also the first
    // word of the text reader's work area, the current subsystem level (-1 at
    // the top level); then the brace depth and, for each of eight levels, the
    // subsystem block that opened it and the depth it was opened at.
    static constexpr std::size_t END_MARK_OFFSET = RECORDS_OFFSET + ModelBlockRecord::SIZE * MAX_RECORDS;
    static constexpr std::size_t SUBSYSTEM_LEVEL_OFFSET = END_MARK_OFFSET;
    static constexpr std::size_t BRACE_DEPTH_OFFSET = END_MARK_OFFSET + 4;
    static constexpr std::size_t LEVEL_TABLE_OFFSET = END_MARK_OFFSET + 8;
    static constexpr std::size_t WORK_AREA_END = LEVEL_TABLE_OFFSET + 8 * 8;
    // The current subsystem level; -1 when the buffer has no work area.
    std::int32_t SubsystemLevel() const
    {
        return m_size < WORK_AREA_END ? -1 : ModelImageBytes::ReadI32(m_bytes + SUBSYSTEM_LEVEL_OFFSET);
    }
    // The subsystem block that opened a level 0-7, or -1.
    std::int32_t LevelBlock(std::size_t level) const
    {
        return m_size < WORK_AREA_END || level >= 8 ? -1
                                                    : ModelImageBytes::ReadI32(m_bytes + LEVEL_TABLE_OFFSET + 8 * level);
    }

private:
    std::uint8_t* m_bytes;
    std::size_t m_size;
};
static_assert(ModelImage::END_MARK_OFFSET == 389688);
static_assert(ModelImage::WORK_AREA_END == 389760);
