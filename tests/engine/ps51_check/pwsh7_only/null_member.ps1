$a = ${b}?.Name
