// An axis's link to its current regulator's power-stage enable record: the
// axis's enabled test reads the record's flag through it, and the drive core
// keeps a copy of each axis's link in its list of enable states. Every copy
// shares the record with the regulator.
#pragma once

#include <memory>

struct CurrentLoopState;

class CEnableStateLink
{
public:
    // The record the regulator created with itself (never null).
    explicit CEnableStateLink(std::shared_ptr<CurrentLoopState> state);

    // The power stage's enable flag; any thread may read it.
    bool IsEnabled() const;

private:
    std::shared_ptr<CurrentLoopState> m_state;
};
