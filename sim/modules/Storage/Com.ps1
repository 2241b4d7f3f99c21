# Stand-ins for the COM objects the program creates: WScript.Shell (shortcuts) and
# Shell.Application (the Eject verb).

# Called by the New-Object proxy of the host's profile for -ComObject.
function New-SimComObject([string]$ProgId) {
    switch ($ProgId) {
        'WScript.Shell' { New-SimWScriptShell }
        'Shell.Application' { New-SimShellApplication }
        default { $null }
    }
}

function New-SimWScriptShell {
    $o = [pscustomobject]@{ PSTypeName = 'System.__ComObject#{41904400-be18-11d3-a28b-00104bd35090}' }
    $o | Add-Member ScriptMethod CreateShortcut { param([string]$PathLink) New-SimShortcut $PathLink }
    $o | Add-Member ScriptMethod ExpandEnvironmentStrings { param([string]$Src) [System.Environment]::ExpandEnvironmentVariables($Src) }
    $o
}

$script:ShortcutFields = 'TargetPath', 'Arguments', 'WorkingDirectory', 'IconLocation', 'Description', 'Hotkey', 'WindowStyle', 'RelativePath'

# A shortcut is saved as a small JSON file that records the properties that were set.
function New-SimShortcut([string]$PathLink) {
    if ($PathLink -notmatch '\.(lnk|url)$') { throw 'The shortcut pathname must end with .lnk or .url.' }
    $full = Resolve-SimPath $PathLink
    if (-not $full) { $full = $PathLink }
    $o = [pscustomobject][ordered]@{
        PSTypeName = 'System.__ComObject#{f935dc23-1cf0-11d0-adb9-00c04fd58a0b}'
        FullName = $full; TargetPath = ''; Arguments = ''; WorkingDirectory = ''; IconLocation = ',0'
        Description = ''; Hotkey = ''; WindowStyle = 1; RelativePath = ''
    }
    if ([System.IO.File]::Exists($full)) {
        try {
            $old = ConvertFrom-Json ([System.IO.File]::ReadAllText($full))
            foreach ($f in $script:ShortcutFields) { if ($old.PSObject.Properties[$f]) { $o.$f = $old.$f } }
        } catch { }
    }
    $o | Add-Member ScriptMethod Save {
        $rec = [ordered]@{ kind = 'Quillmoor stand-in shortcut' }
        foreach ($f in $script:ShortcutFields) { $rec[$f] = $this.$f }
        $dir = [System.IO.Path]::GetDirectoryName($this.FullName)
        if (-not $dir -or -not [System.IO.Directory]::Exists($dir)) { throw "Unable to save shortcut ""$($this.FullName)""." }
        [System.IO.File]::WriteAllText($this.FullName, (ConvertTo-Json -InputObject ([pscustomobject]$rec)))
    }
    $o
}

function New-SimShellApplication {
    $o = [pscustomobject]@{ PSTypeName = 'System.__ComObject#{286e6f1b-7113-4355-9562-96b7e9d64c54}' }
    $o | Add-Member ScriptMethod Namespace {
        param($vDir)
        $f = [pscustomobject]@{ Self = $vDir; Title = $(if ("$vDir" -eq '17') { 'This PC' } else { "$vDir" }) }
        $f | Add-Member ScriptMethod ParseName {
            param([string]$Name)
            if ("$($this.Self)" -ne '17') { return $null }
            if ($Name -notmatch '^([A-Za-z]):\\?$') { return $null }
            $letter = $Matches[1].ToUpperInvariant()
            if (-not ((Get-SimUsedLetters (Get-SimState)).ContainsKey($letter))) { return $null }
            $item = [pscustomobject]@{ Name = "$($letter):"; Path = "$($letter):\"; Letter = $letter }
            $item | Add-Member ScriptMethod InvokeVerb { param([string]$Verb) Invoke-SimShellVerb $this.Letter $Verb }
            $item
        }
        $f
    }
    $o
}

# The shell's Eject verb takes a removable disk's media away: the disk stays, with no media.
function Invoke-SimShellVerb([string]$Letter, [string]$Verb) {
    $done = Update-SimState {
        param($s)
        $ref = Find-SimPartitionByLetter $s $Letter
        $d = $ref.Disk
        $ejectable = $Verb -eq 'Eject' -and ($d.Removable -or @('USB', 'SD', 'MMC') -contains "$($d.BusType)")
        if ($ejectable) {
            $d | Add-Member -NotePropertyName ejected_media -NotePropertyValue ([pscustomobject]@{
                Size = $d.Size; PartitionStyle = $d.PartitionStyle; Guid = $d.Guid; Signature = $d.Signature; partitions = @($d.partitions) }) -Force
            $d.partitions = @()
            $d.Size = 0
            $d.PartitionStyle = 'RAW'
            $d.Guid = $null
            $d.Signature = $null
            $d.OperationalStatus = 'No Media'
        }
        [pscustomobject]@{ disk = [int]$d.Number; done = [bool]$ejectable }
    }
    Add-SimRecord 'shell_verbs' @{ verb = $Verb; drive = "$($Letter):"; disk = $done.disk; done = $done.done }
}
