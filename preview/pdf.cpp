// A PDF of sheets written by hand: a catalogue, a page tree, and for each sheet a page at its true size
// whose content paints one image mask, a bit a pixel, run-length encoded (a sheet is mostly paper).
// A blank sheet has no image, as it feeds through the printer at once.
#include "preview/pdf.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>
#include "preview/sheets.h"

namespace pdf {

namespace {

// PDF's RunLengthDecode: a run of 2 to 128 equal bytes as 257 - n and the byte, other bytes as n - 1
// and the n bytes (at most 128), then 128 for the end.
std::string runlength(const std::vector<std::uint8_t>& in) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) run++;
    if (run > 1) {
      out += static_cast<char>(257 - run);
      out += static_cast<char>(in[i]);
      i += run;
      continue;
    }
    std::size_t n = 0;  // bytes up to the next run of two or more
    while (i + n < in.size() && n < 128 && !(i + n + 1 < in.size() && in[i + n] == in[i + n + 1])) n++;
    out += static_cast<char>(n - 1);
    out.append(reinterpret_cast<const char*>(&in[i]), n);
    i += n;
  }
  out += static_cast<char>(128);
  return out;
}

// A sheet's pixels, 1 where a dot is, packed eight to a byte, the first pixel in the high bit, each
// row whole bytes.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& pixels, int w, int h) {
  const int stride = (w + 7) / 8;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (pixels[static_cast<std::size_t>(y) * w + x]) out[static_cast<std::size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
  return out;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::string sheets(const escp::paper& sheet, const std::function<void(const std::function<void(const escp::page&)>&)>& print) {
  std::vector<std::string> objects = {"", ""};  // 1 the catalogue, 2 the page tree: written last
  std::vector<int> pages;
  const std::string w = number(sheet.w * 72.0 / escp::DPI), h = number(sheet.h * 72.0 / escp::DPI);
  print([&](const escp::page& p) {
    std::string content;
    if (std::find(p.dots.begin(), p.dots.end(), 1) != p.dots.end()) {
      const std::string data = runlength(packed(sheets::lay(p, sheet), sheet.w, sheet.h));
      objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(sheet.w) + " /Height " +
                        std::to_string(sheet.h) + " /ImageMask true /BitsPerComponent 1 /Decode [1 0]"
                        " /Interpolate false /Filter /RunLengthDecode /Length " + std::to_string(data.size()) +
                        " >>\nstream\n" + data + "\nendstream");
      content = "q 0 g " + w + " 0 0 " + h + " 0 0 cm /Dots Do Q\n";
    }
    const int image = static_cast<int>(objects.size());  // the image's number, when there is one
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    const int contents = static_cast<int>(objects.size());
    const std::string resources =
        content.empty() ? "<< >>" : "<< /XObject << /Dots " + std::to_string(image) + " 0 R >> >>";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources " + resources +
                      " /Contents " + std::to_string(contents) + " 0 R >>");
    pages.push_back(static_cast<int>(objects.size()));
  });
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  std::string kids;
  for (int p : pages) kids += (kids.empty() ? "" : " ") + std::to_string(p) + " 0 R";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); i++) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info << /Creator (Tintora) >> >>\n"
         "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace pdf
