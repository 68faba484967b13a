// The package decoder in a fresh working directory, with the test's keys in
// the environment: `Decode` writes a package there and decodes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CI00Decoder.h"
#include "EStatus.h"
#include "SignedPackage.h"

class PackageDecoderFixture : public ::testing::Test
{
protected:
    void SetUp() override { PackageTest::KeySet::Get().SetEnvironment(); }
    void TearDown() override { PackageTest::KeySet::ClearEnvironment(); }

    EStatus Decode(const std::string& package)
    {
        PackageTest::WriteBytes("package", package.data(), package.size());
        return m_decoder.Decode("package");
    }

    PackageTest::ScopedWorkingDirectory m_work;
    CI00Decoder m_decoder{[] { return std::uint8_t{0}; }};
};
