/*
 * Hands the command line to vortil::run and returns its status.
 */
#include "command_line.h"

int main(int argc, char** argv) { return vortil::run(argc, argv); }
