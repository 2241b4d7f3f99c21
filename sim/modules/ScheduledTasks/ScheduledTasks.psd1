@{
    RootModule        = 'ScheduledTasks.psm1'
    ModuleVersion     = '1.0.0.0'
    GUID              = '3c7e9b1d-5a2f-4e8c-9d6b-0f1a2b3c4d5e'
    Description       = 'Stand-in for the ScheduledTasks module on the simulated Windows machine: the cmdlets the program uses, with tasks kept in state.json.'
    PowerShellVersion = '5.1'
    FunctionsToExport = @(
        'New-ScheduledTaskAction', 'New-ScheduledTaskTrigger', 'New-ScheduledTaskPrincipal',
        'New-ScheduledTaskSettingsSet', 'Register-ScheduledTask', 'Get-ScheduledTask',
        'Get-ScheduledTaskInfo', 'Unregister-ScheduledTask'
    )
    CmdletsToExport   = @()
    VariablesToExport = @()
    AliasesToExport   = @()
}
