// Benchmarks of the companions: bringing a photo to the 16 colours with error diffusion beside the
// nearest colours alone, and refusing an image past the size limit beside reading its bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <string>
#include "convert/fit.h"
#include "convert/images.h"
#include "host/infile.h"

namespace {

const char* const photo = "/usr/share/doc/labelme-examples/examples/classification/data_annotated/0001.jpg";

// Reads, decodes and scales the photo for both dither benchmarks, which call it ahead of their
// timed loops so that only the quantising counts. If the read or the decoding fails, the result is
// a default-constructed image.
convert::rgbimage fittedphoto() {
  std::string bytes, error;
  convert::rgba in;
  if (!infile::read(photo, 1 << 26, bytes, error) || !convert::readimage(bytes, in, error)) return {};
  convert::rect where;
  return convert::fitinto(in, 640, 321, where);
}

void BM_DiffusePhoto(benchmark::State& state) {
  const convert::rgbimage c = fittedphoto();
  for (auto _ : state) benchmark::DoNotOptimize(convert::quantise(c, convert::dither::diffuse));
}
BENCHMARK(BM_DiffusePhoto)->Unit(benchmark::kMillisecond);

void BM_DiffusePhoto_Baseline(benchmark::State& state) {
  const convert::rgbimage c = fittedphoto();
  for (auto _ : state) benchmark::DoNotOptimize(convert::quantise(c, convert::dither::none));
}
BENCHMARK(BM_DiffusePhoto_Baseline)->Unit(benchmark::kMillisecond);

// A 16384 x 16384 PNG of one bit a pixel, all black: 32 KB.
std::string hugepng() {
  // PNG stores its numbers with the highest byte first: 16384, which is 0x4000, becomes 00 00 40
  // 00.
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The length counts the data alone, while the CRC covers the type and the data but not the
  // length.
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be(static_cast<std::uint32_t>(data.size())) + body +
           be(static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  const int side = 16384;
  std::string raw;
  // Each row is a filter byte of 0 and 16384 / 8 = 2048 bytes of pixels, so raw grows to 2049 x
  // 16384 = 33,570,816 bytes.
  for (int y = 0; y < side; y++) raw += std::string(1 + side / 8, '\0');
  // n goes in as the room in z and comes back as the compressed length, to which the resize then
  // cuts z.
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  z.resize(n);
  // The header's five bytes hold zeros, so their count is given; a plain literal would end at the
  // first zero. The leading 1 is the bit depth.
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", be(side) + be(side) + std::string("\x01\0\0\0\0", 5)) +
         chunk("IDAT", z) + chunk("IEND", "");
}

void BM_RefuseHugeImage(benchmark::State& state) {
  const std::string bytes = hugepng();
  for (auto _ : state) {
    convert::rgba out;
    std::string error;
    benchmark::DoNotOptimize(convert::readimage(bytes, out, error));
  }
}
BENCHMARK(BM_RefuseHugeImage)->Unit(benchmark::kMicrosecond);

void BM_RefuseHugeImage_Baseline(benchmark::State& state) {
  const std::string bytes = hugepng();
  // The CRC has to touch every byte of the compressed file once, which makes it a measure of
  // reading it through.
  for (auto _ : state) benchmark::DoNotOptimize(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}
BENCHMARK(BM_RefuseHugeImage_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
