/* Added to the linker's own script for quorvel.exe. Call-frame tables serve
   only an unwinder, and the program registers none: it has no exceptions and
   leaves out the start files that would register them. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) }
}
INSERT BEFORE .eh_frame;
