// The page keeps no journal between visits yet: every session starts new.
#include "journal/store.h"

namespace store {

bool open(std::string& error) {
  error = "the page keeps no journal";
  return false;
}
bool append(const std::string&, std::string&) { return true; }
void finish() {}
std::string newest() { return ""; }
bool read(const std::string&, std::string&, std::string& error) {
  error = "the page keeps no journal";
  return false;
}
void remove(const std::string&) {}
std::string setaside(const std::string&) { return ""; }

}  // namespace store
