#pragma once
// The window's state and the parts of each frame that change it. Only the UI thread touches it:
// listings and operations report through channels that begin_frame drains.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/services.h"
#include "backend/activity_log.h"
#include "backend/operation.h"
#include "backend/start_options.h"
#include "dialogs/dialog_record.h"
#include "model/disk.h"
#include "pages/about_check.h"
#include "pages/copy_disk_state.h"
#include "pages/copy_partition_state.h"
#include "pages/make_bootable_state.h"
#include "pages/manage_state.h"
#include "pages/page.h"
#include "pages/page_context.h"
#include "ui/confirmation.h"

namespace qm {

inline constexpr const char* STARTED_TEXT = "Quillmoor started. Listing the connected disks...";
inline constexpr const char* LISTING_LOG_TEXT = "Listing the connected disks...";
inline constexpr const char* CONFIRMATION_WITHDRAWN_TEXT =
    "The disks changed while you were confirming: check your choices and start again.";

// Repaint intervals while something runs, in seconds.
inline constexpr double LISTING_REPAINT = 0.1;
inline constexpr double OPERATION_REPAINT = 0.25;

struct AppState {
    Services services;
    Page page = Page::CopyDisk;

    std::optional<ListingReceiver> listing;       // the running listing, if any
    bool first_listing_done = false;              // a first result (good or failed) arrived
    std::optional<Inventory> inventory;           // the last good listing
    std::optional<std::string> listing_error;     // present only when the last listing failed
    // The records of finished disk copies, read with each good listing: a copy or an update that
    // ended has written its record before the listing after it starts.
    std::vector<CopyRecord> copy_records;
    // An operation ended and no good listing started after its end has arrived: the pages show
    // disks as they were before it, so nothing may start from them. Set when the operation's
    // result arrives; `listing_follows_job` marks a listing started since, whose good result
    // clears both.
    bool listing_stale = false;
    bool listing_follows_job = false;

    std::optional<OperationState> operation;
    ActivityLog log;
    std::optional<Confirmation> confirmation;     // pending; its modal is open
    std::optional<DialogRecord> dialog;           // the Manage-disks page's open dialog
    // A dialog whose action asked for the pending confirmation: it shows again, as the user left
    // it, when the confirmation is cancelled, and is dropped when it is confirmed.
    std::optional<DialogRecord> dialog_behind_confirmation;

    // Page states: chosen by the user, kept across page switches and listings.
    MakeBootableState make_bootable;
    CopyDiskState copy_disk;  // the Copy-a-disk page's; begin_frame trims it after each listing
    CopyPartitionState copy_partition;  // the Copy-a-partition page's choices and options
    ManagePageState manage;  // the Manage-disks page's shown disk and selection
    AboutCheckState about_check;  // "Check this PC": the running check and the last result

    // Command-line pre-selection for the Copy-a-disk page, applied once after the first good
    // listing.
    std::optional<std::uint32_t> preselect_source;
    std::optional<std::uint32_t> preselect_target;
    bool preselection_pending = false;

    std::string log_folder;                       // shown on the About page
    PageRequests requests;                        // raised by this frame's pages and buttons
    bool reload_requested = false;
    bool close_requested = false;                 // the window closes after this frame
    bool close_prompt = false;     // the user tried to close while an operation runs: ask first
    bool cancelled_to_close = false;  // "Cancel and close" has ended the operation's tree
};

// Start-up: the first listing, the first log line, the pre-selection and the first page.
AppState create_app_state(const StartOptions& options, Services services);

// Starts a listing unless one runs, logging "Listing the connected disks...".
void start_listing(AppState& state);

// Frame steps before drawing: apply a finished listing, apply the operation's events, start a
// requested reload. Returns the repaint interval the frame asks for while something runs.
std::optional<double> begin_frame(AppState& state);

// How soon the window must look again without input, decided from the state a frame left: a
// listing or a job that runs (one this frame started included), a reload that waits to start, a
// dialog waiting for an answer. Nothing when only input can change what is shown.
std::optional<double> repaint_interval(const AppState& state);

// Frame steps after drawing: carry out what pages and buttons requested (confirmation to show,
// listing, page switch, path to open).
void end_frame(AppState& state);

// After a new listing: every page's choices and the open dialog follow their disks and partitions
// to new numbers or are cleared (model/choice.h). Returns the notes for the Activity page, each
// text once.
ChoiceNotes follow_choices(AppState& state);

// The modal's outcome: start the confirmed operation, or drop the confirmation (a dialog behind it
// shows again).
void confirm_pending(AppState& state);
void cancel_pending(AppState& state);

// Status bar and top bar actions.
void cancel_running_operation(AppState& state);
void dismiss_operation(AppState& state);
void restart_as_administrator(AppState& state);

// The user asked to close the window (its close box, Alt+F4). True when it may close now; while
// an operation runs it opens the close prompt instead, as closing would cancel the operation.
bool request_window_close(AppState& state);
// The close prompt's buttons.
void keep_running(AppState& state);
void cancel_and_close(AppState& state);

bool operation_running(const AppState& state);
// The administrator flag of the last good listing; nothing before the first.
std::optional<bool> admin_flag(const AppState& state);

// A context for drawing the current page.
PageContext page_context(AppState& state);

}  // namespace qm
