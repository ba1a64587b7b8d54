// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

// Hands argc and argv to vortil::run; what it returns becomes the process's exit status.
int main(int argc, char** argv) { return vortil::run(argc, argv); }
