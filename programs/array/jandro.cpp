// jandro: an array file to TICRA element-position and excitation files, with
// phase taper, beam steering, phase quantization and random feed errors.
#include "ticra_export.h"

int main() { ticra::run(); }
