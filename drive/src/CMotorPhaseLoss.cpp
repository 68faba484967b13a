#include "CDebugVariable.h"
#include <utility>
#include "CMotorPhaseLoss.h"

CMotorPhaseLoss::CMotorPhaseLoss(std::uint16_t axis_id)
{
    m_vqd_filter.Setup(500);
    m_velocity_filter.Setup(100);
    m_vbus_filter.Setup(250);
    const auto n = static_cast<std::uint8_t>(axis_id);
    constexpr const char* CLASS = "CMotorPhaseLoss";
    const std::pair<const char*, std::int32_t*> variables[] = {
        {"vq", &vq},
        {"vd", &vd},
        {"vqd_sq", &vqd_sq},
        {"velocity", &velocity},
        {"back_emf_const", &back_emf_const},
        {"vbus", &vbus},
        {"vqd_sq_filtered", &vqd_sq_filtered},
        {"velocity_filtered", &velocity_filtered},
        {"vbus_filtered", &vbus_filtered},
        {"back_emf_vrms_ll", &back_emf_vrms_ll},
        {"back_emf_thresh_vrms_ll", &back_emf_thresh_vrms_ll},
        {"vqd_sq_thresh", &vqd_sq_thresh},
        {"ms_cnt", &ms_cnt},
    };
    for (const auto& [name, address] : variables) {
        CDebugVariable::RegisterIndexed(CLASS, n, name, address);
    }
}
