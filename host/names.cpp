// The program's file-name rule (files/format.h) for the host's programs.
#include "host/names.h"
#include <cctype>
#include <cstring>
#include "files/format.h"
#include "pc/casefold.h"
#include "pc/dos.h"

namespace names {

namespace {

const char* extension(kind k) { return k == picture ? tintora::PICTUREEXT : k == block ? tintora::BLOCKEXT : ""; }

bool endswith(const std::string& name, const char* ext) {
  const std::size_t n = std::strlen(ext);
  return name.size() >= n && pc::lower(name.substr(name.size() - n)) == ext;
}

}  // namespace

kind kindof(const std::string& name) {
  for (kind k : {picture, block})
    if (endswith(name, extension(k))) return k;
  return other;
}

std::string stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.substr(0, file.size() - std::strlen(extension(kindof(file))));
}

bool typeable(const std::string& path) {
  if (kindof(path) == other) return false;
  const std::string s = stem(path);
  bool fits = !s.empty() && s.size() <= static_cast<std::size_t>(pc::DOS_NAMELENGTH);
  for (char c : s) fits = fits && std::isalnum(static_cast<unsigned char>(c));
  return fits;
}

}  // namespace names
