// dock_bench: our pixel routines against the libraries a user would pick instead, side by
// side in one run, printed as one table.
#include "bench_table.h"

int main(int argc, char** argv) {
  bench::RegisterScaleRows();
  bench::RegisterFrameRows();
  bench::RegisterZoomRows();
  bench::RegisterPresentRows();
  bench::RegisterSettingsFileRows();
  return bench::RunAndPrint(argc, argv);
}
