// One frame of each page, built headless as the window builds it (begin_frame, draw_window,
// end_frame between NewFrame and Render) on an ImGui context with a font atlas and no renderer,
// for a machine with many disks.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/app_state.h"
#include "app/window_frame.h"
#include "bench_inventory.h"
#include "fake_host.h"
#include "ui/theme.h"

namespace qm {
namespace {

void draw_one_frame(AppState& state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    begin_frame(state);
    draw_window(state);
    end_frame(state);
    ImGui::Render();
}

// args: page, disks, partitions per data disk.
void BM_PageFrame(benchmark::State& bench) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240, 820);
    // The window's OpenGL 3 renderer takes draw lists past 64K vertices (it sets this flag on
    // OpenGL 3.2 and later); without it ImGui stops at a long page of disks.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    install_theme(1.0f);  // builds the font atlas

    test::FakeHost host;
    AppState state = create_app_state(StartOptions{}, test::fake_services(host));
    host.finish_listing(bench::bench_inventory(static_cast<int>(bench.range(1)),
                                               static_cast<int>(bench.range(2))));
    state.page = static_cast<Page>(bench.range(0));
    // The listing arrives, the page settles its layout.
    for (int i = 0; i < 3; ++i) draw_one_frame(state);
    if (!state.inventory) bench.SkipWithError("the listing did not arrive");

    for (auto _ : bench) draw_one_frame(state);
    bench.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
    ImGui::DestroyContext();
}

void page_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"page", "disks", "parts"});
    for (const auto& [disks, parts] : {std::pair{24, 8}, std::pair{256, 16}}) {
        for (int page = 0; page <= static_cast<int>(Page::About); ++page) {
            b->Args({page, disks, parts});
        }
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PageFrame)->Apply(page_args);

}  // namespace
}  // namespace qm
