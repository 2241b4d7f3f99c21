#pragma once
// The Copy-a-disk page for screenshots when the chosen target already holds a copy of the chosen
// source: disk 3 of the listing made into a copy of disk 0 (as a disk copy would leave it) and
// the record of that copy, so that the page offers the update; with `refused`, the copy's main
// partition has since shrunk and only starting over remains.
#include "app/app_state.h"

namespace qm::scene {

// Once, when disks 0 and 3 are listed; true when it staged the scene.
bool stage_update_offer(AppState& state, bool refused);

// The same copy with a weekly update scheduled for it, its last run done and its next one due,
// as the page's "Keep this copy up to date" card shows them.
bool stage_scheduled_update(AppState& state);

}  // namespace qm::scene
