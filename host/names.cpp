// The program's file-name rule (files/format.h, print/print.h) for the host's programs and the page.
#include "host/names.h"
#include <cctype>
#include <cstring>
#include "files/format.h"
#include "pc/casefold.h"
#include "pc/dos.h"
#include "print/print.h"

namespace names {

namespace {

// The empty string for other has length 0, so stem() cuts nothing from a name that is neither
// picture nor block.
const char* extension(kind k) { return k == picture ? tintora::PICTUREEXT : k == block ? tintora::BLOCKEXT : ""; }

// Only the name is folded to lower case, so ext must already be lower case to match. The size test
// comes first because the subtraction would wrap round on a name shorter than ext.
bool endswith(const std::string& name, const char* ext) {
  const std::size_t n = std::strlen(ext);
  return name.size() >= n && pc::lower(name.substr(name.size() - n)) == ext;
}

// Why a typed name could not be this stem, or empty when it could.
std::string untypeable(const std::string& s, const std::string& ext) {
  if (s.empty()) return "it has no name before " + ext;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      return "its name has " + (c == ' ' ? std::string("a space") : "the character " + std::string(1, c)) +
             ", and only letters and digits can be typed";
  // Tested after the characters, so a long name with a space in it is reported for the space.
  if (s.size() > static_cast<std::size_t>(pc::DOS_NAMELENGTH))
    return "its name has " + std::to_string(s.size()) + " characters, and at most " +
           std::to_string(pc::DOS_NAMELENGTH) + " can be typed";
  return "";
}

}  // namespace

kind kindof(const std::string& name) {
  // other is left out of the loop because its empty extension would match every name.
  for (kind k : {picture, block})
    if (endswith(name, extension(k))) return k;
  return other;
}

std::string stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // "pics/House.PCS" gives "House", while "pics/notes.txt" keeps its ending and gives "notes.txt".
  return file.substr(0, file.size() - std::strlen(extension(kindof(file))));
}

// The reason's text is thrown away here, so the extension it would mention can be empty.
bool typeable(const std::string& path) { return kindof(path) != other && untypeable(stem(path), "").empty(); }

std::string unopenable(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    return "it is not the name of a file in a folder";
  // Accepted before the extension test, which would turn it down.
  if (pc::lower(name) == tintora::CONFIGNAME) return "";
  const bool printer = endswith(name, tintora::PRINTEREXT);
  const kind k = kindof(name);
  if (k == other && !printer) {
    // A name whose only dot comes first, such as ".profile", counts as having no extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "it has no extension"
                                                : "Tintora opens no " + pc::lower(name.substr(dot)) + " files";
  }
  const char* ext = printer ? tintora::PRINTEREXT : extension(k);
  // Cut here and not by stem(), which would leave a printer definition's extension on.
  const std::string s = name.substr(0, name.size() - std::strlen(ext));
  if (const std::string why = untypeable(s, pc::lower(name.substr(s.size()))); !why.empty()) return why;
  // A DOS PC opens its devices by these names whatever the extension, never a file.
  for (const char* device : {"con", "prn", "aux", "nul", "com1", "com2", "com3", "com4", "lpt1", "lpt2", "lpt3"})
    if (pc::lower(s) == device) return s + " is the name of a DOS device, never of a file";
  return "";
}

}  // namespace names
