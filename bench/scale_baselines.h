#pragma once
// The baseline scalers of the scaling rows, for rows elsewhere that compare with them.
#include <functional>
#include <string>
#include <vector>

#include "bench_pictures.h"

namespace bench {

// Scales all of `source` into a fresh width x height picture; copies it into `out` when
// `out` is not null.
using ScaleFunction = std::function<void(const Picture& source, int width, int height, Picture* out)>;

struct NamedScaler {
  std::string label;
  ScaleFunction fn;
};

// The libraries' filters nearest to the high-quality bicubic mode (the zoom buttons'
// default): area-widened cubic kernels.
std::vector<NamedScaler> HighQualityBicubicBaselines();

}  // namespace bench
