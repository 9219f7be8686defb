"""Fault switches: what a batch asks the stand-in to do wrong, in a /* standin: ... */ comment.
The colon may be left out (/* standin ... */), as it must be in statements the tool sends: its
parameter scan takes ":name" for a named parameter, even inside a comment."""

import re
from dataclasses import dataclass

COMMENT = re.compile(r"/\*\s*standin(?::|\s)([^*]*)\*/", re.IGNORECASE)
STALL_SECONDS = 30.0


@dataclass
class Faults:
    """Fault switches of one batch, from its /* standin: ... */ comments."""
    close_after_rows: int = None
    stall_before_row: int = None
    stall_seconds: float = STALL_SECONDS

    @classmethod
    def parse(cls, batch: str) -> "Faults":
        faults = cls()
        for comment in COMMENT.finditer(batch):
            for switch in comment.group(1).split():
                found = re.fullmatch(r"([\w-]+)=(\d+(?:\.\d+)?)", switch)
                if not found:
                    raise ValueError(f"stand-in switch '{switch}' is not NAME=NUMBER")
                key, value = found.group(1).lower(), found.group(2)
                if key in ("close-after-rows", "stall-before-row") and "." in value:
                    raise ValueError(f"stand-in switch '{switch}' wants a whole number")
                if key == "close-after-rows":
                    faults.close_after_rows = int(value)
                elif key == "stall-before-row":
                    faults.stall_before_row = int(value)
                elif key == "seconds":
                    faults.stall_seconds = float(value)
                else:
                    raise ValueError(f"unknown stand-in switch '{key}'")
        return faults

    def __bool__(self) -> bool:
        return self.close_after_rows is not None or self.stall_before_row is not None
