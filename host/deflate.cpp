// Links deflated and inflated with zlib, on the desktop (the page uses the browser's deflate). Raw
// deflate, without zlib's header and check: the link is shorter by eight characters, and the journal
// text is checked line by line as it is read.
#include <zlib.h>
#include <array>
#include "host/share.h"

namespace share {

std::string make(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return MARK + base64url(out);
}

bool read(const std::string& url, std::string& text, std::string& error) {
  std::string deflated;
  text.clear();
  if (!unwrap(url, deflated, error)) return false;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    error = "cannot inflate the link";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(deflated.data());
  z.avail_in = static_cast<uInt>(deflated.size());
  std::array<char, 65536> chunk;
  int r = Z_OK;
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    r = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = chunk.size() - z.avail_out;
    if (text.size() + got > TEXTLIMIT) {
      inflateEnd(&z);
      text.clear();
      error = "the link inflates to more than " + std::to_string(TEXTLIMIT) + " bytes";
      return false;
    }
    text.append(chunk.data(), got);
    if (r == Z_BUF_ERROR && z.avail_in == 0) break;  // no more input and not at the end
  }
  const bool ended = r == Z_STREAM_END, rest = z.avail_in != 0;
  inflateEnd(&z);
  if (!ended) {
    text.clear();
    error = r == Z_BUF_ERROR || r == Z_OK ? "the link is cut short" : "the link is damaged: its deflate data is not valid";
    return false;
  }
  if (rest) {
    text.clear();
    error = "the link is damaged: bytes follow its deflate data";
    return false;
  }
  return check(text, error);
}

}  // namespace share
