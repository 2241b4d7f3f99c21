// The disk picker and the large disk map driven headless: clicks select disks and blocks, disks
// with a reason cannot be chosen, and two-column rows never overlap.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

#include "ui/disk_map.h"
#include "ui/disk_map_layout.h"
#include "ui/item_probe.h"
#include "ui/theme.h"

namespace qm {
namespace {

constexpr std::uint64_t MB = 1048576;
constexpr std::uint64_t GB = 1024 * MB;

Disk make_disk(std::uint32_t number, bool windows, std::size_t partitions) {
    Disk d;
    d.number = number;
    d.friendly_name = "Drive " + std::to_string(number);
    d.size = 500 * GB;
    d.style = "GPT";
    d.is_boot = windows;
    std::uint64_t offset = MB;
    for (std::size_t i = 0; i < partitions; ++i) {
        Partition p;
        p.disk = number;
        p.number = static_cast<std::uint32_t>(i + 1);
        p.offset = offset;
        p.size = 100 * GB;
        offset += p.size;
        d.partitions.push_back(p);
    }
    return d;
}

class DiskWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1200, 900);
        install_theme(1.0f);
        enable_item_probe(true);
        clear_item_probe();
    }
    void TearDown() override {
        enable_item_probe(false);
        ImGui::DestroyContext();
    }

    void frame(const std::function<void()>& draw) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration);
        draw();
        ImGui::End();
        ImGui::Render();
    }

    void click_at(ImVec2 at, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame(draw);
        io.MouseDown[0] = true;
        frame(draw);
        io.MouseDown[0] = false;
        frame(draw);
    }
};

TEST_F(DiskWidgets, PickerSelectsOnlyChoosableDisks) {
    const std::vector<Disk> disks = {make_disk(0, true, 3), make_disk(1, false, 1),
                                     make_disk(4, false, 2)};
    std::optional<std::uint32_t> selected;
    int changes = 0;
    const auto draw = [&] {
        if (disk_picker(disks, selected, [](const Disk& d) -> std::optional<std::string> {
                if (d.is_boot) return std::string("Windows runs from this disk.");
                return std::nullopt;
            })) {
            ++changes;
        }
    };
    frame(draw);
    frame(draw);
    // A disk with a reason has no clickable tile at all.
    EXPECT_FALSE(probed_centre(disk_header_text(disks[0])));
    const std::optional<ImVec2> second = probed_centre(disk_header_text(disks[2]));
    ASSERT_TRUE(second);
    click_at(*second, draw);
    EXPECT_EQ(selected, 4u);
    EXPECT_EQ(changes, 1);
    // Clicking the selected disk again changes nothing.
    click_at(*second, draw);
    EXPECT_EQ(changes, 1);
    click_at(*probed_centre(disk_header_text(disks[1])), draw);
    EXPECT_EQ(selected, 1u);
}

TEST_F(DiskWidgets, TwoColumnRowsDoNotOverlap) {
    // The first disk's tile is the taller of its row (it shows a reason); the next row must start
    // below it, not below the shorter tile beside it.
    const std::vector<Disk> disks = {make_disk(0, true, 3), make_disk(1, false, 1),
                                     make_disk(2, false, 2)};
    const std::string reason = "Windows runs from this disk.";
    const DiskRule rule = [&](const Disk& d) -> std::optional<std::string> {
        if (d.is_boot) return reason;
        return std::nullopt;
    };
    float reason_tile_height = 0;
    frame([&] {
        const float top = ImGui::GetCursorScreenPos().y;
        const float width = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
        disk_tile(disks[0], false, reason, width);
        reason_tile_height = ImGui::GetItemRectMax().y - top;
    });
    std::optional<std::uint32_t> selected;
    float picker_top = 0;
    frame([&] {
        picker_top = ImGui::GetCursorScreenPos().y;
        disk_picker(disks, selected, rule);
    });
    const std::optional<ProbedRect> beside = probed_rect(disk_header_text(disks[1]));
    const std::optional<ProbedRect> next_row = probed_rect(disk_header_text(disks[2]));
    ASSERT_TRUE(beside);
    ASSERT_TRUE(next_row);
    EXPECT_FLOAT_EQ(beside->min.y, picker_top);
    EXPECT_LT(beside->max.y - beside->min.y, reason_tile_height);
    EXPECT_LT(next_row->min.x, beside->min.x);
    EXPECT_GT(next_row->min.y, picker_top + reason_tile_height);
}

TEST_F(DiskWidgets, LongPickerLeavesOutFarRowsButKeepsItsLengthAndClicks) {
    std::vector<Disk> disks;
    for (std::uint32_t i = 0; i < 60; ++i) disks.push_back(make_disk(i, false, 4));
    std::optional<std::uint32_t> selected;
    float end_y = 0;
    const auto draw = [&] {
        disk_picker(disks, selected, nullptr);
        end_y = ImGui::GetCursorScreenPos().y;
    };
    // One tile alone, for scale.
    std::vector<Disk> one = {disks.front()};
    frame([&] { disk_picker(one, selected, nullptr); });
    const int tile_vertices = ImGui::GetDrawData()->TotalVtxCount;

    frame(draw);
    frame(draw);
    const float full_end = end_y;
    EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, 60 * tile_vertices / 2);  // the rows in view
    frame(draw);
    EXPECT_FLOAT_EQ(end_y, full_end);  // the length stays while far rows stand in

    // Scrolled to the end, the last row is drawn again and takes a click.
    frame([&] {
        ImGui::SetScrollY(ImGui::GetScrollMaxY());
        draw();
    });
    frame(draw);
    frame(draw);
    click_at(ImVec2(100, end_y - 30), draw);
    ASSERT_TRUE(selected);
    EXPECT_GE(*selected, 58u);
}

TEST_F(DiskWidgets, LargeMapReturnsTheClickedBlock) {
    const Disk disk = make_disk(3, false, 2);  // two partitions, then free space
    std::optional<MapSegment> clicked;
    ImVec2 bar_min, bar_max;
    const auto draw = [&] {
        bar_min = ImGui::GetCursorScreenPos();
        if (auto segment = disk_map(disk, MANAGE_MAP_HEIGHT, true, MapSelection::none())) {
            clicked = segment;
        }
        bar_max = ImGui::GetItemRectMax();
    };
    frame(draw);
    // 200 GB of partitions then 300 GB free: the right end of the bar is the free block.
    click_at(ImVec2(bar_max.x - 20, (bar_min.y + bar_max.y) * 0.5f), draw);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(clicked->is_unallocated());
    clicked.reset();
    click_at(ImVec2(bar_min.x + 30, (bar_min.y + bar_max.y) * 0.5f), draw);
    ASSERT_TRUE(clicked);
    ASSERT_FALSE(clicked->is_unallocated());
    EXPECT_EQ(clicked->partition->number, 1u);

    // A compact map does not react.
    clicked.reset();
    const auto compact = [&] {
        if (auto segment = disk_map(disk, TILE_MAP_HEIGHT, false, MapSelection::none())) {
            clicked = segment;
        }
    };
    click_at(ImVec2(bar_min.x + 30, bar_min.y + 10), compact);
    EXPECT_FALSE(clicked);
}

}  // namespace
}  // namespace qm
