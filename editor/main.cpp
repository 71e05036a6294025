/*
 * Hands the command line and the editor's entry point to pc::run.
 */
#include "editor/core/startup.h"
#include "pc/run.h"

int main(int argc, char** argv) { pc::run(argc, argv, mvqn::editorMain); }
