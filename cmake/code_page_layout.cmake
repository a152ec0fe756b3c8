# Where the code page tables (140 KiB, src/table/code_page_tables.cc) lie
# in an ELF program. A run reads them only for a table whose names are in a
# code page; among the read-only data that every start reads, the kernel's
# fault-around (64 KiB at a time, and whole large folios) mapped most of
# them on every start and counted them in the peak memory. Compiled into a
# section of their own (-fdata-sections), cmake/code_page_tables.ld puts
# them in a segment of their own, which no other fault maps. A linker that
# does not take the script leaves them in .rodata, as before.
include(CheckLinkerFlag)
set(HDRVUE_CODE_PAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/code_page_tables.ld)
check_linker_flag(CXX "LINKER:-T,${HDRVUE_CODE_PAGE_SCRIPT}" HDRVUE_HAS_CODE_PAGE_SCRIPT)
if(HDRVUE_HAS_CODE_PAGE_SCRIPT)
  set_source_files_properties(src/table/code_page_tables.cc PROPERTIES COMPILE_OPTIONS -fdata-sections)
  target_link_options(hdrvue PRIVATE LINKER:-T,${HDRVUE_CODE_PAGE_SCRIPT})
  set_target_properties(hdrvue PROPERTIES LINK_DEPENDS ${HDRVUE_CODE_PAGE_SCRIPT})
endif()
