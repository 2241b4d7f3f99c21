# Script text run in a runspace of its own is checked too.
$script:Work = @'
param([int]$D)
Initialize-Disk -Number $D -PartitionStyle GPT
'@
