// The emulated display adapter: its video BIOS answers, the BIOS data area it
// keeps, and the text-mode memory it shows.
#pragma once

#include <stdint.h>

enum class VideoAdapter : uint8_t { kVga, kEga, kCga, kHercules };

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kBiosVideoMode = 0x0049;
inline constexpr uint16_t kBiosColumns = 0x004A; // word
inline constexpr uint16_t kBiosPageSize = 0x004C;
inline constexpr uint16_t kBiosPageStart = 0x004E;
inline constexpr uint16_t kBiosCursors = 0x0050; // column, row for each of 8 pages
inline constexpr uint16_t kBiosCursorShape = 0x0060;
inline constexpr uint16_t kBiosActivePage = 0x0062;
inline constexpr uint16_t kBiosLastRow = 0x0084;

// The adapter and what the display combination call names as the active display.
void SetVideoAdapter(VideoAdapter adapter, uint8_t displayCode);
VideoAdapter CurrentVideoAdapter();
// The BIOS data of a text mode without touching video memory.
void SetVideoBiosData(uint8_t mode, uint8_t columnByte, uint8_t lastRowByte);
void SetPageCursor(uint8_t page, uint8_t column, uint8_t row);
void PageCursor(uint8_t page, uint8_t* column, uint8_t* row);
void SetActivePage(uint8_t page);
uint8_t ActivePage();

// A terminal's size made what a PC text mode can hold: at most 255 columns,
// 25 to 254 rows (the row below the one after the last must still be
// addressable) and one 64 KiB segment of cells. No size at all gives 80 x 25.
void CapTextGeometry(unsigned columns, unsigned rows, uint8_t* columnByte, uint8_t* lastRowByte);
// Start-up: a VGA in mode 3, sized like the host's terminal or console (where
// it has none, 80 x 25), its cells blank, cursor at 0,0.
void StartVideoFromTerminal();

// Display page 0 as the screen code finds it: the BIOS column byte, the BIOS row
// count on an adapter that keeps one (EGA, VGA) and 25 rows on any other.
struct DisplayedScreen {
    uint16_t columns;
    uint16_t rows;
    uint16_t segment;
    uint8_t cursorColumn, cursorRow;
};
DisplayedScreen DisplayedPage0();
