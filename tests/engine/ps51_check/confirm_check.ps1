# Jobs run with -NonInteractive, where a confirmation prompt is an error, and whether a cmdlet
# prompts depends on a ConfirmImpact that Microsoft's reference pages do not give. So every call of
# a command that can ask (one with a Confirm parameter, as Get-Command reports it in this session:
# run it in the stand-in host so that the Storage commands are the stand-in's) must say
# -Confirm:$false, directly or in a splatted table. Parsed with PowerShell's own parser; script
# text kept in a here-string (run in a runspace of its own) is parsed too.
#
#   confirm_check.ps1 -Generator <program> -OutDir <dir>   write the sample jobs, then check them
#   confirm_check.ps1 -SelfTest <folder>                   every file in <folder>/asks must be
#                                                          rejected and every file in <folder>/ok passed
param(
    [string]$Generator = '',
    [string]$OutDir = '',
    [string]$SelfTest = ''
)
$ErrorActionPreference = 'Stop'

function Get-ParsedScripts([string]$Text) {
    $ast = [System.Management.Automation.Language.Parser]::ParseInput($Text, [ref]$null, [ref]$null)
    $ast
    $strings = $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.StringConstantExpressionAst] -and
            "$($n.StringConstantType)" -eq 'SingleQuotedHereString' }, $true)
    foreach ($s in $strings) {
        $errors = $null
        $inner = [System.Management.Automation.Language.Parser]::ParseInput($s.Value, [ref]$null, [ref]$errors)
        if ($errors.Count -eq 0) { $inner }
    }
}

function Test-FalseArgument($Ast) {
    $Ast -is [System.Management.Automation.Language.VariableExpressionAst] -and $Ast.VariablePath.UserPath -eq 'false'
}

# True when the splatted table $Name, as assigned in the enclosing script block, holds Confirm = $false.
function Test-SplatConfirmOff($Command, [string]$Name) {
    $scope = $Command.Parent
    while ($null -ne $scope -and $scope -isnot [System.Management.Automation.Language.ScriptBlockAst]) { $scope = $scope.Parent }
    $assignments = $scope.FindAll({ param($n) $n -is [System.Management.Automation.Language.AssignmentStatementAst] -and
            $n.Left -is [System.Management.Automation.Language.VariableExpressionAst] -and $n.Left.VariablePath.UserPath -eq $Name }, $true)
    foreach ($a in $assignments) {
        $table = $a.Right.Find({ param($n) $n -is [System.Management.Automation.Language.HashtableAst] }, $true)
        if ($null -eq $table) { continue }
        foreach ($pair in $table.KeyValuePairs) {
            if ("$($pair.Item1.Value)" -eq 'Confirm') {
                $value = $pair.Item2.Find({ param($n) $n -is [System.Management.Automation.Language.VariableExpressionAst] }, $true)
                if (Test-FalseArgument $value) { return $true }
            }
        }
    }
    $false
}

function Test-ConfirmOff($Command) {
    foreach ($el in $Command.CommandElements) {
        if ($el -is [System.Management.Automation.Language.CommandParameterAst] -and $el.ParameterName -eq 'Confirm' -and
            (Test-FalseArgument $el.Argument)) { return $true }
        if ($el -is [System.Management.Automation.Language.VariableExpressionAst] -and $el.Splatted -and
            (Test-SplatConfirmOff $Command $el.VariablePath.UserPath)) { return $true }
    }
    $false
}

$script:CanAsk = @{}
function Test-CanAsk([string]$Name) {
    if (-not $script:CanAsk.ContainsKey($Name)) {
        $cmd = Get-Command -Name $Name -ErrorAction SilentlyContinue | Select-Object -First 1
        $can = $null -ne $cmd -and $cmd.Parameters.ContainsKey('Confirm')
        # PowerShell's own compiled cmdlets publish their ConfirmImpact; one of Low (ForEach-Object)
        # asks only when $ConfirmPreference is Low, which no job sets. The Storage cmdlets are
        # functions here and CIM-based on Windows, and their impact is not published: they count.
        if ($can -and $cmd -is [System.Management.Automation.CmdletInfo] -and $null -ne $cmd.ImplementingType) {
            $binding = [System.Attribute]::GetCustomAttribute($cmd.ImplementingType, [System.Management.Automation.CmdletAttribute])
            if ($null -ne $binding -and "$($binding.ConfirmImpact)" -eq 'Low') { $can = $false }
        }
        $script:CanAsk[$Name] = $can
    }
    $script:CanAsk[$Name]
}

function Find-Problems([string]$File) {
    $found = New-Object System.Collections.Generic.List[string]
    foreach ($ast in Get-ParsedScripts ([System.IO.File]::ReadAllText($File))) {
        $own = @{}
        foreach ($f in $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true)) { $own[$f.Name] = $true }
        foreach ($c in $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.CommandAst] }, $true)) {
            $name = $c.GetCommandName()
            if (-not $name -or $own.ContainsKey($name) -or -not (Test-CanAsk $name)) { continue }
            if (-not (Test-ConfirmOff $c)) {
                $found.Add("$($File):$($c.Extent.StartLineNumber): $name can ask for confirmation; pass -Confirm:`$false: $($c.Extent.Text)")
            }
        }
    }
    , $found
}

function Get-Scripts([string]$Folder) {
    Get-ChildItem -LiteralPath $Folder -Filter '*.ps1' -File | Sort-Object Name | ForEach-Object { $_.FullName }
}

if ($SelfTest) {
    $failed = 0
    foreach ($f in Get-Scripts (Join-Path $SelfTest 'asks')) {
        $problems = Find-Problems $f
        if ($problems.Count -eq 0) { Write-Output "NOT REJECTED: $f"; $failed++ } else { Write-Output "rejected as expected: $($problems[0])" }
    }
    foreach ($f in Get-Scripts (Join-Path $SelfTest 'ok')) {
        $problems = Find-Problems $f
        if ($problems.Count -gt 0) { Write-Output "WRONGLY REJECTED: $($problems -join '; ')"; $failed++ } else { Write-Output "passed as expected: $f" }
    }
    if ($failed -gt 0) { exit 1 }
    exit 0
}

if (-not $Generator -or -not $OutDir) { throw 'Give -Generator and -OutDir, or -SelfTest.' }
if (Test-Path -LiteralPath $OutDir) { Remove-Item -LiteralPath $OutDir -Recurse -Force }
New-Item -ItemType Directory -Path $OutDir | Out-Null
& $Generator $OutDir | Out-Null
if ($LASTEXITCODE -ne 0) { throw "$Generator failed with exit code $LASTEXITCODE." }
$files = @(Get-Scripts $OutDir)
$total = 0
foreach ($f in $files) {
    $problems = Find-Problems $f
    foreach ($p in $problems) { Write-Output $p }
    $total += $problems.Count
}
Write-Output "$($files.Count) scripts checked, $total calls that can ask for confirmation without -Confirm:`$false."
if ($total -gt 0) { exit 1 }
exit 0
