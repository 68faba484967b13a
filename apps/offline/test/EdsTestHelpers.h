// Helpers of the hardware-description tests: find a parameter of a set by name,
// list a set's names, and compare exception texts.
#pragma once

#include "EdsGenerator/CParameter.h"
#include "EdsGenerator/CParameterFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace EdsTest
{
inline const EdsGenerator::CParameter* Find(const EdsGenerator::CParameterFile& set,
                                            const std::string& name)
{
    for (const auto& parameter : set.Parameters()) {
        if (parameter->Name() == name) {
            return parameter.get();
        }
    }
    return nullptr;
}

inline std::vector<std::string> Values(const EdsGenerator::CParameterFile& set,
                                       const std::string& name)
{
    const auto* parameter = Find(set, name);
    EXPECT_NE(parameter, nullptr) << name;
    return parameter != nullptr ? parameter->Values() : std::vector<std::string>{};
}

inline std::vector<std::string> Names(const EdsGenerator::CParameterFile& set)
{
    std::vector<std::string> names;
    for (const auto& parameter : set.Parameters()) {
        names.push_back(parameter->Name());
    }
    return names;
}

// Runs the action and returns the text of the exception of type E it throws
// ("<no exception>" when it throws none).
template <typename E = std::exception>
std::string ErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const E& error) {
        return error.what();
    }
    return "<no exception>";
}
} // namespace EdsTest
