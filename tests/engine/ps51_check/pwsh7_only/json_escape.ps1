$x | ConvertTo-Json -EscapeHandling EscapeNonAscii
