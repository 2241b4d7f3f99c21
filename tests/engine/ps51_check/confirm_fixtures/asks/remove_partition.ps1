# A destructive Storage cmdlet called without -Confirm:$false.
Remove-Partition -DiskNumber 1 -PartitionNumber 2
