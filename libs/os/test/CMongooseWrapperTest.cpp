#include <gtest/gtest.h>

#include "CMongooseWrapper.h"

TEST(CMongooseWrapperTest, EveryOperationAnswersZero)
{
    CMongooseWrapper& server = CMongooseWrapper::Instance();
    EXPECT_EQ(&server, &CMongooseWrapper::Instance());
    EXPECT_EQ(server.Init(), 0);
    EXPECT_EQ(server.Start(80), 0);
    EXPECT_EQ(server.Poll(100), 0);
    EXPECT_EQ(server.SetDocumentRoot("/www"), 0);
    EXPECT_EQ(server.AddUri("/status"), 0);
    EXPECT_EQ(server.SendReply(3, 200, "ok"), 0);
    EXPECT_EQ(server.CloseConnection(3), 0);
    EXPECT_EQ(server.Stop(), 0);
}
