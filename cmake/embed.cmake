# quillmoor_embed(<target> <symbol> <file>): links the bytes of <file> into <target> as a
# read-only block. C++ sees them through
#   extern "C" const unsigned char <symbol>[]; extern "C" const unsigned char <symbol>_end[];
# An assembler .incbin keeps a multi-megabyte image cheap to compile.
function(quillmoor_embed target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  if(WIN32)
    set(section ".section .rdata,\"dr\"")
    set(tail "")
  else()
    set(section ".section .rodata")
    set(tail ".section .note.GNU-stack,\"\",@progbits\n")
  endif()
  file(WRITE "${asm}.in"
    "${section}\n.global ${symbol}\n.global ${symbol}_end\n.balign 16\n${symbol}:\n"
    ".incbin \"@EMBED_FILE@\"\n${symbol}_end:\n.byte 0\n${tail}")
  set(EMBED_FILE "${file}")
  configure_file("${asm}.in" "${asm}" @ONLY)
  # CMake passes "-x c" for a source given LANGUAGE C; the later "-x" makes gcc assemble it.
  set_source_files_properties("${asm}" PROPERTIES LANGUAGE C OBJECT_DEPENDS "${file}"
                              COMPILE_OPTIONS "-x;assembler-with-cpp")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
