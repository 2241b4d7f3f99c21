@{
    RootModule        = 'Storage.psm1'
    ModuleVersion     = '2.0.0.0'
    GUID              = '6f1c2a8e-3b4d-4e5f-9a0b-1c2d3e4f5a6b'
    Description       = 'Stand-in for the Storage module on the simulated Windows machine (also CIM Win32_ShadowCopy and the COM stand-ins).'
    PowerShellVersion = '5.1'
    FunctionsToExport = @(
        'Get-Disk', 'Set-Disk', 'Clear-Disk', 'Initialize-Disk', 'Update-Disk', 'Update-HostStorageCache',
        'Get-Partition', 'New-Partition', 'Remove-Partition', 'Resize-Partition', 'Get-PartitionSupportedSize',
        'Set-Partition', 'Add-PartitionAccessPath', 'Remove-PartitionAccessPath',
        'Get-Volume', 'Set-Volume', 'Format-Volume', 'Repair-Volume', 'Optimize-Volume',
        'Get-CimInstance', 'Invoke-CimMethod', 'Remove-CimInstance', 'Get-CimClass',
        'New-SimComObject', 'New-SimLogicalPartition'
    )
    CmdletsToExport   = @()
    VariablesToExport = @()
    AliasesToExport   = @()
}
