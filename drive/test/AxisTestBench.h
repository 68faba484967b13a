// What axes built without a started drive stand on: the hardware interface,
// the block-model drive, the service, the memory pool, a keyword list, the
// feedbacks and the axis manager, with the step that registers the axes'
// keywords. Test fixtures derive from it next to ::testing::Test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "BuiltInModels.h"
#include "CAxisManager.h"
#include "CCommandHandler.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CId.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "MemoryFile.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"
#include "TfLoader.h"

struct AxisTestBench
{
    // Unit conversions with the given full-scale current of every axis,
    // then the axes' keywords into m_list.
    void RegisterAxisCommands(double peak_amps)
    {
        m_manager.SetUpConversions([peak_amps](CId) { return peak_amps; });
        m_manager.RegisterCommands(m_list, m_feedbacks, nullptr);
    }

    // The block-model drive's keywords, then the built-in loop model of each
    // of the first `axes` axes loaded into its slot with the keywords it
    // declares (the compensation tables, the feedback scale, the filters),
    // as the started drive has them.
    void RegisterLoopModelKeywords(std::uint8_t axes)
    {
        m_tessaform.RegisterCommands(m_list, axes);
        m_loader = std::make_unique<TfLoader>();
        m_loader->SetUp(m_tessaform);
        for (std::uint8_t axis = 1; axis <= axes; ++axis) {
            MemoryFile file(BuiltInModels::LoopModelText(axis));
            ASSERT_EQ(m_loader->LoadModel(file, axis), 0);
            m_tessaform.RegisterModelKeywords(m_tessaform.Model(axis));
        }
    }

    // The built-in loop model of an axis loaded into its slot and switched
    // on (TF.MODEL#.STATE 1): the output-block checks bind the axis to the
    // model and mark the model's torque output as the axis's torque block.
    void SwitchOnLoopModel(std::uint8_t axis)
    {
        m_tessaform.SetAxisManager(&m_manager);
        if (!m_loader) {
            m_loader = std::make_unique<TfLoader>();
            m_loader->SetUp(m_tessaform);
        }
        MemoryFile file(BuiltInModels::LoopModelText(axis));
        ASSERT_EQ(m_loader->LoadModel(file, axis), 0);
        ASSERT_EQ(m_tessaform.SetModelState(axis, true), 0);
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    CService m_service;
    PooledMemoryResource m_memory{0};
    CCommandHandler m_list;
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
    std::unique_ptr<TfLoader> m_loader;
};
