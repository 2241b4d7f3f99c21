# Every change to disks needs administrator rights; listing them does not, so the program may run
# without them and a job has to say so clearly.
$isAdmin = ([Security.Principal.WindowsPrincipal][Security.Principal.WindowsIdentity]::GetCurrent()).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)

# The protected block: the operation body follows, and the trailer closes the block.
try {
    if (-not $isAdmin) {
        throw 'Quillmoor needs administrator rights for this. Choose "Restart as administrator" at the top of the window.'
    }
    # Before anything changes, and before the identity guard, whose own look at the disks would
    # take a missing cmdlet for a disk that changed: does this Windows have all the body may use?
    Assert-JobNeeds
