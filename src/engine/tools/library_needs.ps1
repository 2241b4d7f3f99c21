# Run when the program is built: reads the engine's script files, in the order a job joins them,
# with PowerShell's parser, and writes what each engine function uses itself (commands, named
# parameters, CIM classes and methods, System32 tools) and which others it calls, as a table the
# job carries. A job's preflight then walks only its own body and follows the table, instead of
# walking the whole library each time it starts.
#   library_needs.ps1 <out file> <script file>...
param(
    [Parameter(Mandatory = $true, Position = 0)][string]$Out,
    [Parameter(ValueFromRemainingArguments = $true)][string[]]$Files
)
$ErrorActionPreference = 'Stop'

$preflight = $Files | Where-Object { (Split-Path -Leaf $_) -eq 'preflight.ps1' } | Select-Object -First 1
if (-not $preflight) { throw 'preflight.ps1 is not among the script files.' }
. $preflight

# As the job has them: no byte order mark, no CR, each file ending with a line feed.
$text = New-Object System.Text.StringBuilder
foreach ($f in $Files) {
    $t = [System.IO.File]::ReadAllText($f).TrimStart([char]0xFEFF).Replace("`r", '')
    if (-not $t.EndsWith("`n")) { $t += "`n" }
    [void]$text.Append($t)
}
$errors = $null
$tree = [System.Management.Automation.Language.Parser]::ParseInput($text.ToString(), [ref]$null, [ref]$errors)
if ($errors.Count -gt 0) {
    foreach ($e in $errors) { [Console]::Error.WriteLine("$($e.Extent.StartLineNumber): $($e.Message)") }
    exit 1
}
$table = Get-NeedTable $tree

function ConvertTo-Literal([string[]]$Items) {
    '@(' + (($Items | ForEach-Object { "'" + $_.Replace("'", "''") + "'" }) -join ', ') + ')'
}

$lines = New-Object System.Collections.Generic.List[string]
$lines.Add('# Made when the program was built, by PowerShell''s parser over the engine''s own functions:')
$lines.Add('# what each one uses itself and which others it calls. The preflight follows a job''s body')
$lines.Add('# through it. Needs are "kind|command|name|namespace".')
$lines.Add('$script:LibraryNeeds = @{')
foreach ($name in @($table.Keys | Sort-Object)) {
    $unit = $table[$name]
    $lines.Add("    '" + $name.Replace("'", "''") + "' = @{ Needs = " + (ConvertTo-Literal $unit.Needs) + '; Calls = ' + (ConvertTo-Literal $unit.Calls) + ' }')
}
$lines.Add('}')
$new = ($lines -join "`n") + "`n"
[System.IO.File]::WriteAllText($Out, $new, (New-Object System.Text.UTF8Encoding($false)))
