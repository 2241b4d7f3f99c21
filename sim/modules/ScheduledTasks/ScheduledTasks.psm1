# Stand-in for Windows' ScheduledTasks module: only the cmdlets the program's jobs use, working on
# the simulated machine's state.json ("scheduled_tasks"). On Windows these cmdlets are CIM-based
# (the module's MSFT_ScheduledTask_v1.0.cdxml and friends, namespace Root/Microsoft/Windows/
# TaskScheduler); their objects carry the MSFT_* class names and property names given in
# Microsoft's ScheduledTasks module reference (learn.microsoft.com/powershell/module/scheduledtasks)
# and the Task Scheduler schema (learn.microsoft.com/windows/win32/taskschd).
#
# Task Scheduler runs nothing here by itself: sim/run-task runs a registered task's action the way
# the service would, for tests.

# The machine's state (reading, locked changes, faults, administrator check) is the Storage
# stand-in's: one machine, one state file.
. ([System.IO.Path]::Combine($PSScriptRoot, '..', 'Storage', 'State.ps1'))

$script:Ns = 'Microsoft.Management.Infrastructure.CimInstance#Root/Microsoft/Windows/TaskScheduler/'

# "Task Scheduler Error and Success Constants": SCHED_S_TASK_HAS_NOT_RUN (0x00041303) is what
# LastTaskResult holds until a task first runs, SCHED_S_TASK_RUNNING (0x00041301) while it runs.
$script:HasNotRun = [uint32]267011
# A task that has never run reports LastRunTime 1999-11-30 00:00:00 (seen on Windows; the value
# is not documented, so the program must not depend on it: it goes by LastTaskResult).
$script:NeverRun = [datetime]::new(1999, 11, 30, 0, 0, 0)

# WeeklyTrigger.DaysOfWeek (Task Scheduler scripting reference): Sunday 1, Monday 2, Tuesday 4,
# Wednesday 8, Thursday 16, Friday 32, Saturday 64.
function Get-SimDayBit([System.DayOfWeek]$Day) { [uint16](1 -shl [int]$Day) }

function Write-SimTaskError($Cmdlet, [string]$Message, [string]$Category, [string]$Command) {
    # The ScheduledTasks cmdlets are CIM cmdlets: their errors carry no "Activity ID" line.
    $ex = [Microsoft.PowerShell.Commands.WriteErrorException]::new($Message)
    $cat = [System.Management.Automation.ErrorCategory]::InvalidOperation
    [void][System.Enum]::TryParse([System.Management.Automation.ErrorCategory], $Category, $true, [ref]$cat)
    $Cmdlet.WriteError([System.Management.Automation.ErrorRecord]::new($ex, "HRESULT,$Command", $cat, $null))
}

# A cmdlet fault set with sim/fault (cmdlet <Name> <message>) makes it fail, as for Storage.
function Test-SimTaskFault($Cmdlet, [string]$Name) {
    $f = Get-SimFault 'cmdlets'
    if ($null -ne $f -and $f.PSObject.Properties[$Name]) {
        Write-SimTaskError $Cmdlet ([string]$f.$Name) 'InvalidOperation' $Name
        return $true
    }
    $false
}

