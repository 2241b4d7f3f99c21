@(1) | ConvertTo-Json -AsArray
