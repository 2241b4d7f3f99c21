function f { process { 1 } clean { 2 } }
