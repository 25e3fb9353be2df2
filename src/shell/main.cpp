/*
 * Hands the arguments to run, whose result becomes the process exit status.
 */
#include "shell/Run.h"

int main(int argc, char **argv) { return vantermoor::run(argc, argv); }
