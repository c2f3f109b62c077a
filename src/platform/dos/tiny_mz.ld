/* A tiny-model MZ executable: code, data, zeroed data and stack in one segment.
 * The header is written here, so objcopy -O binary gives the finished file.
 * Its CS and SS are FFF0h relative to the load segment, which is the PSP
 * segment itself: offsets start at 100h, as in a .COM program. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The deepest run measured under DOSBox (STACK.EXE of the DOS tests: the
 * free stack filled with a pattern at start-up) is the error screen naming a
 * long path, 3,168 bytes; the help screen takes 1,964 and a completed run with
 * the end note below it 2,310. The stack holds twice the deepest and 1 KiB on
 * top for DOS, the BIOS and the hardware interrupts, which run on it too, and
 * 320 bytes more: the stack test tells when a change needs them. */
STACK_BYTES = DEFINED(STACK_BYTES) ? STACK_BYTES : 0x1E00;

SECTIONS
{
    .mzheader 0 : AT(0) {
        SHORT(0x5A4D)                        /* "MZ" */
        SHORT(__file_bytes % 512)            /* bytes in the last 512-byte page, 0 = whole */
        SHORT((__file_bytes + 511) / 512)    /* pages in the file */
        SHORT(0)                             /* relocations: none, nothing names a segment */
        SHORT(__header_bytes / 16)           /* header size in paragraphs */
        SHORT(__extra_paragraphs)            /* min-alloc: zeroed data and stack */
        SHORT(__extra_paragraphs)            /* max-alloc: no more than that */
        SHORT(0xFFF0)                        /* SS relative to the load segment */
        SHORT(__stack_top)                   /* SP */
        SHORT(0)                             /* checksum, unused */
        SHORT(_start)                        /* IP */
        SHORT(0xFFF0)                        /* CS relative to the load segment */
        SHORT(0x1C)                          /* relocation table (empty) */
        SHORT(0)                             /* overlay number */
        . = ALIGN(16);
    }
    __header_bytes = SIZEOF(.mzheader);

    .text 0x100 : AT(__header_bytes) {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : {
        *(.data .data.*)
        . = ALIGN(16);
    }
    __image_end = .;
    __file_bytes = __header_bytes + (__image_end - 0x100);

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    . = . + STACK_BYTES;
    __stack_top = .;
    __extra_paragraphs = (__stack_top - __image_end) / 16;

    /* Start-up runs no constructors, and nothing is linked dynamically. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run in a DOS program")
    .got : { *(.got .got.plt .igot .igot.plt .iplt .rel.* .rela.*) }
    ASSERT(SIZEOF(.got) == 0, "position-independent code in a DOS program")
    ASSERT(_start == 0x100, "the entry must open the image")
    ASSERT(__stack_top <= 0xFFF0, "code, data and stack exceed one 64 KiB segment")

    .comment 0 : { *(.comment) }
    .debug_info 0 : { *(.debug_info) }
    .debug_abbrev 0 : { *(.debug_abbrev) }
    .debug_line 0 : { *(.debug_line) }
    .debug_line_str 0 : { *(.debug_line_str) }
    .debug_str 0 : { *(.debug_str) }
    .debug_aranges 0 : { *(.debug_aranges) }
    .debug_rnglists 0 : { *(.debug_rnglists) }
    .debug_loclists 0 : { *(.debug_loclists) }
    .debug_frame 0 : { *(.debug_frame) }
    /DISCARD/ : { *(.note.GNU-stack) *(.note.gnu.property) *(.eh_frame) }
}
