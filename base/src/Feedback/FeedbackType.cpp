#include "Feedback/FeedbackType.h"

#include <algorithm>
#include <initializer_list>

const EnumDescription FEEDBACK_TYPE_DESCRIPTION{
    "Feedback Types",
    {
        {-1, "Auto Identify"},
        {0, "No Feedback Identified"},
        {1, "No Encoder"},
        {10, "Incremental Encoder with Halls"},
        {11, "Incremental Encoder without Halls"},
        {12, "Halls only"},
        {13, "Step/Direction"},
        {14, "CW/CCW"},
        {20, "Sine Encoder with Halls"},
        {21, "Sine Encoder without Halls"},
        {30, "EnDat Analog"},
        {31, "EnDat Digital"},
        {32, "BiSS-B Analog"},
        {33, "HIPERFACE"},
        {34, "BiSS-C Digital"},
        {36, "SSI"},
        {40, "Resolver"},
        {41, "SFD (Smart Feedback Device)"},
        {45, "SFD3 (Smart Feedback Device Gen 3)"},
        {46, "HIPERFACE DSL"},
        {110, "SFA - Incremental Encoder with Halls"},
        {111, "SFA - Incremental Encoder without Halls"},
        {112, "SFA - Halls Only"},
        {120, "SFA - Sine Encoder with Halls"},
        {121, "SFA - Sine Encoder without Halls"},
        {130, "SFA - EnDat Analog"},
        {131, "SFA - EnDat Digital"},
        {132, "SFA - BiSS-B Analog"},
        {133, "SFA - HIPERFACE"},
        {134, "SFA - BiSS-C Digital"},
        {136, "SFA - SSI"},
        {140, "SFA - Resolver"},
        {141, "SFA - SFD (Smart Feedback Device)"},
    }};

const EnumDescription MONITOR_SOURCE_DESCRIPTION{
    "Monitor Source", {{0, "None"}, {1, "Hall State"}, {2, "Signal Amplitude"}, {3, "Sine"}, {4, "Cosine"}}};

const EnumDescription MECH_TYPE_DESCRIPTION{"Mechanical Types", {{0, "Rotary"}, {1, "Linear"}}};

const EnumDescription SSI_TYPE_DESCRIPTION{"SSI Types", {{0, "Type 0"}, {1, "Type 1"}, {2, "Type 2"}}};

const char* FindFeedbackTypeText(std::int16_t type)
{
    const auto it = FEEDBACK_TYPE_DESCRIPTION.values.find(type);
    return it == FEEDBACK_TYPE_DESCRIPTION.values.end() ? nullptr : it->second.c_str();
}

bool FeedbackTypeOneOf(std::int16_t type, std::initializer_list<std::int16_t> codes)
{
    return std::find(codes.begin(), codes.end(), type) != codes.end();
}

bool IsAbsoluteFeedbackType(std::int16_t type)
{
    return FeedbackTypeOneOf(type, {30, 31, 32, 33, 34, 36, 40, 41, 42, 45, 46, 64, 130, 131, 132, 133, 134, 136, 140, 141});
}

bool IsAnalogSignalType(std::int16_t type)
{
    return FeedbackTypeOneOf(type, {20, 21, 30, 32, 33, 40, 120, 121, 130, 133, 140});
}

bool IsSinCosCalibrationType(std::int16_t type)
{
    return FeedbackTypeOneOf(type, {20, 21, 30, 32, 33, 120, 121, 130, 132, 133});
}

bool IsResolverType(std::int16_t type) { return FeedbackTypeOneOf(type, {40, 140}); }

bool IsIncrementalType(std::int16_t type) { return FeedbackTypeOneOf(type, {10, 11, 13, 14, 110, 111}); }

bool IsHallsOnlyType(std::int16_t type) { return FeedbackTypeOneOf(type, {12, 112}); }

bool IsFaultTestedAfterIdentificationType(std::int16_t type)
{
    return FeedbackTypeOneOf(type, {10, 11, 20, 21, 40, 110, 111, 120, 121, 140});
}

bool IsModelFeedbackType(std::int16_t type) { return type >= FEEDBACK_MODEL_FIRST && type <= FEEDBACK_MODEL_LAST; }

bool IsModelOrIdealType(std::int16_t type) { return IsModelFeedbackType(type) || type == FEEDBACK_IDEAL; }

bool IsSfaType(std::int16_t type) { return type >= FEEDBACK_SFA_FIRST; }
