// The DOS file services (interrupt 21h) as the program calls them: files of the current directory by
// name, used through handles. Names match without regard to case, as on a FAT disk, so a picture
// copied as CASTLE.PCS opens when the program asks for castle.pcs.
#pragma once
#include <cstdint>

namespace pc {

// A name has at most eight characters before its extension, as on a FAT disk; the program cuts the
// names typed at its prompts to fit.
constexpr int DOS_NAMELENGTH = 8;

// Error codes, returned negated in place of a handle or a count.
constexpr int DOS_NOTFOUND = 2;     // no such file (a directory or a device of the name is no file either)
constexpr int DOS_NOHANDLES = 4;    // every handle is in use
constexpr int DOS_DENIED = 5;       // the file exists but may not be read, or the directory not written
constexpr int DOS_BADHANDLE = 6;    // not an open handle, or not open that way
constexpr int DOS_WRITEFAULT = 29;  // the disk did not take every byte (full, or failing)
constexpr int DOS_READFAULT = 30;   // the disk failed while reading

// Function 3Dh, called by every command that reads a file: opens the file of that name for reading.
// Returns a handle, or -DOS_NOTFOUND / -DOS_DENIED. Only ordinary files open, as on a DOS disk, where
// a directory is never a file and nothing can keep a read waiting.
int dosopen(const char* name);

// Function 3Ch, called by the saves: a new empty file of that name for writing (an existing file of
// the name in any case is the one replaced). The old file stays as it was until dosclose, and stays
// for good when any write fails, so a failed save never costs the old file.
// Returns a handle, or -DOS_DENIED when the new file cannot be made, a folder has the name, or the
// old file is read-only (no one, or not this user, may write it).
int doscreate(const char* name);

// Function 3Fh: reads up to count bytes into buffer. Returns how many (0 at the end of the file), or
// a negated error code.
int dosread(int handle, std::uint8_t* buffer, int count);

// Function 40h: writes count bytes. Returns count, or a negated error code.
int doswrite(int handle, const std::uint8_t* buffer, int count);

// Function 3Eh: closes the handle. A created file replaces the old one here, only when every byte
// reached the disk: returns 0, or -DOS_WRITEFAULT when it did not (and the old file is unchanged).
int dosclose(int handle);

// Called when a printer definition is not in the current directory: opens the file of that name
// among the printer definitions installed with the program. A handle, or -DOS_NOTFOUND.
int printeropen(const char* name);

}  // namespace pc
