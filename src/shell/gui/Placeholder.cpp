// (the shell's windows live in this folder)
