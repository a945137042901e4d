// Entry point of tint_colors, the colour inventory of a page.
#include "app/color_inventory.h"

int main(int argc, char** argv) {
    return tint::runInventory(argc, argv);
}
