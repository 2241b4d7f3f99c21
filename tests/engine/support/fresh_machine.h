#pragma once
// Engine tests run on a fresh simulated machine each: this makes one and points this process's
// environment at it, the way sim/env.sh points a shell, so that the runner's powershell.exe and
// taskkill are the stand-ins and TEMP lies inside the machine.
#include <string>

namespace qm::test {

// Makes `machine_dir` from a machine description (a name in sim/machines or a path to a .json)
// changed by a jq filter, then takes over the variables sim/env.sh sets for it. Returns an empty
// text on success, otherwise what went wrong.
std::string make_sim_machine(const std::string& description, const std::string& machine_dir,
                             const std::string& jq_filter = ".");

}  // namespace qm::test
