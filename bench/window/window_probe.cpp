// The real window (run_window with the program's own services) with measuring hooks, for
// bench/run under Xvfb. One of:
//   --first-frame         close once the first frame is on screen (time the whole process)
//   --idle <seconds>      after the first listing and a settling second, count the frames drawn
//                         and the CPU time used over <seconds>, print them, close
//   --listed <frames>     close <frames> frames after the first listing arrived (peak memory)
//   --bare                reference: a GLFW window and OpenGL context showing one cleared frame
//   --bare-idle <seconds> reference: such a window waiting for events; prints the CPU time used
// --inventory-file <path> replaces the listing's PowerShell run with reading that document (the
// window's own reader), for machines too large to list through the stand-in host quickly.
#include <GLFW/glfw3.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/window_loop.h"
#include "backend/inventory/inventory_reader.h"

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int bare_window(double idle_seconds) {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* window = glfwCreateWindow(1240, 820, "bare", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glfwPollEvents();
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glFinish();
    if (idle_seconds > 0) {
        const double before = cpu_seconds();
        const double until = glfwGetTime() + idle_seconds;
        for (double now = glfwGetTime(); now < until; now = glfwGetTime()) {
            glfwWaitEventsTimeout(until - now);
        }
        std::printf("idle_cpu_seconds=%.4f idle_frames=0\n", cpu_seconds() - before);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode, inventory_file;
    double idle_seconds = 10;
    int listed_frames = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--idle" && has_value) {
            mode = arg;
            idle_seconds = std::atof(argv[++i]);
        } else if (arg == "--bare-idle" && has_value) {
            mode = arg;
            idle_seconds = std::atof(argv[++i]);
        } else if (arg == "--listed" && has_value) {
            mode = arg;
            listed_frames = std::atoi(argv[++i]);
        } else if (arg == "--inventory-file" && has_value) {
            inventory_file = argv[++i];
        } else if (arg == "--first-frame" || arg == "--bare") {
            mode = arg;
        } else {
            std::fprintf(stderr, "window_probe: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (mode.empty()) {
        std::fprintf(stderr, "usage: window_probe --first-frame | --idle <s> | --listed <n> | --bare | --bare-idle <s>\n");
        return 2;
    }
    if (mode == "--bare") return bare_window(0);
    if (mode == "--bare-idle") return bare_window(idle_seconds);

    qm::Services services = qm::system_services();
    if (!inventory_file.empty()) {
        services.start_listing = [inventory_file] {
            auto [sender, receiver] = qm::make_channel<qm::Result<qm::Inventory>>();
            std::thread([inventory_file, sender = std::move(sender)]() mutable {
                sender.send(qm::read_inventory(file_text(inventory_file)));
            }).detach();
            return std::move(receiver);
        };
    }

    std::atomic<bool> stop{false};
    std::atomic<int> idle_frames{0};
    std::atomic<bool> counting{false};
    std::thread watcher;
    int frames = 0, frames_since_listing = -1;
    qm::WindowHooks hooks;
    hooks.before_draw = [&](qm::AppState& state) {
        ++frames;
        if (stop) {
            state.close_requested = true;
            return;
        }
        if (counting) ++idle_frames;
        if (mode == "--first-frame" && frames == 2) {
            // The second frame starts once the first has been swapped onto the screen.
            state.close_requested = true;
        }
        if (state.first_listing_done && frames_since_listing < 0) {
            frames_since_listing = 0;
            if (state.listing_error) std::fprintf(stderr, "listing failed: %s\n", state.listing_error->c_str());
            if (mode == "--idle") {
                watcher = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    const double before = cpu_seconds();
                    counting = true;
                    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
                    counting = false;
                    const double used = cpu_seconds() - before;
                    std::printf("idle_cpu_seconds=%.4f idle_frames=%d\n", used, idle_frames.load());
                    std::fflush(stdout);
                    stop = true;
                    glfwPostEmptyEvent();
                });
            }
        }
        if (frames_since_listing == 0 && mode == "--listed") {
            // An idle window draws nothing until input: wake it for the frames to be counted.
            watcher = std::thread([&] {
                while (!stop) {
                    glfwPostEmptyEvent();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        }
        if (frames_since_listing >= 0 && mode == "--listed" && ++frames_since_listing > listed_frames) {
            stop = true;
            state.close_requested = true;
        }
    };
    const int code = qm::run_window(qm::StartOptions{}, std::move(services), hooks);
    if (watcher.joinable()) watcher.join();
    return code;
}
