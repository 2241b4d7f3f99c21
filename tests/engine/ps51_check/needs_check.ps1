# A job's preflight follows its body through the table of what each engine function needs, which
# the build made from the engine's script files. This check makes the same list the slow way, by
# PowerShell's parser over the whole job text, for every sample job, and fails on any difference:
# a table that drifted from the functions a job really carries would let a job start that cannot
# finish.
#
#   needs_check.ps1 -Generator <program> -OutDir <dir> -Preflight <preflight.ps1>
#   ... -Tamper    the same, after taking engine functions out of each job's table: passes only
#                  when the check catches the difference
param(
    [Parameter(Mandatory = $true)][string]$Generator,
    [Parameter(Mandatory = $true)][string]$OutDir,
    [Parameter(Mandatory = $true)][string]$Preflight,
    [switch]$Tamper
)
$ErrorActionPreference = 'Stop'
. $Preflight

if (Test-Path -LiteralPath $OutDir) { Remove-Item -LiteralPath $OutDir -Recurse -Force }
New-Item -ItemType Directory -Path $OutDir | Out-Null
& $Generator $OutDir | Out-Null
if ($LASTEXITCODE -ne 0) { throw "$Generator failed" }

function Get-NeedLines($Needs) {
    foreach ($n in $Needs) { "$($n.Kind)|$($n.Command)|$($n.Name)|$($n.Namespace)" }
}

$checked = 0
$failed = 0
foreach ($file in Get-ChildItem -LiteralPath $OutDir -Filter '*.ps1' | Sort-Object Name) {
    $root = [System.Management.Automation.Language.Parser]::ParseFile($file.FullName, [ref]$null, [ref]$null)
    $table = $null
    $block = $null
    foreach ($s in $root.EndBlock.Statements) {
        if ($s -is [System.Management.Automation.Language.AssignmentStatementAst] -and "$($s.Left)" -eq '$script:LibraryNeeds') {
            $table = $s.Right.Expression.SafeGetValue()
        }
        if ($s -is [System.Management.Automation.Language.TryStatementAst] -and $s.Body.Extent.Text -match '\bAssert-JobNeeds\b') { $block = $s }
    }
    if ($null -eq $block) { continue }
    if ($null -eq $table) { Write-Output "$($file.Name): the job carries no table of needs"; $failed++; continue }
    if ($Tamper) { $table.Remove('Copy-Files'); $table.Remove('Format-Part'); $table.Remove('Get-Part') }
    $slow = @(Get-NeedLines (Get-JobNeeds $root $block.Body @('Assert-JobNeeds')))
    $quick = @(Get-NeedLines (Get-JobNeeds $root $block.Body @('Assert-JobNeeds') $table))
    $checked++
    if (($slow -join "`n") -ne ($quick -join "`n")) {
        $failed++
        Write-Output "$($file.Name): the table gives another list than the job's text"
        foreach ($d in Compare-Object $slow $quick) { Write-Output "  $($d.SideIndicator) $($d.InputObject)" }
    }
}
Write-Output "$checked jobs checked, $failed differ"
if ($checked -eq 0) { exit 1 }
if ($Tamper) { if ($failed -eq 0) { exit 1 } else { exit 0 } }
if ($failed -gt 0) { exit 1 }
