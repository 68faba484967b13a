#include "CMotionProtection.h"

EStatus CMotionProtection::Check(std::uint16_t requester) const
{
    const std::uint16_t source = requester == SOURCE_KEEP_ENABLE ? SOURCE_SERVICE : requester;
    const auto others = static_cast<std::uint16_t>(m_motion_protection & ~source);
    if (others < source) {
        return STATUS_SUCCESS;
    }
    if (others <= 2) {
        return CmdStatus::FieldbusOperational;
    }
    if (others <= 8) {
        return CmdStatus::BrakeTest;
    }
    if (others <= 16) {
        return CmdStatus::GantryMode;
    }
    return CmdStatus::UnknownFault;
}
