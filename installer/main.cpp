/*
 * Starts the PC layer with the installer's main function to run.
 */
#include "installer/installer.h"
#include "pc/run.h"

int main(int argc, char** argv) { pc::run(argc, argv, trevanic::installerMain); }
