// A StartedProgramTest whose program runs with a fresh temporary SD card:
// the card is made before the program starts and goes after it has ended.
#pragma once

#include "ScopedSdRoot.h"
#include "StartedProgramTest.h"

class StartedSdProgramTest : public StartedProgramTest
{
protected:
    static void SetUpTestSuite()
    {
        s_sd = new ScopedSdRoot();  // the program inherits the setting
        StartedProgramTest::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        StartedProgramTest::TearDownTestSuite();
        delete s_sd;
        s_sd = nullptr;
    }

    inline static ScopedSdRoot* s_sd = nullptr;
};
