# Near misses that Windows PowerShell 5.1 runs fine.
$a = $null
if ($a -eq $null) { $b = 1 } else { $b = 2 }
$c = if ($b -gt 1) { 'x' } else { 'y' }
$d = '`u{2018} in single quotes is just text ?? && ||'
$e = "$($a)? and `$x ?. text"
$f = @{ Depth = 4 } | ConvertTo-Json -Depth 4 -Compress
Set-Content -LiteralPath x -Value 1 -Encoding ASCII
Get-Disk | Where-Object { $_.IsBoot -or $_.IsSystem } | ForEach-Object { $_.Number }
$g = @(1, 2)[0]
$h = $g.ToString()
