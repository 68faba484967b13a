// One axis built in process with its keywords registered in a command
// interpreter: lines go through CService, the axis and its hardware are at
// hand. Replies are read without the prompt.
#pragma once

#include <functional>
#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "ServiceTestSupport.h"

namespace svctest {

struct OneAxisService
{
    // The axis's full-scale current is 9 A. `prepare` sets up the hardware
    // before the axis is built.
    explicit OneAxisService(const std::function<void(CHwInterface&)>& prepare = {})
    {
        if (prepare) {
            prepare(hw);
        }
        manager.CreateAxes(1, hw, tessaform, svc.service, memory);
        manager.SetUpConversions([](CId) { return 9.0; });
        manager.RegisterCommands(svc.list, feedbacks, nullptr);
        svc.Generate();
    }
    ~OneAxisService() { CConvert::Release(); }
    OneAxisService(const OneAxisService&) = delete;
    OneAxisService& operator=(const OneAxisService&) = delete;

    // The reply of a line without the prompt.
    std::string Value(const std::string& line)
    {
        std::string reply = svc.Line(line);
        const std::string prompt = "\r\n-->";
        if (reply.size() >= prompt.size() && reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) == 0) {
            reply.erase(reply.size() - prompt.size());
        }
        return reply;
    }
    CAxis& Axis() { return *manager.GetAxis(CId(1)); }

    ServiceFixture svc;
    CHwInterface hw;
    CTessaformDrive tessaform;
    PooledMemoryResource memory{0};
    CFeedbackManager feedbacks;
    CAxisManager manager;
};

}  // namespace svctest
