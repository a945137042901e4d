// Entry point of tint_press.
#include "app/run_sequence.h"

int main(int argc, char** argv) {
    return tint::runTool(argc, argv);
}
