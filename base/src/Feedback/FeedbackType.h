// Feedback type codes: the signed 16-bit code that says which encoder a
// feedback channel has and whether it is read by the drive's own feedback
// interface or through the smart feedback adapter (codes 100 and above), the
// display tables of the channel keywords, and the groups of codes that the
// channel and its devices test.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "EnumDescription.h"

enum FeedbackType : std::int16_t
{
    FEEDBACK_AUTO_IDENTIFY = -1,
    FEEDBACK_NONE_IDENTIFIED = 0,
    FEEDBACK_NO_ENCODER = 1,
    FEEDBACK_INCREMENTAL_HALLS = 10,
    FEEDBACK_INCREMENTAL = 11,
    FEEDBACK_HALLS_ONLY = 12,
    FEEDBACK_STEP_DIRECTION = 13,
    FEEDBACK_CW_CCW = 14,
    FEEDBACK_SINE_HALLS = 20,
    FEEDBACK_SINE = 21,
    FEEDBACK_ENDAT_ANALOG = 30,
    FEEDBACK_ENDAT_DIGITAL = 31,
    FEEDBACK_BISSB_ANALOG = 32,
    FEEDBACK_HIPERFACE = 33,
    FEEDBACK_BISSC = 34,
    FEEDBACK_SSI = 36,
    FEEDBACK_RESOLVER = 40,
    FEEDBACK_SFD = 41,
    FEEDBACK_ABSOLUTE_NO_DEVICE = 42,
    FEEDBACK_SFD3 = 45,
    FEEDBACK_HIPERFACE_DSL = 46,
    FEEDBACK_MODEL_FIRST = 57,
    FEEDBACK_MODEL_LAST = 61,
    FEEDBACK_IDEAL = 63,
    FEEDBACK_EXTERNAL = 64,
    FEEDBACK_SFA_FIRST = 100,
    FEEDBACK_SFA_RESOLVER = 140,
    FEEDBACK_SFA_SFD = 141,
};

// The description tables of the channel keywords, built at program start:
// "Feedback Types", "Monitor Source", "Mechanical Types" and "SSI Types".
extern const EnumDescription FEEDBACK_TYPE_DESCRIPTION;
extern const EnumDescription MONITOR_SOURCE_DESCRIPTION;
extern const EnumDescription MECH_TYPE_DESCRIPTION;
extern const EnumDescription SSI_TYPE_DESCRIPTION;

// The text of a type code, or nullptr for a code without a text (57 to 61,
// 63, 64 and codes the table does not know).
const char* FindFeedbackTypeText(std::int16_t type);

// Whether the code is one of the given codes.
bool FeedbackTypeOneOf(std::int16_t type, std::initializer_list<std::int16_t> codes);
// Groups of codes.
bool IsAbsoluteFeedbackType(std::int16_t type);
bool IsAnalogSignalType(std::int16_t type);
bool IsSinCosCalibrationType(std::int16_t type);
bool IsResolverType(std::int16_t type);
bool IsIncrementalType(std::int16_t type);
bool IsHallsOnlyType(std::int16_t type);
bool IsFaultTestedAfterIdentificationType(std::int16_t type);
bool IsModelFeedbackType(std::int16_t type);
// The block-model types and the ideal feedback.
bool IsModelOrIdealType(std::int16_t type);
bool IsSfaType(std::int16_t type);
