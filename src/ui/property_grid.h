#pragma once
// A striped grid of two columns, each row a dim key and its value: the details of a selected
// partition and the information dialogs.
#include <string>
#include <utility>
#include <vector>

namespace qm {

// Rows in order, key then value.
using PropertyGridRows = std::vector<std::pair<std::string, std::string>>;

// Draws the grid under the id (tests find it probed under the id). 18 points between the
// columns, 6 between the rows.
void property_grid(const char* id, const PropertyGridRows& rows);

}  // namespace qm
