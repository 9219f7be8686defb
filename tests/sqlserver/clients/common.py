"""What the client tests share: the stand-in's address and login from the environment that
scripts/lib/sqlserver.sh exports, and how a missing stand-in ends a test."""

import contextlib
import os
import sys
import tempfile
import time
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


def standin_log() -> str:
    """What the stand-in has logged so far."""
    with open(env("ISCI_MSSQL_LOG"), encoding="utf-8") as f:
        return f.read()


def log_after(mark: int, text: str, seconds: float = 10) -> str:
    """The stand-in's log past character `mark` once it holds `text`, which the stand-in may
    write a moment after the client has given up; what there is when the time is up."""
    deadline = time.monotonic() + seconds
    while True:
        tail = standin_log()[mark:]
        if text in tail or time.monotonic() > deadline:
            return tail
        time.sleep(0.1)


@contextlib.contextmanager
def freetds_conf(*lines):
    """FreeTDS reads a freetds.conf of these lines (tab-indented but for section heads) while
    the block runs."""
    with tempfile.NamedTemporaryFile("w", suffix=".conf") as conf:
        conf.write("".join(line + "\n" if line.startswith("[") else f"\t{line}\n"
                           for line in lines))
        conf.flush()
        saved = os.environ.get("FREETDSCONF")
        os.environ["FREETDSCONF"] = conf.name
        try:
            yield conf.name
        finally:
            if saved is None:
                del os.environ["FREETDSCONF"]
            else:
                os.environ["FREETDSCONF"] = saved


def run_tests() -> None:
    """Runs the calling module's test cases, or skips them when there is no stand-in."""
    require_standin()
    unittest.main(module="__main__", verbosity=2)
