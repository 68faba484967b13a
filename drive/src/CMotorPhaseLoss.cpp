#include "CMotorPhaseLoss.h"

CMotorPhaseLoss::CMotorPhaseLoss(std::uint16_t axis_id, CFpgaCurrentLoop* loop, CHwInterface* hw)
    : m_axis_id(axis_id), m_loop(loop), m_hw(hw)
{
    m_vqd_filter.Setup(500);
    m_velocity_filter.Setup(100);
    m_vbus_filter.Setup(250);
}
