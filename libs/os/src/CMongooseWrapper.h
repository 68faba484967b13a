// The drive's embedded web server behind a small wrapper. This program serves
// no web pages: every operation does nothing and answers 0, and nothing calls
// them. One instance exists for the process.
#pragma once

#include <cstdint>

class CMongooseWrapper
{
public:
    CMongooseWrapper() = default;
    virtual ~CMongooseWrapper() = default;
    CMongooseWrapper(const CMongooseWrapper&) = delete;
    CMongooseWrapper& operator=(const CMongooseWrapper&) = delete;

    virtual int Init() { return 0; }
    virtual int Start(std::uint16_t /*port*/) { return 0; }
    virtual int Stop() { return 0; }
    // Serves pending requests, waiting at most the given time.
    virtual int Poll(std::uint32_t /*timeout_ms*/) { return 0; }
    virtual int SetDocumentRoot(const char* /*path*/) { return 0; }
    virtual int AddUri(const char* /*uri*/) { return 0; }
    virtual int SendReply(int /*connection*/, int /*status*/, const char* /*body*/) { return 0; }
    virtual int CloseConnection(int /*connection*/) { return 0; }

    static CMongooseWrapper& Instance();
};
