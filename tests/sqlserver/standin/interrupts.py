"""What ends a request early: the client leaving, or its ATTENTION."""


class ConnectionClosed(Exception):
    """The client left, or a fault switch ended the connection."""


class Aborted(Exception):
    """An ATTENTION stopped the batch."""
