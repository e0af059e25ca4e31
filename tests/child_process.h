// A Linux program started by a test as its child: tied to the test, so a test
// that crashes leaves nothing running, and always reaped when stopped.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace jichuan::test_support {

// Starts `args` (the program's path first) as a child that the kernel stops
// when this process ends. The child is tied to the thread that starts it:
// start it from a thread that outlives it. Gives its process id, or -1 when
// the path is empty or no child could be made.
pid_t SpawnTiedChild(std::vector<std::string> args);

// True once the child has ended on its own; reaps it.
bool ChildExited(pid_t pid);

// Ends the child: SIGTERM, then SIGKILL when it has not ended within 5
// seconds; reaps it.
void StopChild(pid_t pid);

}  // namespace jichuan::test_support
