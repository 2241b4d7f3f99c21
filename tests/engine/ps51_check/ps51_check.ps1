# Parses PowerShell scripts with PowerShell's own parser and rejects what Windows PowerShell 5.1
# cannot run: parse errors, syntax that only PowerShell 7 has, and cmdlets or parameters that
# only PowerShell 6 and later have.
#
#   ps51_check.ps1 -Path <file or folder>...          check; exit 1 when anything is found
#   ps51_check.ps1 -Generator <program> -OutDir <dir> run the program with the folder, then check it
#   ps51_check.ps1 -SelfTest <folder>                 every file in <folder>/pwsh7_only must be
#                                                     rejected and every file in <folder>/ok passed
param(
    [string[]]$Path = @(),
    [string]$Generator = '',
    [string]$OutDir = '',
    [string]$SelfTest = ''
)
$ErrorActionPreference = 'Stop'

# Parameters that Windows PowerShell 5.1 does not know, by cmdlet.
$NewParameters = @{
    'ConvertTo-Json'   = @('AsArray', 'EnumsAsStrings', 'EscapeHandling')
    'ConvertFrom-Json' = @('AsHashtable', 'Depth', 'NoEnumerate', 'DateKind')
    'ForEach-Object'   = @('Parallel', 'ThrottleLimit', 'TimeoutSeconds', 'AsJob', 'UseNewRunspace')
    'Get-Content'      = @('AsByteStream')
    'Set-Content'      = @('AsByteStream')
    'Add-Content'      = @('AsByteStream')
    'Join-Path'        = @('AdditionalChildPath')
    'Split-Path'       = @('LeafBase', 'Extension')
    'Select-String'    = @('Raw', 'NoEmphasis')
    'Get-ChildItem'    = @('FollowSymlink')
    'Invoke-WebRequest' = @('SkipCertificateCheck', 'Authentication', 'Token', 'Resume', 'SkipHttpErrorCheck')
    'Start-Process'    = @('Environment')
}
$NewCommands = @('Join-String', 'Test-Json', 'Get-Error', 'Get-Uptime', 'ConvertFrom-Markdown',
                 'Remove-Alias', 'Get-PSHostProcessInfo')
# -Encoding names that 5.1 does not accept.
$NewEncodings = @('utf8NoBOM', 'utf8BOM', 'ansi')

function Find-Problems([string]$File) {
    $tokens = $null
    $errors = $null
    $text = [System.IO.File]::ReadAllText($File)
    $ast = [System.Management.Automation.Language.Parser]::ParseInput($text, [ref]$tokens, [ref]$errors)
    $found = New-Object System.Collections.Generic.List[string]
    $at = { param($extent) "$($File):$($extent.StartLineNumber)" }

    foreach ($e in $errors) { $found.Add("$(& $at $e.Extent): parse error: $($e.Message)") }

    $nodes = $ast.FindAll({ $true }, $true)
    foreach ($n in $nodes) {
        $kind = $n.GetType().Name
        $why = $null
        switch ($kind) {
            'TernaryExpressionAst' { $why = 'the ternary operator a ? b : c' }
            'PipelineChainAst' { $why = 'a pipeline chain (&& or ||)' }
            'BinaryExpressionAst' { if ("$($n.Operator)" -eq 'QuestionQuestion') { $why = 'the ?? operator' } }
            'AssignmentStatementAst' { if ("$($n.Operator)" -eq 'QuestionQuestionEquals') { $why = 'the ??= operator' } }
            'MemberExpressionAst' { if ($n.NullConditional) { $why = 'the ?. operator' } }
            'InvokeMemberExpressionAst' { if ($n.NullConditional) { $why = 'the ?. operator' } }
            'IndexExpressionAst' { if ($n.NullConditional) { $why = 'the ?[] operator' } }
            'ScriptBlockAst' { if ($null -ne $n.CleanBlock) { $why = 'a clean block' } }
            'CommandAst' {
                $name = $n.GetCommandName()
                if ($name) {
                    if ($NewCommands -contains $name) { $why = "the command $name" }
                    $banned = $null
                    foreach ($key in $NewParameters.Keys) { if ($key -eq $name) { $banned = $NewParameters[$key] } }
                    $elements = $n.CommandElements
                    for ($i = 1; $i -lt $elements.Count; $i++) {
                        $el = $elements[$i]
                        if ($el -isnot [System.Management.Automation.Language.CommandParameterAst]) { continue }
                        $p = $el.ParameterName
                        if ($banned -and $p.Length -ge 3) {
                            foreach ($b in $banned) {
                                if ($b.StartsWith($p, [System.StringComparison]::OrdinalIgnoreCase)) { $why = "$name -$b" }
                            }
                        }
                        if ($p -eq 'Encoding') {
                            $value = $el.Argument
                            if ($null -eq $value -and $i + 1 -lt $elements.Count) { $value = $elements[$i + 1] }
                            if ($value -is [System.Management.Automation.Language.StringConstantExpressionAst] -and
                                $NewEncodings -contains $value.Value) {
                                $why = "-Encoding $($value.Value)"
                            }
                        }
                    }
                }
            }
        }
        if ($why) { $found.Add("$(& $at $n.Extent): $why is not available in Windows PowerShell 5.1") }
    }

    foreach ($t in $tokens) {
        $expandable = "$($t.Kind)" -eq 'StringExpandable' -or "$($t.Kind)" -eq 'HereStringExpandable'
        if ($expandable -and $t.Text -match '`u\{') {
            $found.Add("$(& $at $t.Extent): the " + '`u{...}' + " escape is not available in Windows PowerShell 5.1")
        }
    }
    , $found
}

function Get-Scripts([string[]]$Paths) {
    foreach ($p in $Paths) {
        if (Test-Path -LiteralPath $p -PathType Container) {
            Get-ChildItem -LiteralPath $p -Filter '*.ps1' -File | Sort-Object Name | ForEach-Object { $_.FullName }
        } else {
            $p
        }
    }
}

if ($SelfTest) {
    $failed = 0
    foreach ($f in Get-Scripts @(Join-Path $SelfTest 'pwsh7_only')) {
        $problems = Find-Problems $f
        if ($problems.Count -eq 0) { Write-Output "NOT REJECTED: $f"; $failed++ }
        else { Write-Output "rejected as expected: $($problems[0])" }
    }
    foreach ($f in Get-Scripts @(Join-Path $SelfTest 'ok')) {
        $problems = Find-Problems $f
        if ($problems.Count -gt 0) { Write-Output "WRONGLY REJECTED: $($problems -join '; ')"; $failed++ }
        else { Write-Output "passed as expected: $f" }
    }
    if ($failed -gt 0) { exit 1 }
    exit 0
}

if ($Generator) {
    if (-not $OutDir) { throw '-Generator needs -OutDir.' }
    if (Test-Path -LiteralPath $OutDir) { Remove-Item -LiteralPath $OutDir -Recurse -Force }
    New-Item -ItemType Directory -Path $OutDir | Out-Null
    & $Generator $OutDir
    if ($LASTEXITCODE -ne 0) { throw "$Generator failed with exit code $LASTEXITCODE." }
    $Path += $OutDir
}

$files = @(Get-Scripts $Path)
if ($files.Count -eq 0) { Write-Output 'No scripts to check.'; exit 1 }
$total = 0
foreach ($f in $files) {
    $problems = Find-Problems $f
    foreach ($p in $problems) { Write-Output $p }
    $total += $problems.Count
}
Write-Output "$($files.Count) scripts checked, $total problems."
if ($total -gt 0) { exit 1 }
exit 0
