// The EGA as the program sees it: I/O port writes and display memory at segment A000.
// Every register write and every display byte goes through these calls, so both front ends see them.
#pragma once
#include <cstdint>

namespace pc {

// Register ports and indexes, named as the EGA manual names them.
constexpr std::uint16_t SC_INDEX = 0x3C4;      // sequencer index port
constexpr std::uint16_t SC_DATA = 0x3C5;       // sequencer data port
constexpr std::uint8_t SC_MAPMASK = 2;         // bit i enables writes to plane i
constexpr std::uint16_t GC_INDEX = 0x3CE;      // graphics controller index port
constexpr std::uint16_t GC_DATA = 0x3CF;       // graphics controller data port
constexpr std::uint8_t GC_SETRESET = 0;        // value written to planes enabled by GC_ENABLESETRESET
constexpr std::uint8_t GC_ENABLESETRESET = 1;  // planes that take set/reset instead of CPU data
constexpr std::uint8_t GC_DATAROTATE = 3;      // rotate count (bits 0-2) and function (bits 3-4)
constexpr std::uint8_t GC_READMAP = 4;         // plane returned by a display memory read
constexpr std::uint8_t GC_MODE = 5;            // write mode (bits 0-1), read mode (bit 3)
constexpr std::uint8_t GC_BITMASK = 8;         // 1 bits take the written data, 0 bits keep the latch

// Called by the pixel routines to select and load a register: one byte to one port.
void outp(std::uint16_t port, std::uint8_t value);
// Called by the pixel read path: low byte to port, high byte to port + 1.
void outpw(std::uint16_t port, std::uint16_t value);
// Called by the pixel routines: reads byte A000:offset, loading all four latches.
std::uint8_t peekb(std::uint16_t offset);
// Called by the pixel routines: writes byte A000:offset through the write path of the graphics controller.
void pokeb(std::uint16_t offset, std::uint8_t value);

}  // namespace pc
