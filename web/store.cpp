// The page's journals, kept in the browser's storage by the page's script (page.js, `journals`): the
// text goes to it whenever the program lets the page run and is written behind the program's back,
// and the journal of the last tab that did not end cleanly was read before the program started, so
// every call here returns at once. A journal set aside becomes a script in the program's folder.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include "journal/store.h"

namespace {

std::string handed;  // the last text the page handed over (web_text)
// Journal text the page has not taken yet. The page can write nothing while the program runs, so it
// takes the text once the program lets it run (web_unsent) rather than key by key: a burst of keys
// costs one hand-over, and no key reaches the database later than it would have.
std::string unsent, sent;
std::size_t total = 0;  // bytes of journal text handed over, taken or not

}  // namespace

// The page hands a text over by asking for room for its size bytes of UTF-8 and filling it.
extern "C" EMSCRIPTEN_KEEPALIVE char* web_text(int size) {
  handed.assign(static_cast<std::size_t>(size), '\0');
  return handed.data();
}

// The page takes the journal text the program handed over since it last took it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_unsent() {
  sent.swap(unsent);
  unsent.clear();
  return sent.c_str();
}

// Asks the page's journals what (newest, read, why) of name: true with the answer in handed, false
// when there is none.
EM_JS(int, page_journal, (const char* what, const char* name), {
  const text = Module.page.journal[UTF8ToString(what)](UTF8ToString(name));
  if (typeof text !== 'string') return 0;
  const size = lengthBytesUTF8(text);
  stringToUTF8(text, Module._web_text(size), size + 1);
  return 1;
});
EM_JS(int, page_journalopen, (), { return Module.page.journal.open() ? 1 : 0; });
// There is text for the page to take (web_unsent) when the program next lets it run; 0 when the page
// keeps the journal no longer.
EM_JS(int, page_journalsoon, (), { return Module.page.journal.soon() ? 1 : 0; });
EM_JS(void, page_journalfinish, (), { Module.page.journal.finish(); });
EM_JS(int, page_journalcut, (double size), { return Module.page.journal.cut(size) ? 1 : 0; });
EM_JS(void, page_journalremove, (const char* name), { Module.page.journal.remove(UTF8ToString(name)); });
// The files the program wrote are kept where the page keeps them (the page's store hook).
EM_ASYNC_JS(void, page_keepfolder, (), { await Module.page.store(); });

namespace store {

namespace {

std::string ask(const char* what, const std::string& name = "") {
  return page_journal(what, name.c_str()) ? handed : "";
}

}  // namespace

bool open(std::string& error) {
  if (page_journalopen()) return true;
  error = ask("why");
  return false;
}

bool append(const std::string& text, std::string& error) {
  if (unsent.empty() && !page_journalsoon()) {
    error = ask("why");
    return false;
  }
  unsent += text;
  total += text.size();
  return true;
}

// Within the text the page has not taken yet, here; further back, by the page, in order with what
// it writes.
bool cut(std::size_t size, std::string& error) {
  const std::size_t taken = total - unsent.size();
  if (size > total) {
    error = "the browser's journal cannot be cut back; the session goes on without it";
    return false;
  }
  if (size >= taken) {
    unsent.resize(size - taken);
    total = size;
    return true;
  }
  unsent.clear();
  total = size;
  if (page_journalcut(static_cast<double>(size))) return true;
  error = ask("why");
  return false;
}

void finish() {
  unsent.clear();
  page_journalfinish();
}

std::string newest() { return ask("newest"); }

bool read(const std::string& name, std::string& text, std::string& error) {
  if (!page_journal("read", name.c_str())) {
    error = "the browser holds no journal " + name;
    return false;
  }
  text = handed;
  return true;
}

bool tail(const std::string& name, std::size_t bytes, std::string& text, std::size_t& size, std::string& error) {
  if (!read(name, text, error)) return false;
  size = text.size();
  if (text.size() > bytes) text.erase(0, text.size() - bytes);
  return true;
}

// The page's journals are one a tab, kept by the page's script: a session brought back writes its own.
bool adopt(const std::string&, std::size_t, std::string&) { return false; }

void remove(const std::string& name) { page_journalremove(name.c_str()); }

// Into the program's folder, the current directory, where the file list offers it for download; the
// script is kept before the journal goes from it.
std::string setaside(const std::string& name) {
  std::string text, error;
  if (!read(name, text, error)) return "";
  const std::string base = "recovered-" + stamp(std::time(nullptr));
  for (int n = 0; n < 100; n++) {
    const std::string kept = base + (n ? "-" + std::to_string(n) : "") + ".script";
    const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return "";
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!whole) {
      ::unlink(kept.c_str());
      return "";
    }
    page_keepfolder();
    remove(name);
    return kept;
  }
  return "";
}

}  // namespace store
