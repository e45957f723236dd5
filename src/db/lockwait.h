#pragma once

// How long a write waits for another program's or operator's lock on the file or the office's data before
// it is reported (milliseconds): the file's busy timeout, the server's lock_timeout, a backup's wait.
inline constexpr int lockWaitMs = 5000;
