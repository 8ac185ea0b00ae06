#pragma once

// The window's look-up and SQLite's on the same rows over a slow share of the sales PC, a
// simulated link (tests/support/slowmount.py: a round trip and a rate for every read), found
// and not-found barcodes each, measured in turns in one run.

// 0 when measured (the figures printed), 1 when a look-up failed or answered wrong, 2 when the
// simulated link cannot be made here (no FUSE).
int measureSlowShare(int rows, int runs);
