#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/backend.h"

// Skips a PostgreSQL test when no server was started for this run, unless the run demands
// every backend (scripts/test does), where a missing server is a failure.
#define REQUIRE_BACKEND()                                                              \
  do {                                                                                 \
    if (testsupport::backend().name() == "postgres" && !std::getenv("ISCI_PG_PORT")) { \
      if (testsupport::backendRequired()) FAIL() << "ISCI_PG_PORT is not set";         \
      GTEST_SKIP() << "no PostgreSQL server for this run (scripts/test starts one)";   \
    }                                                                                  \
  } while (0)
