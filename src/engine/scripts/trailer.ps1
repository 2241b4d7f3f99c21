    if ($null -ne $script:IncompleteCopyLog) {
        $script:Done = $script:Done.TrimEnd('.') + ', but some files could not be copied. The log file lists them: ' + $script:IncompleteCopyLog
    }
    Say 'DONE' $script:Done
} catch {
    Say 'ERROR' $_.Exception.Message
    try { Dismount-Temp } catch {}
    exit 1
} finally {
    # Temporary drive letters never outlive the job, whatever happened.
    try { Dismount-Temp } catch {}
}
