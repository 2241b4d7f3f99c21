Get-Disk && Get-Volume
