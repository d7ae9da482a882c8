// Every unit test runs with the log open on standard error.
#include <gtest/gtest.h>

#include "log.h"

namespace {
struct LogEnvironment : ::testing::Environment {
    void SetUp() override { log_open(nullptr); }
};
const auto* const log_env = ::testing::AddGlobalTestEnvironment(new LogEnvironment);
} // namespace
