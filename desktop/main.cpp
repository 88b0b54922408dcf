// The lumivale executable; everything it does is in desktop/shell/.
#include "desktop/shell/Shell.h"

int main(int argc, char** argv) { return runShell(argc, argv); }
