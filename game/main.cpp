// The game program: everything happens in the application's run loop (app/ObelProgram.h).
#include "program/ObelProgram.h"

int main(int argc, char** argv) { return obelMain(argc, argv); }
