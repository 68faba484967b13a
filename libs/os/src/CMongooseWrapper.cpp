#include "CMongooseWrapper.h"

CMongooseWrapper& CMongooseWrapper::Instance()
{
    static CMongooseWrapper instance;
    return instance;
}
