#include "BlockOrder.h"

#include <algorithm>

#include "Log.h"
#include "ModelUtils.h"

namespace {

constexpr const char* BLOCK_ORDER_SOURCE_PATH = "platform/zynq/tessaform/src/blocks/BlockOrder";
#define BO_LOG_ERROR(...) VRX_LOG(BLOCK_ORDER_SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)

constexpr std::int32_t BLOCK_ORDER_KIND_SUBSYSTEM = 1;
constexpr std::int32_t BLOCK_ORDER_KIND_LIBRARY = 4;

}  // namespace

// The image may come from any reader: its counts and links are checked before
// any of them indexes a record.
bool BlockOrder::CheckImage(const ModelImage& image) const
{
    const std::int32_t blocks = image.BlockCount();
    if (blocks < 0 || blocks > static_cast<std::int32_t>(ModelImage::MAX_RECORDS) || static_cast<std::size_t>(blocks) > image.RecordCapacity()) {
        BO_LOG_ERROR("MDL: Block count [%d] out of range", blocks);
        return false;
    }
    const auto inside = [blocks](std::int32_t index) { return index >= -1 && index < blocks; };
    for (std::int32_t i = 0; i < blocks; ++i) {
        const ModelBlockRecord record = image.Record(static_cast<std::size_t>(i));
        const std::int32_t inputs = record.InputCount();
        if (inputs > static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS)) {
            BO_LOG_ERROR("MDL: Block %d has %d inputs", i, inputs);
            return false;
        }
        for (std::int32_t k = 0; k < inputs; ++k) {
            if (!inside(record.Source(static_cast<std::size_t>(k)))) {
                BO_LOG_ERROR("MDL: Block %d input %d has an invalid source", i, k);
                return false;
            }
        }
        if (!inside(record.Parent())) {
            BO_LOG_ERROR("MDL: Block %d has an invalid parent", i);
            return false;
        }
    }
    return true;
}

void BlockOrder::BuildSystems(const ModelImage& image)
{
    const std::int32_t blocks = image.BlockCount();
    m_systems.clear();
    m_stack.clear();
    m_systems[TOP_LEVEL];
    m_current = TOP_LEVEL;
    for (std::int32_t i = 0; i < blocks; ++i) {
        if (image.Record(static_cast<std::size_t>(i)).Kind() == BLOCK_ORDER_KIND_SUBSYSTEM) {
            m_systems[i];
        }
    }
    for (std::int32_t i = 0; i < blocks; ++i) {
        const ModelBlockRecord record = image.Record(static_cast<std::size_t>(i));
        if (record.Kind() == 0) {
            continue;
        }
        // A parent that is no subsystem holds no system: the block stays out.
        const auto system = m_systems.find(record.Parent());
        if (system != m_systems.end()) {
            system->second.insert(i);
        }
    }
}

std::int32_t BlockOrder::NextBlock(const ModelImage& image)
{
    const auto current = m_systems.find(m_current);
    if (current == m_systems.end()) {
        return -1;
    }
    std::int32_t best = -1;
    double best_readiness = 0.0;
    std::int32_t best_latest = -1;
    for (const std::int32_t index : current->second) {
        const ModelBlockRecord record = image.Record(static_cast<std::size_t>(index));
        if (record.Order() >= 0) {
            continue;
        }
        // Blocks fed by the drive are ready whatever their inputs are wired to.
        const std::int32_t inputs = ModelUtils::IsAxisSourceBlock(record.Type()) ? 0 : record.InputCount();
        std::int32_t ready = 0;
        std::int32_t latest = -1;
        for (std::int32_t k = 0; k < inputs; ++k) {
            const std::int32_t source = record.Source(static_cast<std::size_t>(k));
            if (source < 0) {
                ++ready;
                latest = std::max(latest, 0);
                continue;
            }
            const std::int32_t placed = image.Record(static_cast<std::size_t>(source)).Order();
            if (placed >= 0) {
                ++ready;
                latest = std::max(latest, placed);
            }
        }
        const double readiness = ready == inputs ? 1.0 : static_cast<double>(ready) / inputs;
        if (readiness > best_readiness || (readiness == best_readiness && latest < best_latest)) {
            best = index;
            best_readiness = readiness;
            best_latest = latest;
        }
    }
    if (best < 0) {
        return -1;
    }
    current->second.erase(best);
    if (current->second.empty()) {
        m_systems.erase(current);
        if (m_stack.empty()) {
            m_current = NO_SYSTEM;
        } else {
            m_current = m_stack.back();
            m_stack.pop_back();
        }
    }
    if (image.Record(static_cast<std::size_t>(best)).Kind() == BLOCK_ORDER_KIND_SUBSYSTEM) {
        const auto content = m_systems.find(best);
        if (content != m_systems.end() && !content->second.empty()) {
            m_stack.push_back(m_current);
            m_current = best;
        } else if (content != m_systems.end()) {
            // A subsystem without blocks to place: go on with its level.
            m_systems.erase(content);
        }
    }
    return best;
}

std::int32_t BlockOrder::OrderBlocks(const ModelImage& image)
{
    m_systems.clear();
    m_stack.clear();
    m_current = NO_SYSTEM;
    if (!CheckImage(image)) {
        return -1;
    }
    BuildSystems(image);
    std::int32_t next = 0;
    for (std::int32_t index = NextBlock(image); index >= 0; index = NextBlock(image)) {
        image.Record(static_cast<std::size_t>(index)).SetOrder(next++);
    }
    std::int32_t result = next + 1;
    const std::int32_t blocks = image.BlockCount();
    for (std::int32_t i = 0; i < blocks; ++i) {
        const ModelBlockRecord record = image.Record(static_cast<std::size_t>(i));
        if (record.Kind() == BLOCK_ORDER_KIND_LIBRARY && record.Order() < 0) {
            BO_LOG_ERROR("Block %d (%.*s) will not be loaded\n", i, static_cast<int>(record.NameLength()),
                         record.Name());
            result = -1;
        }
    }
    m_systems.clear();
    m_stack.clear();
    m_current = NO_SYSTEM;
    return result;
}
