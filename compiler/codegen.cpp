#include "codegen.hpp"

// Not written yet: no tree produces code.
int genex(int /*tree*/) { return 0; }

// The generator keeps no state yet.
void resetcodegen() {}
