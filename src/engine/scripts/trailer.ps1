    Say 'DONE' $script:Done
} catch {
    Say 'ERROR' $_.Exception.Message
    try { Dismount-Temp } catch {}
    exit 1
} finally {
    # Temporary drive letters never outlive the job, whatever happened.
    try { Dismount-Temp } catch {}
}
