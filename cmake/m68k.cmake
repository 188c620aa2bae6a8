# The GNU tools for the 68000 and the two code models of C built for it. The run-time library,
# the C tests and the C example are built with them, through custom commands.
#
#   m68k_compile(<object> <source> <model> [flags...])
#       compiles a C or assembly source for a code model (abs or pcrel) into <object>.

find_program(M68K_GCC m68k-linux-gnu-gcc)
find_program(M68K_AR m68k-linux-gnu-ar)
find_program(M68K_LD m68k-linux-gnu-ld)
foreach(tool M68K_GCC M68K_AR M68K_LD)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool}: the GNU tools for the 68000 were not found (m68k-linux-gnu-gcc, "
      "-ar, -ld). ./setup.sh installs them (gcc-m68k-linux-gnu, binutils-m68k-linux-gnu); "
      "-DROM68_RUNTIME=OFF builds the programs without the 68000 run-time library and C tests.")
  endif()
endforeach()
# qemu-m68k runs the C tests; a missing one makes those tests fail with a message, not vanish.
find_program(QEMU_M68K qemu-m68k)

# The two code models: absolute (calls and data through 32-bit addresses) and PC-relative
# (code references PC-relative, data through the base register a5 once linked by romlink).
# a5 is reserved in both, so C links beside legacy small-data modules.
set(M68K_MODELS abs pcrel)
set(M68K_FLAGS_abs -m68000 -O2 -fno-pic -ffixed-a5)
set(M68K_FLAGS_pcrel -m68000 -O2 -mpcrel -ffixed-a5)
# The matching elf2obj option and run-time library (lib<name>.a for GNU ld, <name>.lib for romlink).
set(M68K_ELF2OBJ_abs)
set(M68K_ELF2OBJ_pcrel --pcrel)
set(M68K_RUNTIME_abs c68)
set(M68K_RUNTIME_pcrel c68pc)
# Where the run-time library for romlink lies: beside the programs, as after an install.
set(M68K_LIB_DIR ${CMAKE_BINARY_DIR}/lib)

function(m68k_compile object source model)
  get_filename_component(dir ${object} DIRECTORY)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${M68K_GCC} ${M68K_FLAGS_${model}} -Wall -Wextra ${ARGN} -MD -MF ${object}.d
            -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "m68k ${model}: ${object}"
    VERBATIM)
endfunction()

# m68k_library(<library.lib> <model> <archive.a>): a library for romlink from an archive of ELF
# objects: elf2obj converts every member, in the order topo gives for them.
function(m68k_library library model archive)
  get_filename_component(library_dir ${library} DIRECTORY)
  add_custom_command(OUTPUT ${library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${library_dir}
    COMMAND $<TARGET_FILE:elf2obj> ${M68K_ELF2OBJ_${model}} -o ${library} ${archive}
    DEPENDS elf2obj ${archive}
    COMMENT "elf2obj ${model}: ${library}"
    VERBATIM)
endfunction()
