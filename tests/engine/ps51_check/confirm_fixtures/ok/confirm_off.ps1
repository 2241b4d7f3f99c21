Remove-Partition -DiskNumber 1 -PartitionNumber 2 -Confirm:$false
$fv = @{ FileSystem = 'NTFS'; Force = $true; Confirm = $false }
Get-Partition -DiskNumber 1 -PartitionNumber 2 | Format-Volume @fv
Get-Disk -Number 1
