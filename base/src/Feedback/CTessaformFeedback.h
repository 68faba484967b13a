// A feedback whose position a block model produces in one of the block-model
// drive's five model-feedback slots. The FPGA module runs as the ideal
// feedback; the device is ready when the model marks its slot valid.
#pragma once

#include <cstdint>

#include "Feedback/CUniFeedback.h"

class IModelHost;
class IPositionFeedback;

class CTessaformFeedback : public CUniFeedback
{
public:
    // type: 57 to 61, the slot type - 57.
    CTessaformFeedback(CFpgaFeedback& fpga, IModelHost& drive, IPositionFeedback* channel, std::int16_t type);

    bool Initialize() override;
    std::uint64_t GetResolution() const override { return 1ULL << 32; }
    std::uint64_t GetPositionResolution() const override { return 1ULL << 32; }

    std::int16_t GetModelType() const { return m_model_type; }
    std::size_t GetSlot() const;

private:
    IModelHost& m_drive;
    IPositionFeedback* m_channel;
    std::int16_t m_model_type;
};
