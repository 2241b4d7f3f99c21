# "Check this PC": what this Windows is, and whether it has everything each kind of job needs.
# It changes nothing and needs no administrator rights. It runs after the engine library, so the
# preflight's own functions decide what a job needs. One fact a line, fields split by tabs:
#   WINDOWS <product name> <edition> <release> <version>
#   POWERSHELL <version> <edition>
#   ADMIN yes|no
#   STORAGE yes | no <message>
#   NEED <kind of job> <what> yes|no

function Write-CheckLine([string[]]$Fields) {
    # Tabs and line breaks inside a field would split it; blanks stand in for them.
    [Console]::Out.WriteLine((($Fields | ForEach-Object { "$_" -replace '[\t\r\n]+', ' ' }) -join "`t"))
}

# $Samples: tables with Kind and Body, the bodies of every kind of job.
function Write-WindowsCheck($Samples) {
    $product = ''
    $edition = ''
    $release = ''
    $version = [Environment]::OSVersion.Version.ToString()
    try {
        $cv = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion' -ErrorAction Stop
        $product = "$($cv.ProductName)"
        $edition = "$($cv.EditionID)"
        $release = "$($cv.DisplayVersion)"
        if ("$($cv.CurrentBuild)" -ne '') { $version = "$($cv.CurrentMajorVersionNumber).$($cv.CurrentMinorVersionNumber).$($cv.CurrentBuild).$($cv.UBR)" }
    } catch {}
    Write-CheckLine @('WINDOWS', $product, $edition, $release, $version)
    Write-CheckLine @('POWERSHELL', $PSVersionTable.PSVersion.ToString(), "$($PSVersionTable.PSEdition)")
    $admin = 'no'
    try {
        if (([Security.Principal.WindowsPrincipal][Security.Principal.WindowsIdentity]::GetCurrent()).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)) { $admin = 'yes' }
    } catch {}
    Write-CheckLine @('ADMIN', $admin)
    try {
        Import-Module Storage -ErrorAction Stop
        Write-CheckLine @('STORAGE', 'yes')
    } catch {
        Write-CheckLine @('STORAGE', 'no', "$($_.Exception.Message)")
    }
    # The library's own definitions, where the bodies' calls lead.
    $root = (Get-Command Assert-JobNeeds).ScriptBlock.Ast
    while ($null -ne $root.Parent) { $root = $root.Parent }
    $kinds = New-Object System.Collections.ArrayList
    $bodies = @{}
    foreach ($s in $Samples) {
        if (-not $bodies.ContainsKey($s.Kind)) { [void]$kinds.Add($s.Kind); $bodies[$s.Kind] = @() }
        $bodies[$s.Kind] += [System.Management.Automation.Language.Parser]::ParseInput($s.Body, [ref]$null, [ref]$null)
    }
    foreach ($kind in $kinds) {
        $checked = Test-JobNeeds (Get-JobNeeds $root $bodies[$kind] @('Assert-JobNeeds') $script:LibraryNeeds)
        foreach ($n in $checked) {
            Write-CheckLine @('NEED', $kind, (Get-JobNeedText $n), $(if ($n.Found) { 'yes' } else { 'no' }))
        }
    }
}
