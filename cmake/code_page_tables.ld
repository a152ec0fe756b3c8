/* Added to GNU ld's own script (INSERT): the code page tables in a
   read-only segment of their own, 64 KiB-aligned, after the rest of the
   read-only data. See cmake/code_page_layout.cmake. */
SECTIONS
{
  .rodata.code_pages : ALIGN(0x10000) { *(.rodata.*kTables*) }
}
INSERT AFTER .gcc_except_table;
