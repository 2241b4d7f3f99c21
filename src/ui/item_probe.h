#pragma once
// Where labelled widgets were laid out in the latest frame, so that tests can move the pointer
// onto a button by its label instead of by guessed coordinates. Recording is off unless a test
// turns it on; then each labelled widget notes its rectangle as it is drawn.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

void enable_item_probe(bool on);
// True while recording: drawing code that leaves out what is out of view draws everything then,
// so that a test can find a widget before scrolling to it.
bool item_probe_enabled();
// Records the last item's rectangle under `label` (the last one drawn wins).
void probe_last_item(std::string_view label);
// The centre and the corners of the widget last drawn with that label, if recording saw one.
std::optional<ImVec2> probed_centre(std::string_view label);
struct ProbedRect {
    ImVec2 min, max;
};
std::optional<ProbedRect> probed_rect(std::string_view label);
void clear_item_probe();

// While a scope lives, labels probed inside it are recorded as "{scope}/{label}", so that two
// widgets with the same label on one page (two maps of the same disk) can be told apart.
class ProbeScope {
public:
    explicit ProbeScope(std::string_view scope);
    ~ProbeScope();
    ProbeScope(const ProbeScope&) = delete;
    ProbeScope& operator=(const ProbeScope&) = delete;
};

// The probe label of a disk map's block: "Disk 1 partition 2", or "Disk 1 unallocated at 512 MB"
// with the extent's offset in whole MiB.
std::string map_block_probe_label(std::uint32_t disk, std::optional<std::uint32_t> partition,
                                  std::uint64_t offset);

}  // namespace qm
