// Gives every block of a model read from a classic text model its place in
// the execution order: a block runs after the blocks that feed it wherever
// the wiring allows, and the blocks inside a subsystem run together right
// after the subsystem block. Runs on the thread that loads the models; the
// working state lives from the start of one ordering to its end.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ModelImage.h"

class BlockOrder
{
public:
    // Sets the execution index of every block that gets a place, from 0 up.
    // Answers the number of ordered blocks plus one, or -1 when a library
    // block (kind 4) got no place or the image's wiring is out of bounds.
    std::int32_t OrderBlocks(const ModelImage& image);
    // One step: the index of the next block of the current system, or -1.
    std::int32_t NextBlock(const ModelImage& image);

private:
    // The blocks of one system that still wait for their place.
    using OrderSystem = std::set<std::int32_t>;
    static constexpr std::int32_t TOP_LEVEL = -1;
    static constexpr std::int32_t NO_SYSTEM = -2;

    bool CheckImage(const ModelImage& image) const;
    void BuildSystems(const ModelImage& image);

    // The systems by the index of their subsystem block; TOP_LEVEL the model's.
    std::map<std::int32_t, OrderSystem> m_systems;
    std::vector<std::int32_t> m_stack;
    std::int32_t m_current = NO_SYSTEM;
};
