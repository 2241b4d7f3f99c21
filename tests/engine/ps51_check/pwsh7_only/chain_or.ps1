Get-Disk || Get-Volume
