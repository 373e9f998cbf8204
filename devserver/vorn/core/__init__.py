"""The server's small core: routing, replies, settings, sessions, logs and faults."""
