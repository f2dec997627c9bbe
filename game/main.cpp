// The game program: the program and its play harness, composed in harness/ObelMain.h.
#include "harness/ObelMain.h"

int main(int argc, char** argv) { return obelMain(argc, argv); }
