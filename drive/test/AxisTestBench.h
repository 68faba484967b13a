// What axes built without a started drive stand on: the hardware interface,
// the block-model drive, the service, the memory pool, a keyword list, the
// feedbacks and the axis manager, with the step that registers the axes'
// keywords. Test fixtures derive from it next to ::testing::Test.
#pragma once

#include "CAxisManager.h"
#include "CCommandHandler.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CId.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

struct AxisTestBench
{
    // Unit conversions with the given full-scale current of every axis,
    // then the axes' keywords into m_list.
    void RegisterAxisCommands(double peak_amps)
    {
        m_manager.SetUpConversions([peak_amps](CId) { return peak_amps; });
        m_manager.RegisterCommands(m_list, m_feedbacks, nullptr);
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    CService m_service;
    PooledMemoryResource m_memory{0};
    CCommandHandler m_list;
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
};
