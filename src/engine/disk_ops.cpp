#include "engine/disk_ops.h"

#include "common/text.h"
#include "engine/identity_guard.h"

namespace qm {
namespace {

std::string num(std::uint32_t value) { return std::to_string(value); }

// Erase and convert stop here, before changing anything, on the disk Windows runs from.
std::string refuse_critical_disk_line() {
    return "if ($d.IsBoot -or $d.IsSystem) { throw 'Operation not supported on a critical disk.' }\n";
}

// Windows clears, initialises and converts only a disk that is online and writable; the disk
// copy brings its target there the same way (Enable-DiskWrites).
std::string enable_writes_line(const std::string& d) { return "Enable-DiskWrites " + d + "\n"; }

}  // namespace

std::string_view disk_style_text(DiskStyle style) { return style == DiskStyle::Mbr ? "MBR" : "GPT"; }

std::string erase_disk_title(const EraseDiskRequest& r) { return "Erasing disk " + num(r.disk); }

std::string erase_disk_script(const EraseDiskRequest& r) {
    const std::string d = num(r.disk);
    std::string s = disk_guard_line(r.disk, r.seen);
    s += "Step 'Preparing to erase disk " + d + " ...'\n";
    s += "$d = Get-Disk -Number " + d + "\n";
    s += refuse_critical_disk_line();
    s += enable_writes_line(d);
    if (r.zero_fill) {
        // Zero filling overwrites the whole disk whatever its style. Clear-Disk works only on an
        // initialised disk, so a RAW one (perhaps quickly erased before) is initialised first.
        s += "if ((Style-Of $d) -eq 'RAW') { Initialize-Disk -Number " + d +
             " -PartitionStyle GPT -Confirm:$false }\n";
        s += "Step 'Erasing the disk...'\n";
        // Through the cmdlet where it has -ZeroOutEntireDisk, the MSFT_Disk Clear method
        // elsewhere, with progress read from the disk's write counter (zero_fill.ps1).
        s += "Clear-DiskWithZeros " + d + "\n";
    } else {
        // A disk that is not initialized has nothing to clear.
        s += "if ((Style-Of $d) -ne 'RAW') { Step 'Erasing the disk...'; Clear-Disk -Number " + d +
             " -RemoveData -RemoveOEM -Confirm:$false }\n";
    }
    s += "Ok 'Successfully erased the target disk'\n";
    if (r.initialize) {
        s += "Step 'Initializing the disk...'\n";
        s += "Initialize-Disk -Number " + d + " -PartitionStyle " +
             std::string(disk_style_text(r.style)) + " -Confirm:$false\n";
        s += "Ok 'Successfully initialized the target disk'\n";
    }
    s += "$script:Done = 'Disk " + d + " was erased.'\n";
    return s;
}

DiskStyle convert_target_style(std::string_view current_style) {
    return ascii_iequals(current_style, "GPT") ? DiskStyle::Mbr : DiskStyle::Gpt;
}

std::string convert_disk_title(std::uint32_t disk, DiskStyle to) {
    return "Converting disk " + num(disk) + " to " + std::string(disk_style_text(to));
}

std::string convert_disk_script(std::uint32_t disk, DiskStyle to, const DiskIdentity& seen) {
    const std::string d = num(disk);
    const std::string style(disk_style_text(to));
    std::string s = disk_guard_line(disk, seen);
    s += "Step 'Converting disk " + d + " to " + style + " ...'\n";
    s += "$d = Get-Disk -Number " + d + "\n";
    s += refuse_critical_disk_line();
    s += enable_writes_line(d);
    s += "if ((Style-Of $d) -eq 'RAW') { Initialize-Disk -Number " + d + " -PartitionStyle " +
         style + " -Confirm:$false }\n";
    s += "else {\n";
    // Only a Microsoft reserved partition may be on the disk; on MBR every partition counts.
    s += "  if (@(Get-Partition -DiskNumber " + d +
         " -ErrorAction SilentlyContinue | Where-Object { \"$($_.GptType)\" -ne $MSR }).Count -gt "
         "0) { throw 'Cannot convert the style of a disk with data or other known partitions on "
         "it.' }\n";
    s += "  Set-Disk -Number " + d + " -PartitionStyle " + style + "\n";
    s += "}\n";
    s += "Ok \"Successfully converted the disk's partition style.\"\n";
    s += "$script:Done = 'Disk " + d + " now uses " + style + ".'\n";
    return s;
}

std::string eject_disk_title(std::uint32_t disk) { return "Ejecting disk " + num(disk); }

std::string eject_disk_script(std::uint32_t disk, const std::vector<DriveLetter>& letters,
                              const DiskIdentity& seen) {
    std::string s = disk_guard_line(disk, seen);
    s += "Step 'Ejecting the selected disk...'\n";
    s += "$sh = New-Object -ComObject Shell.Application\n";
    // Namespace 17 is the computer's drives folder; a failed eject shows in the next listing.
    for (DriveLetter letter : letters) {
        s += "try { $sh.Namespace(17).ParseName('" + std::string(1, letter.value()) +
             ":').InvokeVerb('Eject') } catch {}\n";
    }
    s += "Start-Sleep -Seconds 2\n";
    // The verb reports nothing, and Windows refuses it quietly for a fixed disk or a volume in
    // use: only a disk none of whose letters still answers is safe to remove. A card reader keeps
    // its letter with no media in it, so a letter counts only while it has a volume of some size.
    s += "$left = @(";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        s += std::string(i ? ", " : "") + "'" + std::string(1, letters[i].value()) + "'";
    }
    s += ") | Where-Object { $v = Get-Volume -DriveLetter $_ -ErrorAction SilentlyContinue; "
         "($null -ne $v -and [uint64]$v.Size -gt 0) -or (Test-Path -LiteralPath ($_ + ':\\')) }\n";
    s += "if (@($left).Count -gt 0) { throw ('Disk " + num(disk) +
         " is not safe to remove yet: Windows still shows ' + ((@($left) | ForEach-Object { $_ + ':' }) "
         "-join ', ') + '. Close any files that are open on it and try again.') }\n";
    s += "$script:Done = 'Disk " + num(disk) + " was ejected. You can now remove it safely.'\n";
    return s;
}

}  // namespace qm
