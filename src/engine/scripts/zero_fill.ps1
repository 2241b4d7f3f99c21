# Zeroing a whole disk. The Clear-Disk cmdlet documents only -RemoveData, -RemoveOEM and -PassThru
# ("Clear-Disk", Microsoft's Storage module reference), and PowerShell refuses a whole command
# that names a parameter the cmdlet lacks; the MSFT_Disk class's Clear method takes
# ZeroOutEntireDisk ("Clear method of the MSFT_Disk class", Microsoft's Storage management API).
# So the cmdlet is used only where it has the switch (the erase body asks Get-Command), and the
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

# Removes every partition of disk $D and writes zeros over all of it through the MSFT_Disk Clear
# method, for a Clear-Disk without -ZeroOutEntireDisk.
function Clear-DiskWithZeros([int]$D) {
    $disk = Get-CimInstance -Namespace 'root/Microsoft/Windows/Storage' -ClassName MSFT_Disk -Filter "Number=$D"
    if ($null -eq $disk) { throw "Disk $D was not found." }
    $r = Invoke-CimMethod -InputObject $disk -MethodName Clear -Arguments @{ RemoveData = $true; RemoveOEM = $true; ZeroOutEntireDisk = $true }
    $code = 0
    if ($null -ne $r) { $code = [int64]$r.ReturnValue }
    if ($code -ne 0) { throw (Get-DiskClearText $code) }
}
