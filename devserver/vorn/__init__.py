"""Development stand-in for the Vorn inference server (standard library only)."""
