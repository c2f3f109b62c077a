#include "platform/hosted/showscreen.h"

#include "platform/hosted/output.h"
#include "platform/hosted/screentext.h"
#include "platform/machine.h"
#include "platform/pc/memory.h"

// As many cells as a screen of the BIOS data can name: 255 columns, 256 rows.
static uint8_t CellCopy[255 * 256 * 2];

HostScreen HostScreenOf(const DisplayedScreen& screen) {
    HostScreen host;
    host.columns = screen.columns;
    host.rows = screen.rows;
    host.cursorColumn = screen.cursorColumn;
    host.cursorRow = screen.cursorRow;
    uint32_t bytes = static_cast<uint32_t>(screen.columns) * screen.rows * 2;
    host.cells = RealSpan(screen.segment, 0, bytes);
    if (host.cells == nullptr) {
        for (uint32_t i = 0; i < bytes && i < sizeof CellCopy; i++)
            CellCopy[i] = PeekByte(screen.segment, static_cast<uint16_t>(i));
        host.cells = CellCopy;
    }
    return host;
}

uint16_t ShowScreenAtEnd() {
    HostScreen screen = HostScreenOf(DisplayedPage0());
    uint16_t columns = 0, rows = 0;
    if (HostFindTerminal(&columns, &rows))
        return HostDrawScreen(screen, columns, rows);
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(1));
    // The POSIX host's text is UTF-8; Windows' is in the OEM code page.
    PutPlainScreen(screen, ScreenHoldsHostText() && HostWordsDialect() == HostDialect::kPosix,
                   &out);
    FlushText(&out);
    return sink.result;
}
