#include "tests/jpeg_test_support.h"

#include <turbojpeg.h>

#include <random>
#include <vector>

namespace loupewise::proofing::testing {

std::string make_jpeg(int width, int height, int seed, int noise) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 grain(static_cast<unsigned>(seed));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(x * 7 + seed * 31);
      p[1] = static_cast<unsigned char>(y * 5 + seed * 17);
      p[2] = static_cast<unsigned char>((x + y) * 3 + seed);
      if (noise > 0)
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] + grain() % static_cast<unsigned>(noise));
    }
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

}  // namespace loupewise::proofing::testing
