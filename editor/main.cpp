#include "pc/run.h"

namespace {
int editorMain(int, char**) { return 0; }
}

int main(int argc, char** argv) { pc::run(argc, argv, editorMain); }
