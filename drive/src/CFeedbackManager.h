// The drive's position feedbacks as the axes see them: it registers each
// axis and, with the feedback component, connects the feedbacks chosen by
// the axes' feedback-source keywords through the axes' feedback slots.
#pragma once

#include <vector>

class CAxis;

class CFeedbackManager
{
public:
    void RegisterAxis(CAxis& axis) { m_axes.push_back(&axis); }
    const std::vector<CAxis*>& GetAxes() const { return m_axes; }

private:
    std::vector<CAxis*> m_axes;
};
