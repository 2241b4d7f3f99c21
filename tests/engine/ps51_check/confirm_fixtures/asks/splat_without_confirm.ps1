# A splatted call whose table leaves Confirm out.
$fv = @{ FileSystem = 'NTFS'; Force = $true }
Get-Partition -DiskNumber 1 -PartitionNumber 2 | Format-Volume @fv
