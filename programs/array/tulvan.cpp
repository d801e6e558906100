// tulvan: broadside directivity and efficiency of a coupled planar array
// over a frequency sweep, elements coupled by spacing only; element table per
// frequency and efficiency-weighted copies of the array file.
#include "array_program.h"

int main() { array_program::run(array_dir::Variant::Tulvan); }
