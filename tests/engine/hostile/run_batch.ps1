# Runs many job files one after another in this one PowerShell, on the simulated machine the
# environment points at: starting pwsh once per job would make hundreds of texts take many minutes.
# A job file is run with the call operator, so the "exit" of its trailer ends only that file.
#
# The list is a JSON array of objects:
#   file     the job file to run
#   set      optional { disk, partition (0: the disk itself), field, value }: a field of the
#            machine's state written before the job (value travels as JSON, never as code)
#   keep     optional [ { from, to } ]: files copied after the job (the state, a shortcut)
#   after    optional: a script file run after the job (cleaning up for the next one)
# For every job it prints "@@BEGIN <n>", the job's own output lines (standard output as it is;
# anything else the job let out, errors included, as "STRAY <text>"), "PARSE <message>" for each
# error PowerShell's parser finds in the file, "CANARY" when the canary file appeared (it is then
# removed, so that the next job starts clean), then "@@END <n>".
param([string]$ListFile)

$ErrorActionPreference = 'Continue'
$list = @([System.IO.File]::ReadAllText($ListFile) | ConvertFrom-Json)
$storage = $null

for ($i = 0; $i -lt $list.Count; $i++) {
    $job = $list[$i]
    if ($null -ne $job.set) {
        if ($null -eq $storage) { $null = Get-Disk -Number 0; $storage = Get-Module Storage }
        & $storage {
            param($set)
            Update-SimState {
                param($s)
                $d = @($s.disks | Where-Object { $_.Number -eq $set.disk })[0]
                $o = $d
                if ($set.partition -gt 0) { $o = @($d.partitions)[$set.partition - 1] }
                $o.($set.field) = [string]$set.value
            }
        } $job.set
    }
    [Console]::Out.WriteLine("@@BEGIN $i")
    $errors = $null
    $tokens = $null
    [void][System.Management.Automation.Language.Parser]::ParseFile($job.file, [ref]$tokens, [ref]$errors)
    foreach ($e in @($errors)) {
        if ($null -ne $e) { [Console]::Out.WriteLine('PARSE ' + ($e.Message -replace '[\r\n]+', ' ')) }
    }
    try {
        & $job.file 2>&1 | Out-String -Stream -Width 500 | ForEach-Object {
            if ($_ -ne '') { [Console]::Out.WriteLine('STRAY ' + $_) }
        }
    } catch {
        [Console]::Out.WriteLine('STRAY ' + $_)
    }
    if (Test-Path -LiteralPath $env:QM_CANARY) {
        [Console]::Out.WriteLine('CANARY')
        Remove-Item -LiteralPath $env:QM_CANARY -Recurse -Force
    }
    [Console]::Out.WriteLine("@@END $i")
    foreach ($k in @($job.keep)) {
        if ($null -ne $k) { Copy-Item -LiteralPath $k.from -Destination $k.to -ErrorAction SilentlyContinue }
    }
    if ($null -ne $job.after) { & $job.after 2>&1 | Out-Null }
}
