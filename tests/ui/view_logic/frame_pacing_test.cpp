// When the window draws its next frame, and how taps reach the frames.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/frame_pacing.h"
#include "app/input_trickle.h"

namespace qm {
namespace {

constexpr FrameWait DRAW_NOW{true, std::nullopt};
constexpr FrameWait IDLE{false, std::nullopt};

FrameFacts drew(std::uint64_t picture, std::optional<double> repaint = std::nullopt) {
    FrameFacts f;
    f.picture = picture;
    f.repaint = repaint;
    return f;
}

FrameFacts with_input(FrameFacts f) {
    f.took_input = true;
    return f;
}

TEST(FramePacer, AfterInputDrawsOnUntilThePictureSettlesThenIdles) {
    FramePacer pacer;
    pacer.woke(Wake::Input);
    EXPECT_EQ(pacer.after_frame(with_input(drew(1))), DRAW_NOW);  // the press
    EXPECT_EQ(pacer.after_frame(with_input(drew(1))), DRAW_NOW);  // the release: a popup requested
    // The popup's first frame is hidden while ImGui sizes it: the same picture, drawn on regardless.
    EXPECT_EQ(pacer.after_frame(drew(1)), DRAW_NOW);
    EXPECT_EQ(pacer.after_frame(drew(2)), DRAW_NOW);  // the popup shows
    EXPECT_EQ(pacer.after_frame(drew(2)), IDLE);      // nothing changed: wait for input
}

TEST(FramePacer, AHiddenWindowKeepsTheBurstGoingEvenWithAnEqualPicture) {
    FramePacer pacer;
    pacer.woke(Wake::Timer);
    FrameFacts hidden = drew(4);
    hidden.picture_incomplete = true;
    EXPECT_EQ(pacer.after_frame(drew(4)), DRAW_NOW);  // the first picture counts as new
    EXPECT_EQ(pacer.after_frame(hidden), DRAW_NOW);
    EXPECT_EQ(pacer.after_frame(drew(4)), IDLE);
}

TEST(FramePacer, AJobStartedByTheFrameKeepsItsRepaintOnceSettled) {
    FramePacer pacer;
    pacer.woke(Wake::Input);
    EXPECT_EQ(pacer.after_frame(drew(7)), DRAW_NOW);
    // The frame's click started a job: the repaint interval is the state's after that frame.
    EXPECT_EQ(pacer.after_frame(drew(7, OPERATION_REPAINT)), (FrameWait{false, OPERATION_REPAINT}));
}

TEST(FramePacer, QueuedInputIsDrawnEvenWhenThePictureStaysTheSame) {
    FramePacer pacer;
    pacer.woke(Wake::Input);
    EXPECT_EQ(pacer.after_frame(drew(5)), DRAW_NOW);
    FrameFacts pending = drew(5);
    pending.input_pending = true;  // the release of a tap waits for the next frame
    EXPECT_EQ(pacer.after_frame(pending), DRAW_NOW);
    EXPECT_EQ(pacer.after_frame(drew(5)), IDLE);
}

TEST(FramePacer, AnAnimationThatNeverSettlesFallsBackToItsRepaintInterval) {
    FramePacer pacer;
    pacer.woke(Wake::Input);
    std::uint64_t picture = 100;
    int drawn = 0;
    while (pacer.after_frame(drew(++picture, LISTING_REPAINT)).draw_now) {
        ASSERT_LT(++drawn, 1000) << "the burst never ends";
    }
    EXPECT_EQ(drawn, INPUT_BURST);
    // A timed wake-up gets a short burst of its own, then waits again.
    pacer.woke(Wake::Timer);
    drawn = 0;
    while (pacer.after_frame(drew(++picture, LISTING_REPAINT)).draw_now) ++drawn;
    EXPECT_EQ(drawn, TIMER_BURST);
    // Without anything running, a changing picture still stops after the burst: idle stays idle.
    pacer.woke(Wake::Input);
    drawn = 0;
    FrameWait wait;
    while ((wait = pacer.after_frame(drew(++picture))).draw_now) ++drawn;
    EXPECT_EQ(drawn, INPUT_BURST);
    EXPECT_EQ(wait, IDLE);
}

using K = InputEvent::Kind;

TEST(InputTrickle, APressAndItsReleaseLandInTwoFrames) {
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        std::vector<std::vector<InputEvent>> frames;
    };
    const InputEvent press{K::MouseButton, 0, true}, release{K::MouseButton, 0, false};
    const InputEvent enter{K::Key, 257, true}, enter_up{K::Key, 257, false};
    const InputEvent right{K::MouseButton, 1, true};
    const std::vector<Case> cases = {
        {"a tap between two frames", {press, release}, {{press}, {release}}},
        {"a double tap", {press, release, press, release}, {{press}, {release}, {press}, {release}}},
        {"a key tap beside a click", {press, enter, release, enter_up}, {{press, enter}, {release, enter_up}}},
        {"two buttons at once", {press, right}, {{press, right}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        InputTrickle trickle;
        for (const InputEvent& e : c.events) trickle.push(e);
        std::vector<std::vector<InputEvent>> frames;
        while (trickle.pending()) frames.push_back(trickle.take_frame());
        EXPECT_EQ(frames, c.frames) << c.what;
    }
}

}  // namespace
}  // namespace qm
