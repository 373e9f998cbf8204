#pragma once

// A loopback port that nothing listens on and no other test process will be
// handed while this one runs.
//
// Tests run in parallel and start servers on ports they chose a moment before;
// a port from bind(0) could go to another test in that moment. So the port comes
// from below the kernel's ephemeral range (where bind(0) and outgoing
// connections never land), and a lock file in the temporary folder, held until
// this process ends, keeps every other test process off it.
int freeLoopbackPort();
