/* Added to the linker's own script for the program as it ships: the unwind
   tables of the C library's and the compiler's objects are dropped, as the
   program's own are never made. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) *(.eh_frame_hdr) }
}
INSERT BEFORE .eh_frame;
