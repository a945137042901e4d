// Entry point of tint_colors, the colour inventory of a page.
#include <cstdio>
#include <new>

#include "app/color_inventory.h"

int main(int argc, char** argv) {
    try {
        return tint::runInventory(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tint_colors: Error: Not enough memory to process %s\n", argv[1]);
        return 1;
    }
}
