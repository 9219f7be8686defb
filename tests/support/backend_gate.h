#pragma once

#include <gtest/gtest.h>

#include "support/backend.h"

// Skips a test of a server backend when no server was started for this run, unless the run
// demands every backend (scripts/test does), where a missing server is a failure.
#define REQUIRE_BACKEND()                                         \
  do {                                                            \
    const std::string why = testsupport::backend().unavailable(); \
    if (!why.empty()) {                                           \
      if (testsupport::backendRequired()) FAIL() << why;          \
      GTEST_SKIP() << why << " (scripts/test starts it)";         \
    }                                                             \
  } while (0)
