#include "CLargeDataChannel.h"

#include <map>
#include <mutex>

#include "AssertException.h"

namespace {

struct SPool
{
    alignas(8) std::uint8_t buffers[CLargeDataChannel::BUFFER_COUNT][CLargeDataChannel::BUFFER_SIZE];
    // The buffers in use, keyed by address (the value is unused, 0).
    std::map<const void*, std::uint32_t> in_use;
    std::mutex lock;
};

SPool& Pool()
{
    static SPool pool;
    return pool;
}

void Release(void* data)
{
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    const auto entry = pool.in_use.find(data);
    VRX_ASSERT_AT(entry != pool.in_use.end(), CLargeDataChannel::SOURCE_PATH, CLargeDataChannel::RELEASE_ASSERT_LINE);
    pool.in_use.erase(entry);
}

}  // namespace

CLargeDataChannel::CLargeDataChannel(std::size_t elements, std::size_t element_size) : m_data(nullptr)
{
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    const bool fits = element_size == 0 || elements <= BUFFER_SIZE / element_size;
    VRX_ASSERT_AT(fits && pool.in_use.size() < BUFFER_COUNT, HEADER_PATH, TAKE_ASSERT_LINE);
    for (auto& buffer : pool.buffers) {
        if (pool.in_use.find(buffer) == pool.in_use.end()) {
            pool.in_use.emplace(buffer, 0U);
            m_data = buffer;
            return;
        }
    }
}

CLargeDataChannel::~CLargeDataChannel()
{
    Release(m_data);
}

std::size_t CLargeDataChannel::InUse()
{
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    return pool.in_use.size();
}
