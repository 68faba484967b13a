// One buffer of the drive's large-data pool: six static buffers of 512 KiB
// that the cogging teach's histograms use instead of the heap. A channel
// takes the first free buffer in address order at construction and returns
// it at destruction; the pool's registry of buffers in use is keyed by
// address.
#pragma once

#include <cstddef>
#include <cstdint>

class CLargeDataChannel
{
public:
    static constexpr std::size_t BUFFER_SIZE = 524288;
    static constexpr std::size_t BUFFER_COUNT = 6;
    static constexpr const char* HEADER_PATH = "base/include/CLargeDataChannel";
    static constexpr const char* SOURCE_PATH = "base/src/CLargeDataChannel";
    static constexpr std::int32_t TAKE_ASSERT_LINE = 40;
    static constexpr std::int32_t RELEASE_ASSERT_LINE = 34;

    // A buffer for elements x element_size bytes; AssertException when that
    // is above BUFFER_SIZE or all buffers are in use. Runs on the thread that
    // arms a teach; the pool is guarded by a lock.
    CLargeDataChannel(std::size_t elements, std::size_t element_size);
    ~CLargeDataChannel();
    CLargeDataChannel(const CLargeDataChannel&) = delete;
    CLargeDataChannel& operator=(const CLargeDataChannel&) = delete;

    void* Data() const { return m_data; }

    // Buffers in use in the whole pool.
    static std::size_t InUse();

private:
    void* m_data;
};
