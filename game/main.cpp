// The game program: everything happens in the application's run loop (app/ObelProgram.h).
#include "app/ObelProgram.h"

int main(int argc, char** argv) { return obelMain(argc, argv); }
