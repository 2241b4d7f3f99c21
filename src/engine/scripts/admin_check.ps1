# Every change to disks needs administrator rights; listing them does not, so the program may run
# without them and a job has to say so clearly.
$isAdmin = ([Security.Principal.WindowsPrincipal][Security.Principal.WindowsIdentity]::GetCurrent()).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)

# The protected block: the operation body follows, and the trailer closes the block.
try {
    if (-not $isAdmin) {
        throw 'Quillmoor needs administrator rights for this. Choose "Restart as administrator" at the top of the window.'
    }
