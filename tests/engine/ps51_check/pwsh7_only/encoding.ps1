Set-Content -Path x -Value 1 -Encoding utf8NoBOM
