// What a position feedback calls back when it is reset, re-identified or
// faulted: each party that uses a feedback hands it a registration of its
// reset functions and the role in which it uses the feedback, and the
// feedback notifies the registrations in the order they came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FeedbackResetNotifier
{
public:
    // Roles of a registration.
    static constexpr std::uint32_t SOURCE_CURRENT_LOOP = 0;
    static constexpr std::uint32_t SOURCE_VELOCITY_LOOP = 1;
    static constexpr std::uint32_t SOURCE_POSITION_LOOP = 2;
    static constexpr std::uint32_t SOURCE_GEARING = 3;

    class IResetFunctions
    {
    public:
        virtual ~IResetFunctions() = default;
        // Each runs on the thread that resets or identifies the feedback.
        virtual void OnCurrentLoopFeedbackReset() = 0;
        virtual void OnVelocityLoopFeedbackReset() = 0;
        virtual void OnPositionLoopFeedbackReset() = 0;
        virtual void OnGearFeedbackReset() = 0;
    };

    // A registration: the functions and the role (`kind`, 0 to 3).
    struct SRegistration
    {
        IResetFunctions* functions = nullptr;
        std::uint32_t kind = 0;
    };

    // Places for registrations, all reserved up front so that attaching
    // never allocates; a registration beyond them is dropped silently.
    static constexpr std::size_t CAPACITY = 40;

    FeedbackResetNotifier() { m_entries.reserve(CAPACITY); }

    // Adds a registration at the end; one already in the list is not added
    // again, and none is added once the places are taken.
    void Attach(SRegistration* registration);
    void Detach(SRegistration* registration);
    // Calls the function of each registration's role, in list order; a
    // registration without functions is skipped, one with an unknown role is
    // logged and skipped.
    void Notify() const;
    std::size_t GetCount() const { return m_entries.size(); }

private:
    std::vector<SRegistration*> m_entries;
};
