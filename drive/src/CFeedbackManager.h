// The drive's one registry of position feedback channels and axes, and the
// owner of the source table that says which channel feeds each axis's current
// loop, position loop, velocity loop and gearing. Every source change goes
// through the connect operations here. No lock: all callers run on the
// start-up path and on service_thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "EStatus.h"
#include "FeedbackManagerContainer.h"
#include "IFeedbackManager.h"

class CAxisManager;
class CCapture;
class CCommandList;
class CCompare;
class CFieldbus;
class CGantryControl;
class CNullPositionFeedback;
class IAxis;
class IPositionFeedback;

class CFeedbackManager : public IFeedbackManager
{
public:
    static constexpr std::size_t CAPACITY = 10;
    using ESource = FeedbackManagerContainer::ESource;

    CFeedbackManager();
    ~CFeedbackManager() override;
    CFeedbackManager(const CFeedbackManager&) = delete;
    CFeedbackManager& operator=(const CFeedbackManager&) = delete;

    void SetCompare(CCompare* compare) { m_compare = compare; }
    void SetCapture(CCapture* capture) { m_capture = capture; }
    void SetGantryControl(CGantryControl* gantry) { m_gantry = gantry; }
    // Told of every position-loop connection; may be null.
    void SetFieldbus(CFieldbus* fieldbus) { m_fieldbus = fieldbus; }

    void RegisterAxis(IAxis& axis);
    void RegisterFeedback(IPositionFeedback& feedback);
    IPositionFeedback* FindFeedback(std::uint16_t id) const override;
    IAxis* FindAxis(std::uint16_t id) const;
    // 0 first when asked for, then every registered channel in table order.
    std::vector<std::uint8_t> GetFeedbackIds(bool with_none) const override;
    std::optional<std::uint16_t> GetILSource(std::uint16_t axis_id) const;
    std::optional<std::uint16_t> GetPLSource(std::uint16_t axis_id) const override;
    std::optional<std::uint16_t> GetVLSource(std::uint16_t axis_id) const;
    std::optional<std::uint16_t> GetGearSource(std::uint16_t axis_id) const;
    bool IsFeedbackUsedAsSource(std::uint16_t id) const;
    bool IsFeedbackUsedByEnabledAxis(std::uint16_t id) const override;

    EStatus ConnectILFeedback(std::uint16_t feedback_id, std::uint16_t axis_id);
    EStatus ConnectPLFeedback(std::uint16_t feedback_id, std::uint16_t axis_id);
    EStatus ConnectVLFeedback(std::uint16_t feedback_id, std::uint16_t axis_id);
    EStatus ConnectGearFeedback(std::uint16_t feedback_id, std::uint16_t axis_id);
    // Clears the gearing source of the axis (GEAR.FBSOURCE 0).
    EStatus ClearGearFeedback(std::uint16_t axis_id);

    // Null channels for the axis numbers without one, then channel 1 to axis
    // 1 and channel 2 to axis 2 in all four roles.
    void ConnectDefaultFeedbacks(std::uint16_t axis_count);
    // At a drive enable: clears the faults of every faulted channel.
    void UpdateFeedbackUsage();
    // The four feedback-source keywords of every registered axis.
    void RegisterCommands(CCommandList& list);
    // A stage of a parameter load to every registered channel (after the
    // axes have taken it).
    void OnParameterLoad(std::uint8_t stage);
    // The outermost parameter load of any kind ended, to every registered
    // channel; runs on the thread of the load.
    void OnParameterLoadEnded();
    // Deletes the null channels and empties the three tables.
    void Reset();

    std::size_t GetAxisCount() const { return m_axis_count; }
    std::size_t GetFeedbackCount() const { return m_feedback_count; }
    IAxis* GetAxisAt(std::size_t index) const { return index < m_axis_count ? m_axes[index] : nullptr; }

private:
    EStatus Connect(ESource source, std::uint16_t feedback_id, std::uint16_t axis_id);

    CCompare* m_compare = nullptr;
    CCapture* m_capture = nullptr;
    CGantryControl* m_gantry = nullptr;
    CFieldbus* m_fieldbus = nullptr;
    FeedbackManagerContainer m_sources;
    std::array<IAxis*, CAPACITY> m_axes{};
    std::size_t m_axis_count = 0;
    std::array<IPositionFeedback*, CAPACITY> m_feedbacks{};
    std::size_t m_feedback_count = 0;
    std::vector<std::unique_ptr<CNullPositionFeedback>> m_null_feedbacks;
};
