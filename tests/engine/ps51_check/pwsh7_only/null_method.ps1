$a = ${b}?.ToString()