# Task paths as Task Scheduler writes them: a folder path that starts and ends with "\".
function Get-SimTaskFolder([string]$Path) {
    if ([string]::IsNullOrEmpty($Path)) { return '\' }
    $p = $Path
    if (-not $p.StartsWith('\')) { $p = '\' + $p }
    if (-not $p.EndsWith('\')) { $p = $p + '\' }
    $p
}

# pwsh's ConvertFrom-Json turns texts that look like ISO dates into DateTime; Windows PowerShell
# 5.1 does not. Dates are kept as texts in the schema's form either way.
function Get-SimDateText($Value) {
    if ($Value -is [datetime]) { return $Value.ToString('yyyy-MM-ddTHH:mm:ss', [cultureinfo]::InvariantCulture) }
    "$Value"
}

# Run times in state.json: local time, "yyyy-MM-dd HH:mm:ss" (a blank, so no JSON reader takes it
# for a date).
function Get-SimRunTimeText([datetime]$Time) { $Time.ToString('yyyy-MM-dd HH:mm:ss', [cultureinfo]::InvariantCulture) }

function Get-SimTasks { @((Get-SimState).scheduled_tasks | Where-Object { $null -ne $_ }) }

# ---- the objects ----------------------------------------------------------------------------

function New-ScheduledTaskAction {
    [CmdletBinding()]
    param(
        [Parameter(Mandatory, Position = 0)] [string] $Execute,
        [Parameter(Position = 1)] [string] $Argument,
        [Parameter(Position = 2)] [string] $WorkingDirectory,
        [string] $Id
    )
    # MSFT_TaskExecAction: Id, Arguments, Execute, WorkingDirectory (the parameter is -Argument,
    # the property Arguments).
    [pscustomobject][ordered]@{
        PSTypeName       = $script:Ns + 'MSFT_TaskExecAction'
        Id               = $(if ($Id) { $Id } else { $null })
        Arguments        = $(if ($PSBoundParameters.ContainsKey('Argument')) { $Argument } else { $null })
        Execute          = $Execute
        WorkingDirectory = $(if ($PSBoundParameters.ContainsKey('WorkingDirectory')) { $WorkingDirectory } else { $null })
    }
}

function New-ScheduledTaskTrigger {
    [CmdletBinding()]
    param(
        [Parameter(ParameterSetName = 'Daily', Mandatory)] [switch] $Daily,
        [Parameter(ParameterSetName = 'Daily')] [uint32] $DaysInterval = 1,
        [Parameter(ParameterSetName = 'Weekly', Mandatory)] [switch] $Weekly,
        [Parameter(ParameterSetName = 'Weekly', Mandatory)] [System.DayOfWeek[]] $DaysOfWeek,
        [Parameter(ParameterSetName = 'Weekly')] [uint32] $WeeksInterval = 1,
        [Parameter(Mandatory)] [datetime] $At,
        [timespan] $RandomDelay
    )
    # StartBoundary is the trigger's first time, in the schema's date-time form
    # ("2005-01-01T08:00:00" in the CalendarTrigger examples). DaysInterval 1..365 (ScheduleByDay),
    # WeeksInterval 1..52 (ScheduleByWeek).
    $o = [ordered]@{
        PSTypeName         = $script:Ns + 'MSFT_Task' + $PSCmdlet.ParameterSetName + 'Trigger'
        Enabled            = $true
        EndBoundary        = $null
        ExecutionTimeLimit = $null
        Id                 = $null
        Repetition         = $null
        StartBoundary      = $At.ToString('yyyy-MM-ddTHH:mm:ss', [cultureinfo]::InvariantCulture)
        RandomDelay        = $(if ($PSBoundParameters.ContainsKey('RandomDelay')) { [System.Xml.XmlConvert]::ToString($RandomDelay) } else { $null })
    }
    if ($Daily) {
        if ($DaysInterval -lt 1 -or $DaysInterval -gt 365) { throw 'The parameter is incorrect.' }
        $o['DaysInterval'] = [uint16]$DaysInterval
    } else {
        if ($WeeksInterval -lt 1 -or $WeeksInterval -gt 52) { throw 'The parameter is incorrect.' }
        $mask = [uint16]0
        foreach ($d in $DaysOfWeek) { $mask = $mask -bor (Get-SimDayBit $d) }
        $o['DaysOfWeek'] = $mask
        $o['WeeksInterval'] = [uint16]$WeeksInterval
    }
    [pscustomobject]$o
}

function New-ScheduledTaskPrincipal {
    [CmdletBinding(DefaultParameterSetName = 'User')]
    param(
        [Parameter(ParameterSetName = 'User', Mandatory, Position = 0)] [string] $UserId,
        [Parameter(ParameterSetName = 'User')]
        [ValidateSet('None', 'Password', 'S4U', 'Interactive', 'Group', 'ServiceAccount', 'InteractiveOrPassword')]
        [string] $LogonType = 'Interactive',
        [Parameter(ParameterSetName = 'Group', Mandatory)] [string] $GroupId,
        [ValidateSet('Limited', 'Highest')] [string] $RunLevel = 'Limited',
        [string] $Id = 'Author'
    )
    # MSFT_TaskPrincipal2. LogonType names the TASK_LOGON_TYPE values: S4U runs the task "whether
    # the user is logged on or not" without storing a password (no network or encrypted files);
    # ServiceAccount is for SYSTEM, LOCAL SERVICE and NETWORK SERVICE.
    [pscustomobject][ordered]@{
        PSTypeName          = $script:Ns + 'MSFT_TaskPrincipal2'
        DisplayName         = $null
        GroupId             = $(if ($GroupId) { $GroupId } else { $null })
        Id                  = $Id
        LogonType           = $(if ($GroupId) { 'Group' } else { $LogonType })
        RunLevel            = $RunLevel
        UserId              = $(if ($UserId) { $UserId } else { $null })
        ProcessTokenSidType = 'Default'
        RequiredPrivilege   = $null
    }
}

function New-ScheduledTaskSettingsSet {
    [CmdletBinding()]
    param(
        [switch] $AllowStartIfOnBatteries,
        [switch] $DontStopIfGoingOnBatteries,
        [switch] $StartWhenAvailable,
        [switch] $WakeToRun,
        [switch] $Hidden,
        [timespan] $ExecutionTimeLimit,
        [ValidateSet('Parallel', 'Queue', 'IgnoreNew', 'StopExisting')] [string] $MultipleInstances = 'IgnoreNew'
    )
    # MSFT_TaskSettings3, with the schema's defaults: no start on batteries, stop when going on
    # batteries, 72 hours' time limit (PT72H), a new instance is ignored while one runs.
    [pscustomobject][ordered]@{
        PSTypeName                 = $script:Ns + 'MSFT_TaskSettings3'
        DisallowStartIfOnBatteries = -not $AllowStartIfOnBatteries
        StopIfGoingOnBatteries     = -not $DontStopIfGoingOnBatteries
        StartWhenAvailable         = [bool]$StartWhenAvailable
        WakeToRun                  = [bool]$WakeToRun
        Hidden                     = [bool]$Hidden
        ExecutionTimeLimit         = $(if ($PSBoundParameters.ContainsKey('ExecutionTimeLimit')) { [System.Xml.XmlConvert]::ToString($ExecutionTimeLimit) } else { 'PT72H' })
        MultipleInstances          = $MultipleInstances
        Enabled                    = $true
    }
}

# A task as state.json keeps it, made into MSFT_ScheduledTask.
function ConvertTo-SimTask($t) {
    $actions = @($t.Actions | ForEach-Object {
        $a = [ordered]@{ PSTypeName = $script:Ns + 'MSFT_TaskExecAction' }
        foreach ($p in $_.PSObject.Properties) { $a[$p.Name] = $p.Value }
        [pscustomobject]$a
    })
    $triggers = @($t.Triggers | ForEach-Object {
        $kind = if ($null -ne $_.PSObject.Properties['DaysOfWeek']) { 'MSFT_TaskWeeklyTrigger' } else { 'MSFT_TaskDailyTrigger' }
        $a = [ordered]@{ PSTypeName = $script:Ns + $kind }
        foreach ($p in $_.PSObject.Properties) { $a[$p.Name] = $p.Value }
        $a['StartBoundary'] = Get-SimDateText $a['StartBoundary']
        [pscustomobject]$a
    })
    $principal = [ordered]@{ PSTypeName = $script:Ns + 'MSFT_TaskPrincipal2' }
    foreach ($p in $t.Principal.PSObject.Properties) { $principal[$p.Name] = $p.Value }
    $settings = [ordered]@{ PSTypeName = $script:Ns + 'MSFT_TaskSettings3' }
    if ($null -ne $t.Settings) { foreach ($p in $t.Settings.PSObject.Properties) { $settings[$p.Name] = $p.Value } }
    [pscustomobject][ordered]@{
        PSTypeName  = $script:Ns + 'MSFT_ScheduledTask'
        Actions     = $actions
        Author      = $t.Author
        Date        = Get-SimDateText $t.Date
        Description = $t.Description
        Principal   = [pscustomobject]$principal
        Settings    = [pscustomobject]$settings
        State       = $(if ($t.Running) { 'Running' } else { 'Ready' })
        TaskName    = $t.TaskName
        TaskPath    = $t.TaskPath
        Triggers    = $triggers
        URI         = $t.TaskPath + $t.TaskName
    }
}

# Plain copies of the objects the New-* cmdlets made, for state.json.
function ConvertTo-SimRecord($o) {
    if ($null -eq $o) { return $null }
    $r = [ordered]@{}
    foreach ($p in $o.PSObject.Properties) { $r[$p.Name] = $p.Value }
    [pscustomobject]$r
}

# ---- registering, reading, removing -----------------------------------------------------------

function Register-ScheduledTask {
    [CmdletBinding(DefaultParameterSetName = 'User')]
    param(
        [Parameter(Mandatory, Position = 0)] [string] $TaskName,
        [Parameter(Position = 1)] [string] $TaskPath = '\',
        [Parameter(Mandatory)] [object[]] $Action,
        [object[]] $Trigger,
        [object] $Settings,
        [Parameter(ParameterSetName = 'Principal')] [object] $Principal,
        [Parameter(ParameterSetName = 'User')] [string] $User,
        [Parameter(ParameterSetName = 'User')] [string] $Password,
        [Parameter(ParameterSetName = 'User')] [ValidateSet('Limited', 'Highest')] [string] $RunLevel = 'Limited',
        [string] $Description,
        [switch] $Force
    )
    # Register-ScheduledTask lists neither -WhatIf nor -Confirm in its reference syntax.
    if (Test-SimTaskFault $PSCmdlet 'Register-ScheduledTask') { return }
    $folder = Get-SimTaskFolder $TaskPath
    # Task Scheduler refuses names holding characters that cannot be in a file name (a task is a
    # file under System32\Tasks): "The filename, directory name, or volume label syntax is incorrect."
    if ($TaskName -match '[\\/:*?"<>|]' -or $TaskName.Trim() -eq '') {
        Write-SimTaskError $PSCmdlet "The filename, directory name, or volume label syntax is incorrect." 'InvalidArgument' 'Register-ScheduledTask'
        return
    }
    if ($null -eq $Principal) {
        $who = if ($User) { $User } else { [Security.Principal.WindowsIdentity]::GetCurrent().Name }
        $Principal = New-ScheduledTaskPrincipal -UserId $who -LogonType $(if ($Password) { 'Password' } else { 'Interactive' }) -RunLevel $RunLevel
    }
    # Running with highest privileges, or as another account than one's own, needs an
    # administrator: anyone else gets E_ACCESSDENIED, "Access is denied.".
    $me = [Security.Principal.WindowsIdentity]::GetCurrent().Name
    $own = "$($Principal.UserId)" -ieq $me -or "$($Principal.UserId)" -ieq $env:USERNAME
    if (-not (Test-SimAdmin) -and ("$($Principal.RunLevel)" -eq 'Highest' -or -not $own)) {
        Write-SimTaskError $PSCmdlet 'Access is denied.' 'PermissionDenied' 'Register-ScheduledTask'
        return
    }
    $exists = @(Get-SimTasks | Where-Object { $_.TaskPath -ieq $folder -and $_.TaskName -ieq $TaskName }).Count -gt 0
    if ($exists -and -not $Force) {
        Write-SimTaskError $PSCmdlet 'Cannot create a file when that file already exists.' 'ResourceExists' 'Register-ScheduledTask'
        return
    }
    $record = [pscustomobject][ordered]@{
        TaskName       = $TaskName
        TaskPath       = $folder
        Author         = $me
        Date           = (Get-Date).ToString('yyyy-MM-ddTHH:mm:ss', [cultureinfo]::InvariantCulture)
        Description    = $(if ($Description) { $Description } else { $null })
        Actions        = @($Action | ForEach-Object { ConvertTo-SimRecord $_ })
        Triggers       = @($Trigger | Where-Object { $null -ne $_ } | ForEach-Object { ConvertTo-SimRecord $_ })
        Principal      = ConvertTo-SimRecord $Principal
        Settings       = $(if ($Settings) { ConvertTo-SimRecord $Settings } else { ConvertTo-SimRecord (New-ScheduledTaskSettingsSet) })
        LastRunTime    = $null
        LastTaskResult = $script:HasNotRun
        Running        = $false
    }
    Update-SimState {
        param($s)
        # Registering again with -Force replaces the definition, and with it the run history.
        $keep = @($s.scheduled_tasks | Where-Object { $null -ne $_ -and -not ($_.TaskPath -ieq $folder -and $_.TaskName -ieq $TaskName) })
        $s | Add-Member -NotePropertyName scheduled_tasks -NotePropertyValue (@($keep) + $record) -Force
    } | Out-Null
    ConvertTo-SimTask $record
}

function Get-ScheduledTask {
    [CmdletBinding()]
    param(
        [Parameter(Position = 0)] [string[]] $TaskName,
        [Parameter(Position = 1)] [string[]] $TaskPath
    )
    if (Test-SimTaskFault $PSCmdlet 'Get-ScheduledTask') { return }
    $tasks = Get-SimTasks
    if ($TaskPath) {
        # -TaskPath takes folder paths ("\Quillmoor\") and wildcards.
        $tasks = @($tasks | Where-Object { $t = $_; @($TaskPath | Where-Object { $t.TaskPath -like $_ }).Count -gt 0 })
    }
    foreach ($name in @($(if ($TaskName) { $TaskName } else { '*' }))) {
        $found = @($tasks | Where-Object { $_.TaskName -like $name })
        if ($found.Count -eq 0 -and -not [System.Management.Automation.WildcardPattern]::ContainsWildcardCharacters($name)) {
            # As CIM cmdlets report an object they could not find.
            Write-SimTaskError $PSCmdlet "No MSFT_ScheduledTask objects found with property 'TaskName' equal to '$name'.  Verify the value of the property and retry." 'ObjectNotFound' 'Get-ScheduledTask'
            continue
        }
        foreach ($t in $found) { ConvertTo-SimTask $t }
    }
}

# The next time a trigger fires after $From, or $null. Daily: every DaysInterval days from the
# start day, at the start time (ScheduleByDay). Weekly: on the days in DaysOfWeek of every
# WeeksInterval-th week from the start week, at the start time (ScheduleByWeek).
function Get-SimNextRun($Trigger, [datetime]$From) {
    if (-not $Trigger.Enabled) { return $null }
    $start = [datetime]::ParseExact((Get-SimDateText $Trigger.StartBoundary).Substring(0, 19), 'yyyy-MM-ddTHH:mm:ss', [cultureinfo]::InvariantCulture)
    $day = $From.Date
    if ($start.Date -gt $day) { $day = $start.Date }
    for ($i = 0; $i -le 7 * 52 + 7; $i++) {
        $at = $day.AddDays($i) + $start.TimeOfDay
        if ($at -le $From -or $at -lt $start) { continue }
        $days = ($at.Date - $start.Date).Days
        if ($null -ne $Trigger.PSObject.Properties['DaysOfWeek']) {
            $week = [Math]::Floor(($days + [int]$start.DayOfWeek) / 7)
            if ($week % [int]$Trigger.WeeksInterval -ne 0) { continue }
            if (([int]$Trigger.DaysOfWeek -band (Get-SimDayBit $at.DayOfWeek)) -eq 0) { continue }
        } elseif ($days % [int]$Trigger.DaysInterval -ne 0) {
            continue
        }
        return $at
    }
    $null
}

function Get-ScheduledTaskInfo {
    [CmdletBinding(DefaultParameterSetName = 'ByName')]
    param(
        [Parameter(ParameterSetName = 'ByName', Mandatory, Position = 0)] [string] $TaskName,
        [Parameter(ParameterSetName = 'ByName', Position = 1)] [string] $TaskPath = '\',
        [Parameter(ParameterSetName = 'ByObject', Mandatory, ValueFromPipeline)] [object] $InputObject
    )
    process {
        if (Test-SimTaskFault $PSCmdlet 'Get-ScheduledTaskInfo') { return }
        if ($InputObject) { $TaskName = $InputObject.TaskName; $TaskPath = $InputObject.TaskPath }
        $folder = Get-SimTaskFolder $TaskPath
        $t = @(Get-SimTasks | Where-Object { $_.TaskPath -ieq $folder -and $_.TaskName -ieq $TaskName }) | Select-Object -First 1
        if ($null -eq $t) {
            Write-SimTaskError $PSCmdlet "The system cannot find the file specified." 'ObjectNotFound' 'Get-ScheduledTaskInfo'
            return
        }
        $now = Get-Date
        $next = $null
        foreach ($tr in @($t.Triggers)) {
            $n = Get-SimNextRun $tr $now
            if ($null -ne $n -and ($null -eq $next -or $n -lt $next)) { $next = $n }
        }
        # MSFT_TaskDynamicInfo.
        [pscustomobject][ordered]@{
            PSTypeName         = $script:Ns + 'MSFT_TaskDynamicInfo'
            LastRunTime        = $(if ($t.LastRunTime) { [datetime]::ParseExact("$($t.LastRunTime)", 'yyyy-MM-dd HH:mm:ss', [cultureinfo]::InvariantCulture) } else { $script:NeverRun })
            LastTaskResult     = [uint32]$t.LastTaskResult
            NextRunTime        = $next
            NumberOfMissedRuns = [uint32]0
            TaskName           = $t.TaskName
            TaskPath           = $t.TaskPath
        }
    }
}

function Unregister-ScheduledTask {
    # The reference lists -WhatIf and -Confirm, and its example says "You must confirm the action
    # before the command performs it": it asks unless told -Confirm:$false.
    [CmdletBinding(SupportsShouldProcess, ConfirmImpact = 'High', DefaultParameterSetName = 'ByPath')]
    param(
        [Parameter(ParameterSetName = 'ByPath', Position = 0)] [string[]] $TaskName,
        [Parameter(ParameterSetName = 'ByPath', Position = 1)] [string[]] $TaskPath,
        [Parameter(ParameterSetName = 'InputObject', Mandatory, ValueFromPipeline)] [object[]] $InputObject,
        [switch] $PassThru
    )
    process {
        if (Test-SimTaskFault $PSCmdlet 'Unregister-ScheduledTask') { return }
        $targets = if ($InputObject) { @($InputObject) } else { @(Get-ScheduledTask -TaskName $TaskName -TaskPath $TaskPath -ErrorAction SilentlyContinue) }
        if ($targets.Count -eq 0) {
            Write-SimTaskError $PSCmdlet "No MSFT_ScheduledTask objects found with property 'TaskName' equal to '$($TaskName -join ',')'.  Verify the value of the property and retry." 'ObjectNotFound' 'Unregister-ScheduledTask'
            return
        }
        if (-not (Test-SimAdmin)) {
            Write-SimTaskError $PSCmdlet 'Access is denied.' 'PermissionDenied' 'Unregister-ScheduledTask'
            return
        }
        foreach ($x in $targets) {
            # A prompt that cannot be shown (-NonInteractive) is an error that leaves $ok false.
            $ok = $false
            $ok = $PSCmdlet.ShouldProcess($x.TaskPath + $x.TaskName, 'Unregister')
            if (-not $ok) { continue }
            Update-SimState {
                param($s)
                $keep = @($s.scheduled_tasks | Where-Object { $null -ne $_ -and -not ($_.TaskPath -ieq $x.TaskPath -and $_.TaskName -ieq $x.TaskName) })
                $s | Add-Member -NotePropertyName scheduled_tasks -NotePropertyValue $keep -Force
            } | Out-Null
            if ($PassThru) { $x }
        }
    }
}
