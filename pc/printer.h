// The BIOS parallel printer service (interrupt 17h), for printers 0-2.
#pragma once
#include <cstdint>

namespace pc {

constexpr int PRN_PRINT = 0;   // send the byte
constexpr int PRN_STATUS = 2;  // read the status only

constexpr std::uint8_t PRN_NOTBUSY = 0x80;  // status bit 7: ready to take a byte
constexpr std::uint8_t PRN_ACK = 0x40;      // status bit 6: acknowledge
constexpr std::uint8_t PRN_PAPEROUT = 0x20; // status bit 5: out of paper
constexpr std::uint8_t PRN_SELECTED = 0x10; // status bit 4: selected
constexpr std::uint8_t PRN_IOERROR = 0x08;  // status bit 3: I/O error
constexpr std::uint8_t PRN_TIMEOUT = 0x01;  // status bit 0: time-out

// Called by status and putout: command PRN_PRINT or PRN_STATUS for printer 0-2; returns the status byte (AH).
// PRN_PRINT sets PRN_TIMEOUT when the printer did not take the byte: busy, off-line or failed.
std::uint8_t biosprint(int command, std::uint8_t byte, int printer);

}  // namespace pc
