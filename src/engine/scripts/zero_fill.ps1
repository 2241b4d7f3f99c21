# Zeroing a whole disk. The Clear-Disk cmdlet documents only -RemoveData, -RemoveOEM and -PassThru
# ("Clear-Disk", Microsoft's Storage module reference), and PowerShell refuses a whole command
# that names a parameter the cmdlet lacks; the MSFT_Disk class's Clear method takes
# ZeroOutEntireDisk ("Clear method of the MSFT_Disk class", Microsoft's Storage management API).
# So the cmdlet is used only where it has the switch (the zeroing asks Get-Command), and the
# method through CIM otherwise.

# The method's documented return values; it reports a refusal this way instead of an error.
$script:DiskClearResults = @{
    1 = 'Not Supported'
    2 = 'Unspecified Error'
    3 = 'Timeout'
    4 = 'Failed'
    5 = 'Invalid Parameter'
    6 = 'Disk is in use'
    40001 = 'Access denied'
    40002 = 'There are not enough resources to complete the operation.'
    40003 = 'Cache out of date'
    41000 = 'The disk has not been initialized.'
    41002 = 'The disk is read only.'
    41003 = 'The disk is offline.'
    41007 = 'Cannot clear with OEM partitions present. To clear OEM partitions, use the RemoveOEM flag.'
    41008 = 'Cannot clear with data partitions present. To clear data partitions, use the RemoveData flag.'
    41009 = 'Operation not supported on a critical disk.'
    41015 = 'There is no media in the device.'
    41019 = 'The specified object is managed by the Microsoft Failover Clustering component. The disk must be removed from the cluster to perform this operation.'
}

function Get-DiskClearText($Code) {
    $n = [int64]$Code
    if ($script:DiskClearResults.ContainsKey([int]$n)) { return $script:DiskClearResults[[int]$n] }
    'Windows could not clear the disk (error ' + $n + ').'
}

# Bytes written to disk $D since the counters started, or $null when that cannot be read. The
# raw Physical Disk counter DiskWriteBytesPersec is a bulk count whose raw value is that total
# ("Win32_PerfRawData_PerfDisk_PhysicalDisk class", Microsoft's WMI documentation; BytesWritten of
# DISK_PERFORMANCE); its instances are named by the disk number and then the disk's drive letters.
# Performance counters can be switched off on a computer: then there is simply no progress.
function Get-DiskBytesWritten([int]$D) {
    try {
        $all = @(Get-CimInstance -ClassName Win32_PerfRawData_PerfDisk_PhysicalDisk -ErrorAction Stop)  # feature-detected: no counters, no progress
    } catch {
        return $null
    }
    foreach ($c in $all) {
        if ((("$($c.Name)" -split ' ')[0]) -eq "$D") { return [uint64]$c.DiskWriteBytesPersec }
    }
    $null
}

# The zeroing itself, run in a runspace of its own by Clear-DiskWithZeros: the cmdlet where it has
# the switch, the MSFT_Disk Clear method otherwise. Its output is the method's return value (0 for
# the cmdlet, which reports a refusal as an error instead).
$script:ZeroFillScript = @'
param([int]$D)
$ErrorActionPreference = 'Stop'
if ((Get-Command Clear-Disk).Parameters.ContainsKey('ZeroOutEntireDisk')) {
    Clear-Disk -Number $D -RemoveData -RemoveOEM -ZeroOutEntireDisk -Confirm:$false
    return 0
}
$disk = Get-CimInstance -Namespace 'root/Microsoft/Windows/Storage' -ClassName MSFT_Disk -Filter "Number=$D"
if ($null -eq $disk) { throw "Disk $D was not found." }
$r = Invoke-CimMethod -InputObject $disk -MethodName Clear -Arguments @{ RemoveData = $true; RemoveOEM = $true; ZeroOutEntireDisk = $true } -Confirm:$false
if ($null -eq $r) { return 0 }
[int64]$r.ReturnValue
'@

# Removes every partition of disk $D and writes zeros over all of it. Windows says nothing until
# the last sector is written, which takes hours on a large disk, so the zeroing runs in a runspace
# of its own while this one reports, every second, how much of the disk its write counter says
# was written; never 100 before Windows has finished.
function Clear-DiskWithZeros([int]$D) {
    $size = [double](Get-Disk -Number $D).Size
    $start = Get-DiskBytesWritten $D
    $ps = [PowerShell]::Create()
    try {
        [void]$ps.AddScript($script:ZeroFillScript).AddArgument($D)
        $pending = $ps.BeginInvoke()
        while (-not $pending.AsyncWaitHandle.WaitOne(1000)) {
            $now = Get-DiskBytesWritten $D
            if ($null -ne $start -and $null -ne $now -and $size -gt 0 -and $now -ge $start) {
                Prog ([Math]::Min(99.0, ([double]($now - $start)) * 100.0 / $size))
            }
        }
        try {
            $out = @($ps.EndInvoke($pending))
        } catch {
            # The runspace's error, as the user would have read it had it run here.
            $inner = $_.Exception.InnerException
            if ($null -ne $inner -and $null -ne $inner.ErrorRecord) { throw $inner.ErrorRecord }
            if ($null -ne $inner) { throw $inner }
            throw
        }
        $code = 0
        if ($out.Count -gt 0) { $code = [int64]$out[$out.Count - 1] }
        if ($code -ne 0) { throw (Get-DiskClearText $code) }
    } finally {
        $ps.Dispose()
    }
}
