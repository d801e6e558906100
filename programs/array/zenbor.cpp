// zenbor: broadside directivity and efficiency of a coupled planar array
// over a frequency sweep, coupled by spacing and angle, one table line per
// frequency and graphs of both versus frequency.
#include "array_program.h"

int main() { array_program::run(array_dir::Variant::Zenbor); }
