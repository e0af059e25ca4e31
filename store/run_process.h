// The process a run of jichuan-search is: the machine it runs on and its
// process id, recorded with the run so that a later run on the same machine
// can tell a run still going from one that died without saying so.
#pragma once

#include <cstdint>
#include <string>

namespace jichuan {

// This machine's name (UTF-8 as the system gives it); empty when the system
// gives none.
std::string ThisHostName();

// This process's id.
int64_t ThisProcessId();

// Whether a process with id `pid` runs on this machine now. A process that
// cannot be asked about (another user's) counts as running; an id the
// system has handed to a newer process counts as running too, so a run that
// died is at worst taken for live until its lease runs out.
bool ProcessRuns(int64_t pid);

}  // namespace jichuan
