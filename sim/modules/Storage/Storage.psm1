# Stand-in for Windows' Storage module, plus the CIM class and COM objects the program uses, all
# working on the simulated machine named by QUILLMOOR_SIM_MACHINE. PowerShell loads it on the first
# call of one of its commands; the host's profile has already loaded the .NET stand-ins.

. $PSScriptRoot/State.ps1
. $PSScriptRoot/Objects.ps1
. $PSScriptRoot/Disks.ps1
. $PSScriptRoot/Partitions.ps1
. $PSScriptRoot/Volumes.ps1
. $PSScriptRoot/Cim.ps1
. $PSScriptRoot/Com.ps1
