"""What the client tests share: the stand-in's address and login from the environment that
scripts/lib/sqlserver.sh exports, and how a missing stand-in ends a test."""

import os
import sys
import unittest

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests


def require_standin() -> None:
    """Skips the test when no stand-in runs, or fails it when the run demands every backend."""
    if os.environ.get("ISCI_MSSQL_PORT"):
        return
    if os.environ.get("ISCI_REQUIRE_ALL_BACKENDS") == "1":
        print("ISCI_MSSQL_PORT is not set, and every backend is required", file=sys.stderr)
        sys.exit(1)
    print("no SQL Server stand-in for this run (scripts/test starts one)")
    sys.exit(SKIP)


def env(name: str) -> str:
    return os.environ[name]


def run_tests() -> None:
    """Runs the calling module's test cases, or skips them when there is no stand-in."""
    require_standin()
    unittest.main(module="__main__", verbosity=2)
