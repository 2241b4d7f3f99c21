#include "engine/disk_copy.h"

#include "common/powershell_text.h"
#include "engine/identity_guard.h"

namespace qm {

std::string disk_copy_title(std::uint32_t source_disk, std::uint32_t target_disk) {
    return "Copying disk " + std::to_string(source_disk) + " to disk " +
           std::to_string(target_disk);
}

std::string plan_row_text(const PlanEntry& e) {
    // Max stays $false: every row carries an explicit size, so the engine never has to guess.
    std::string row = "  [pscustomobject]@{ ";
    row += "N = " + std::to_string(e.source_number);
    row += "; Offset = [uint64]" + std::to_string(e.offset_mb * BYTES_PER_MB);
    row += "; Size = [uint64]" + std::to_string(e.size_mb * BYTES_PER_MB);
    row += "; Max = $false";
    row += "; Role = " + quote_for_powershell(e.role);
    row += "; Fs = " + quote_for_powershell(e.fs);
    row += "; Label = " + quote_for_powershell(e.label);
    row += "; Active = " + powershell_bool(e.active);
    row += "; Hidden = " + powershell_bool(e.hidden);
    row += "; Copy = " + powershell_bool(e.copy && e.source_number != 0);
    row += "; Used = [double]" + std::to_string(e.used_bytes);
    row += " }";
    return row;
}

std::string disk_copy_body(const DiskCopyRequest& r) {
    std::string body = disk_guard_line(r.target_disk, r.target_seen) +
                       disk_guard_line(r.source_disk, r.source_seen);
    body += "$Plan = @(\n";
    for (const PlanEntry& e : r.plan) body += plan_row_text(e) + "\n";
    body += ")\n";
    body += "Invoke-Quillmoor " + std::to_string(r.source_disk) + " " +
            std::to_string(r.target_disk) + " " + quote_for_powershell(r.style) + " $Plan " +
            powershell_bool(r.bootable) + " " + powershell_bool(r.shutdown) + " " +
            powershell_bool(r.snap) + " " + powershell_bool(r.full) + "\n";
    return body;
}

}  // namespace qm
