$x | ConvertTo-Json -EnumsAsStrings
