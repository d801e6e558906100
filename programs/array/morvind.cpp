// morvind: broadside directivity and efficiency of a coupled planar array
// over a frequency sweep, elements coupled by spacing and by the angle of the
// spacing from the rotated beam ellipse; element table per frequency and
// efficiency-weighted copies of the array file.
#include "array_program.h"

int main() { array_program::run(array_dir::Variant::Morvind); }
