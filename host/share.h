// Sessions shared by a link: the session's journal text without its waits (the program reads the
// same keys whenever they come), deflated and written in base64url after "#s=" in the page's address.
// The page and tintora-replay read a link with this same code, so both replay one session; only the
// deflating differs (zlib here, the browser's own in the page).
#pragma once
#include <cstddef>
#include <string>

namespace share {

// What stands before the session in a link.
inline constexpr const char* MARK = "#s=";
// The most a link may hold: characters of base64url, and bytes of journal text once inflated (a bomb
// stops there). The keys it holds are held to the runner's script limit (script::KEYLIMIT).
constexpr std::size_t LINKLIMIT = std::size_t{1} << 26;
constexpr std::size_t TEXTLIMIT = std::size_t{1} << 28;

// Bytes as base64url without padding.
std::string base64url(const std::string& bytes);

// The deflated bytes a link holds: what follows MARK in url (an address, or just its part from #s=).
// False with one sentence for the user when there is no session in it or its base64url is damaged.
bool unwrap(const std::string& url, std::string& deflated, std::string& error);

// Whether an inflated link's text is one to replay: its keys within the runner's limit. False with
// one sentence for the user.
bool check(const std::string& text, std::string& error);

// The journal text (journal::shared) as a link's part from MARK on, deflated with zlib. Not in the
// page, which deflates with the browser.
std::string make(const std::string& text);
// A link's journal text: unwrap, inflate (at most TEXTLIMIT bytes) and check. False with one sentence.
bool read(const std::string& url, std::string& text, std::string& error);

}  // namespace share
